#pragma once
// The station's values and their bytes, both ways side by side: one channel
// record (18 bytes) and the general block of the image. Every bit and coded
// value is named here once; the data check hands typed values in, a read
// takes them out, and nothing else touches the bits.

#include "programmer/station/code_tables.h"
#include "programmer/station/frequency_code.h"
#include "programmer/station/station_image.h"
#include "programmer/station/station_profile.h"

#include <array>
#include <cstdint>
#include <optional>

// Flags (byte 0 of a record).
namespace recordflag {
inline constexpr std::uint8_t Scan = 0x02;
inline constexpr std::uint8_t Active = 0x04;
inline constexpr std::uint8_t Ctcss = 0x08;  // squelch codes are CTCSS, else DCS
inline constexpr std::uint8_t NoRxTone = 0x10;
inline constexpr std::uint8_t NoTxTone = 0x20;
inline constexpr std::uint8_t Narrow = 0x40;  // 12,5 kHz spacing, else 25
inline constexpr std::uint8_t NoIdTone = 0x80;
}  // namespace recordflag

// TxOffFlags (byte 15): all set, a bit cleared for what the channel has.
namespace txoffflag {
inline constexpr std::uint8_t None = 0xFF;
inline constexpr std::uint8_t Rssi = 0x01;
inline constexpr std::uint8_t Off = 0x04;
inline constexpr std::uint8_t Timed = 0x08;
inline constexpr std::uint8_t TxMarker = 0x10;
inline constexpr std::uint8_t RxMarker = 0x20;
}  // namespace txoffflag

// FeatureFlags of the general block.
namespace featureflag {
inline constexpr std::uint8_t Scan = 0x02;  // "Ф_Скан"
inline constexpr std::uint8_t V = 0x04;     // "Ф_V"
inline constexpr std::uint8_t Vu = 0x10;    // "ВУ"
}  // namespace featureflag

// KeyBeep ("Пик_кнопок"); DcsPolarity's values are with the code tables.
inline constexpr std::uint8_t kKeyBeepOn = 200;   // "+"
inline constexpr std::uint8_t kKeyBeepOff = 100;  // "-"

enum class TxOffMode : std::uint8_t { Normal, Rssi, Off };

// One channel in the station's own terms.
struct ChannelValues {
    std::uint8_t number = 0;
    std::optional<double> rxKHz;              // nothing: the repeater marker "РЕТР_ПП"
    std::optional<double> txKHz;              // nothing: "РЕТР_ПР"
    bool ctcss = true;                        // squelch codes are CTCSS both ways, else DCS both ways
    std::uint8_t rxSquelch = kNoSquelchCode;  // CTCSS index or DCS byte
    std::uint8_t txSquelch = kNoSquelchCode;
    std::optional<std::uint8_t> rxTone;  // selective-call tone number 1..10
    std::optional<std::uint8_t> txTone;
    std::uint8_t squelchLevel = 0;
    std::uint8_t powerMin = 0;
    std::uint8_t powerMax = 0;
    bool scan = true;
    bool narrow = false;
    bool idTone = false;
    bool active = true;
    TxOffMode txOff = TxOffMode::Normal;
    std::optional<std::uint8_t> time;  // 1..15
};

ChannelRecord encodeChannelRecord(const ChannelValues& values, const StationProfile& profile);
// The inverse for a record of the station. A tone byte outside 1..10 and a
// time of 0 read as none; TxOffMode RSSI wins over OFF.
ChannelValues decodeChannelRecord(const ChannelRecord& record, const StationProfile& profile);

// The general block in the station's own terms (SerialNumber is only ever
// received; ChannelCount, ModuleType and BandCode come from the table, the
// module menu and the station type).
struct GeneralValues {
    std::array<std::uint8_t, 3> serialNumber{};
    int brightness = 1;  // level 1..5, stored 5L - 4
    std::uint8_t volume = 1;
    std::uint8_t channelCount = 0;
    bool keyBeep = true;
    std::uint8_t specialChannelIndex = 0;
    std::array<int, 10> tonesHz{};  // stored Hz / 10, halves to even
    std::uint16_t idNumber = 0;     // 4 symbols of 4 bits
    std::uint8_t fvHigh = 0;        // "ФВ" digits, stored 16 d1 + d2
    std::uint8_t fvLow = 0;
    std::uint8_t minVolume = 0;
    bool dcsPlus = true;
    bool featureScan = false;
    bool featureV = false;
    bool featureVu = false;
    std::uint8_t moduleType = 0;
    std::uint8_t bandCode = 0;
};

// Stores every general field of the image but SerialNumber and Channels.
void encodeGeneralBlock(const GeneralValues& values, StationImage& image);
// A level that is no 5L - 4 reads back as its byte; tones read back as byte * 10.
GeneralValues decodeGeneralBlock(const StationImage& image);

inline std::uint8_t dcsPolarityByte(bool plus) {
    return plus ? kDcsPolarityPlus : kDcsPolarityMinus;
}
