/*
 * Translates typed channel and general values into the station's bytes and back. Encoding a record
 * starts from zeroed bytes and fills them through small helpers for bits, tones and frequencies;
 * decoding reads the same offsets. Several flags are inverted, meaning "no tone" or "not present",
 * so both directions must keep the same sense. Values are not range-checked here, so callers must
 * pass ones that fit their bytes.
 */
#include "programmer/station/station_codec.h"

#include "common/number_text.h"

#include <algorithm>

namespace {

void setBit(std::uint8_t& byte, std::uint8_t bit, bool on) {
    if (on)
        byte |= bit;
    else
        byte &= static_cast<std::uint8_t>(~bit);
}

FrequencyCode codeAt(const ChannelRecord& r, int offset) {
    return {r[offset], r[offset + 1], r[offset + 2]};
}

void putFrequency(ChannelRecord& r, int offset, const std::optional<double>& kHz, Direction dir,
                  const StationProfile& profile) {
    // An absent frequency becomes three zero bytes, and the zero first byte is what the decoder
    // recognises as the repeater marker.
    const FrequencyCode code = kHz ? encodeFrequency(*kHz, dir, profile) : FrequencyCode{};
    std::copy(code.begin(), code.end(), r.begin() + offset);
}

// A tone number as its byte and its "no tone" flag.
void putTone(ChannelRecord& r, int offset, const std::optional<std::uint8_t>& tone, std::uint8_t noToneBit) {
    // The flag says that there is no tone, so it is set when the value is absent, and the tone
    // byte is then 0.
    setBit(r[record::Flags], noToneBit, !tone);
    r[offset] = tone.value_or(0);
}

std::optional<std::uint8_t> toneAt(const ChannelRecord& r, int offset) {
    const std::uint8_t b = r[offset];
    // Only the tone byte decides; the "no tone" flags are not consulted when reading.
    if (b >= 1 && b <= 10) return b;
    return std::nullopt;
}

}  // namespace

ChannelRecord encodeChannelRecord(const ChannelValues& v, const StationProfile& profile) {
    ChannelRecord r{};
    std::uint8_t& flags = r[record::Flags];
    // A default ChannelValues gives 0xBE here: Scan, Active, Ctcss, both "no tone" bits and
    // NoIdTone, with Narrow clear.
    setBit(flags, recordflag::Active, v.active);
    setBit(flags, recordflag::NoIdTone, !v.idTone);
    setBit(flags, recordflag::Narrow, v.narrow);
    setBit(flags, recordflag::Scan, v.scan);
    setBit(flags, recordflag::Ctcss, v.ctcss);
    r[record::RxSquelchCode] = v.rxSquelch;
    r[record::TxSquelchCode] = v.txSquelch;
    putTone(r, record::RxTone, v.rxTone, recordflag::NoRxTone);
    putTone(r, record::TxTone, v.txTone, recordflag::NoTxTone);
    r[record::ChannelNumber] = v.number;
    putFrequency(r, record::RxCode, v.rxKHz, Direction::Receive, profile);
    putFrequency(r, record::TxCode, v.txKHz, Direction::Transmit, profile);
    r[record::SquelchLevel] = v.squelchLevel;
    r[record::PowerMin] = v.powerMin;
    r[record::PowerMax] = v.powerMax;

    std::uint8_t& txOff = r[record::TxOffFlags];
    // Starting from 0xFF leaves the bits without a name at 1. A channel with a receive frequency,
    // the transmit marker, RSSI mode and no time ends as 0xEE, with 0x10 and 0x01 cleared.
    txOff = txoffflag::None;
    // Despite their names, the two marker bits are set when a frequency is present and cleared for
    // a marker.
    setBit(txOff, txoffflag::RxMarker, v.rxKHz.has_value());
    setBit(txOff, txoffflag::TxMarker, v.txKHz.has_value());
    setBit(txOff, txoffflag::Rssi, v.txOff != TxOffMode::Rssi);
    setBit(txOff, txoffflag::Off, v.txOff != TxOffMode::Off);
    setBit(txOff, txoffflag::Timed, !v.time);
    r[record::TimeValue] = v.time.value_or(0);
    return r;
}

