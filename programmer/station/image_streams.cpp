/*
 * Turns a station image into the byte streams of the line and a received stream back into an
 * image. The field table drives both orders: each row gives a field's place, and a pair of byte
 * accessors moves its bytes to or from the image, so a change of layout belongs in the table.
 * Channel records follow the general block unchanged. Decoding stores the general block first,
 * because its channel count decides how many record bytes must follow and its polarity is needed
 * to check them.
 */
#include "programmer/station/image_streams.h"

#include "programmer/station/image_checks.h"

#include <algorithm>

namespace {

// The byte a single-byte field lives in (const or not, as the image).
template <class Image>
auto byteField(Image& image, GeneralField field) -> decltype(&image.Brightness) {
    // The multi-byte fields give a null pointer, so the two accessors below must handle those
    // themselves before they dereference the result. Having no default lets a compiler warn when a
    // new field is left out.
    switch (field) {
        case GeneralField::Brightness:
            return &image.Brightness;
        case GeneralField::Volume:
            return &image.Volume;
        case GeneralField::ChannelCount:
            return &image.ChannelCount;
        case GeneralField::KeyBeep:
            return &image.KeyBeep;
        case GeneralField::SpecialChannelIndex:
            return &image.SpecialChannelIndex;
        case GeneralField::FvCode:
            return &image.FvCode;
        case GeneralField::MinVolume:
            return &image.MinVolume;
        case GeneralField::DcsPolarity:
            return &image.DcsPolarity;
        case GeneralField::FeatureFlags:
            return &image.FeatureFlags;
        case GeneralField::ModuleType:
            return &image.ModuleType;
        case GeneralField::BandCode:
            return &image.BandCode;
        case GeneralField::SerialNumber:
        case GeneralField::IdNumber:
        case GeneralField::Tones:
            break;
    }
    return nullptr;
}

}  // namespace

std::uint8_t generalFieldByte(const StationImage& image, GeneralField field, int k) {
    const auto at = static_cast<std::size_t>(k);
    switch (field) {
        case GeneralField::SerialNumber:
            return image.SerialNumber[at];
        case GeneralField::Tones:
            return image.Tones[at];
        case GeneralField::IdNumber:
            // The high byte goes first: 0x1234 yields 0x12 for k = 0 and 0x34 for k = 1.
            return static_cast<std::uint8_t>(k == 0 ? image.IdNumber >> 8 : image.IdNumber & 0xFF);
        default:
            // k is not used for single-byte fields, which is why each of the three BandCode rows
            // of a write gets the same byte.
            return *byteField(image, field);
    }
}

void setGeneralFieldByte(StationImage& image, GeneralField field, int k, std::uint8_t value) {
    const auto at = static_cast<std::size_t>(k);
    switch (field) {
        case GeneralField::SerialNumber:
            image.SerialNumber[at] = value;
            return;
        case GeneralField::Tones:
            image.Tones[at] = value;
            return;
        case GeneralField::IdNumber:
            // Each half is replaced while the other is kept, so the two bytes may arrive in either
            // order.
            image.IdNumber = k == 0 ? static_cast<std::uint16_t>(value << 8 | (image.IdNumber & 0xFF))
                                    : static_cast<std::uint16_t>((image.IdNumber & 0xFF00) | value);
            return;
        default:
            *byteField(image, field) = value;
    }
}

int usedRecordCount(const StationImage& image) {
    // The count is a byte and can reach 255, so it is capped to keep loops over Channels inside
    // the array.
    return std::min<int>(image.ChannelCount, kMaxChannels);
}

namespace {

void appendRecords(const StationImage& image, std::vector<std::uint8_t>& out) {
    for (int i = 0; i < usedRecordCount(image); ++i)
        out.insert(out.end(), image.Channels[i].begin(), image.Channels[i].end());
}

}  // namespace

