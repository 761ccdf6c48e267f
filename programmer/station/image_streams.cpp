#include "programmer/station/image_streams.h"

#include <algorithm>

int usedRecordCount(const StationImage& image) {
    return std::min<int>(image.ChannelCount, kMaxChannels);
}

std::vector<std::uint8_t> writeGeneralBytes(const StationImage& image) {
    std::vector<std::uint8_t> out;
    out.reserve(kWriteGeneralSize);
    for (std::uint8_t b :
         {image.Brightness, image.Volume, image.ChannelCount, image.KeyBeep, image.SpecialChannelIndex})
        out.push_back(b);
    for (std::uint8_t tone : image.Tones) out.push_back(tone);
    for (std::uint8_t b :
         {static_cast<std::uint8_t>(image.IdNumber >> 8), static_cast<std::uint8_t>(image.IdNumber & 0xFF),
          image.FvCode, image.MinVolume, image.DcsPolarity, image.FeatureFlags, image.ModuleType,
          image.BandCode, image.BandCode, image.BandCode})
        out.push_back(b);
    return out;
}

std::vector<std::uint8_t> writeStream(const StationImage& image) {
    std::vector<std::uint8_t> out;
    out.reserve(1 + kWriteGeneralSize + kRecordSize * usedRecordCount(image));
    out.push_back(kWriteCommand);
    const auto general = writeGeneralBytes(image);
    out.insert(out.end(), general.begin(), general.end());
    for (int i = 0; i < usedRecordCount(image); ++i)
        out.insert(out.end(), image.Channels[i].begin(), image.Channels[i].end());
    return out;
}

std::vector<std::uint8_t> readStream(const StationImage& image) {
    std::vector<std::uint8_t> out;
    out.reserve(readStreamSize(usedRecordCount(image)));
    for (std::uint8_t b : image.SerialNumber) out.push_back(b);
    for (std::uint8_t b :
         {image.Brightness, image.Volume, image.ChannelCount, image.KeyBeep, image.SpecialChannelIndex,
          static_cast<std::uint8_t>(image.IdNumber >> 8), static_cast<std::uint8_t>(image.IdNumber & 0xFF)})
        out.push_back(b);
    for (std::uint8_t tone : image.Tones) out.push_back(tone);
    for (std::uint8_t b : {image.FvCode, image.MinVolume, image.DcsPolarity, image.FeatureFlags,
                           image.ModuleType, image.BandCode, std::uint8_t{0}, std::uint8_t{0}})
        out.push_back(b);
    for (int i = 0; i < usedRecordCount(image); ++i)
        out.insert(out.end(), image.Channels[i].begin(), image.Channels[i].end());
    return out;
}

int readStreamSize(int channelCount) {
    return kReadGeneralSize + kRecordSize * channelCount;
}

void storeReadGeneral(std::span<const std::uint8_t, kReadGeneralSize> b, StationImage& image) {
    for (int i = 0; i < 3; ++i) image.SerialNumber[i] = b[readpos::SerialNumber + i];
    image.Brightness = b[readpos::Brightness];
    image.Volume = b[readpos::Volume];
    image.ChannelCount = b[readpos::ChannelCount];
    image.KeyBeep = b[readpos::KeyBeep];
    image.SpecialChannelIndex = b[readpos::SpecialChannelIndex];
    for (int i = 0; i < 10; ++i) image.Tones[i] = b[readpos::Tones + i];
    image.FvCode = b[readpos::FvCode];
    image.MinVolume = b[readpos::MinVolume];
    image.DcsPolarity = b[readpos::DcsPolarity];
    image.FeatureFlags = b[readpos::FeatureFlags];
    image.ModuleType = b[readpos::ModuleType];
    image.BandCode = b[readpos::BandCode];
}