ChannelValues decodeChannelRecord(const ChannelRecord& r, const StationProfile& profile) {
    ChannelValues v;
    const std::uint8_t flags = r[record::Flags];
    v.number = r[record::ChannelNumber];
    v.rxKHz = decodeFrequency(codeAt(r, record::RxCode), Direction::Receive, profile);
    v.txKHz = decodeFrequency(codeAt(r, record::TxCode), Direction::Transmit, profile);
    v.scan = flags & recordflag::Scan;
    v.active = flags & recordflag::Active;
    v.idTone = !(flags & recordflag::NoIdTone);
    v.narrow = flags & recordflag::Narrow;
    v.ctcss = flags & recordflag::Ctcss;
    v.rxSquelch = r[record::RxSquelchCode];
    v.txSquelch = r[record::TxSquelchCode];
    v.rxTone = toneAt(r, record::RxTone);
    v.txTone = toneAt(r, record::TxTone);
    v.squelchLevel = r[record::SquelchLevel];
    v.powerMin = r[record::PowerMin];
    v.powerMax = r[record::PowerMax];
    const std::uint8_t txOff = r[record::TxOffFlags];
    // A cleared bit means the mode is on. RSSI is tested first, so it wins when both bits are
    // clear.
    v.txOff = !(txOff & txoffflag::Rssi)  ? TxOffMode::Rssi
              : !(txOff & txoffflag::Off) ? TxOffMode::Off
                                          : TxOffMode::Normal;
    // The time byte alone decides whether there is a time; the Timed bit is not read.
    if (r[record::TimeValue] != 0) v.time = r[record::TimeValue];
    return v;
}

void encodeGeneralBlock(const GeneralValues& v, StationImage& image) {
    // Levels 1 to 5 become 1, 6, 11, 16 and 21.
    image.Brightness = static_cast<std::uint8_t>(5 * v.brightness - 4);
    image.Volume = v.volume;
    image.ChannelCount = v.channelCount;
    image.KeyBeep = v.keyBeep ? kKeyBeepOn : kKeyBeepOff;
    image.SpecialChannelIndex = v.specialChannelIndex;
    // An exact half goes to the even neighbour: 1065 Hz is stored as 106 and reads back as 1060,
    // while 1075 Hz is stored as 108. The byte tops out at 2550 Hz.
    for (std::size_t i = 0; i < image.Tones.size(); ++i)
        image.Tones[i] = static_cast<std::uint8_t>(roundHalfEven(v.tonesHz[i] / 10.0));
    image.IdNumber = v.idNumber;
    // Digits 3 and 7 give 55, or 0x37. The low digit must stay below 16, or it would carry into
    // the high one.
    image.FvCode = static_cast<std::uint8_t>(16 * v.fvHigh + v.fvLow);
    image.MinVolume = v.minVolume;
    image.DcsPolarity = dcsPolarityByte(v.dcsPlus);
    // Cleared first, so bits other than the three set below do not survive from the image's
    // earlier contents.
    image.FeatureFlags = 0;
    setBit(image.FeatureFlags, featureflag::Scan, v.featureScan);
    setBit(image.FeatureFlags, featureflag::V, v.featureV);
    setBit(image.FeatureFlags, featureflag::Vu, v.featureVu);
    image.ModuleType = v.moduleType;
    image.BandCode = v.bandCode;
}

GeneralValues decodeGeneralBlock(const StationImage& image) {
    GeneralValues v;
    v.serialNumber = image.SerialNumber;
    const std::uint8_t b = image.Brightness;
    // Byte 11 gives level 3, while 12 fits no level and stays 12. The upper limit matters too: 26
    // would otherwise turn into a level 6.
    v.brightness = (b >= 1 && b <= 21 && (b + 4) % 5 == 0) ? (b + 4) / 5 : b;
    v.volume = image.Volume;
    v.channelCount = image.ChannelCount;
    // Any byte other than 200 reads as off, not just 100; the polarity below is treated the same
    // way and reads as minus.
    v.keyBeep = image.KeyBeep == kKeyBeepOn;
    v.specialChannelIndex = image.SpecialChannelIndex;
    for (std::size_t i = 0; i < image.Tones.size(); ++i) v.tonesHz[i] = image.Tones[i] * 10;
    v.idNumber = image.IdNumber;
    v.fvHigh = image.FvCode >> 4;
    v.fvLow = image.FvCode & 0x0F;
    v.minVolume = image.MinVolume;
    v.dcsPlus = image.DcsPolarity == kDcsPolarityPlus;
    v.featureScan = image.FeatureFlags & featureflag::Scan;
    v.featureV = image.FeatureFlags & featureflag::V;
    v.featureVu = image.FeatureFlags & featureflag::Vu;
    v.moduleType = image.ModuleType;
    v.bandCode = image.BandCode;
    return v;
}