std::vector<std::uint8_t> writeStream(const StationImage& image) {
    // The extra byte holds the command, so every write offset below is shifted by one. The table's
    // offsets 0 to 24 land in out[1] to out[25]; with two channels the stream is 26 + 36 = 62
    // bytes.
    std::vector<std::uint8_t> out(1 + kWriteGeneralSize);
    out.reserve(out.size() + kRecordSize * usedRecordCount(image));
    out[0] = kWriteCommand;
    for (const GeneralFieldPlace& place : kGeneralFieldPlaces)
        if (place.write != kNotOnLine)
            for (int k = 0; k < place.size; ++k)
                out[static_cast<std::size_t>(1 + place.write + k)] = generalFieldByte(image, place.field, k);
    appendRecords(image, out);
    return out;
}

std::vector<std::uint8_t> readStream(const StationImage& image) {
    // The records are appended behind this block, so it must have its full 28 bytes from the
    // start.
    std::vector<std::uint8_t> out(kReadGeneralSize);  // the dropped bytes stay 0
    out.reserve(static_cast<std::size_t>(readStreamSize(usedRecordCount(image))));
    for (const GeneralFieldPlace& place : kGeneralFieldPlaces)
        if (place.read != kNotOnLine)
            for (int k = 0; k < place.size; ++k)
                out[static_cast<std::size_t>(place.read + k)] = generalFieldByte(image, place.field, k);
    appendRecords(image, out);
    return out;
}

int readStreamSize(int channelCount) {
    return kReadGeneralSize + kRecordSize * channelCount;
}

void storeReadFields(std::span<const std::uint8_t> bytes, StationImage& image) {
    // The kNotOnLine test must come first: for the extra BandCode rows -1 + 1 = 0 would pass the
    // size test, and the loop would then index before the start of the span. A field cut off by
    // the end is skipped whole; with 9 bytes received, IdNumber at 8 and 9 stays untouched.
    for (const GeneralFieldPlace& place : kGeneralFieldPlaces)
        if (place.read != kNotOnLine && static_cast<std::size_t>(place.read + place.size) <= bytes.size())
            for (int k = 0; k < place.size; ++k)
                setGeneralFieldByte(image, place.field, k, bytes[static_cast<std::size_t>(place.read + k)]);
}

Result<StationImage> decodeReadImage(std::span<const std::uint8_t> stream) {
    if (stream.size() < static_cast<std::size_t>(kReadGeneralSize))
        return Failure{readRefusal(QStringLiteral("получено %1 байт, общий блок занимает %2.")
                                       .arg(stream.size())
                                       .arg(kReadGeneralSize))};
    StationImage image;
    storeReadFields(stream, image);
    // This has to pass before the count is used: it limits the count to the slots of Channels,
    // which the copy loop relies on.
    if (auto checked = validateReadGeneral(image); !checked) return Failure{checked.error()};
    const int count = image.ChannelCount;
    const auto needed = static_cast<std::size_t>(readStreamSize(count));
    // Only a short stream is refused; bytes after the last record are ignored. Three channels need
    // 28 + 54 = 82 bytes.
    if (stream.size() < needed)
        return Failure{readRefusal(QStringLiteral("получено %1 байт вместо %2 для %3 каналов.")
                                       .arg(stream.size())
                                       .arg(needed)
                                       .arg(count))};
    for (int i = 0; i < count; ++i) {
        const auto bytes =
            stream.subspan(static_cast<std::size_t>(kReadGeneralSize + i * kRecordSize), kRecordSize);
        std::copy(bytes.begin(), bytes.end(), image.Channels[static_cast<std::size_t>(i)].begin());
        // The first bad record ends the decoding, and the caller gets the refusal instead of a
        // partly filled image.
        if (auto checked =
                validateChannelRecord(image.Channels[static_cast<std::size_t>(i)], image.DcsPolarity, i);
            !checked)
            return Failure{checked.error()};
    }
    return image;
}
