#include "programmer/plan/station_read.h"

#include "programmer/plan/station_texts.h"
#include "programmer/station/image_checks.h"
#include "programmer/station/image_streams.h"

Result<> decodeReadStream(std::span<const std::uint8_t> stream, ProgrammerState& state) {
    if (stream.size() < static_cast<std::size_t>(kReadGeneralSize))
        return Failure{readRefusal(QStringLiteral("получено %1 байт, общий блок занимает %2.")
                           .arg(stream.size())
                           .arg(kReadGeneralSize))};
    StationImage image = state.image;
    storeReadGeneral(stream.first<kReadGeneralSize>(), image);
    if (auto fault = validateReadGeneral(image)) return Failure{*fault};
    const int count = image.ChannelCount;
    const auto needed = static_cast<std::size_t>(readStreamSize(count));
    if (stream.size() < needed)
        return Failure{readRefusal(QStringLiteral("получено %1 байт вместо %2 для %3 каналов.")
                           .arg(stream.size())
                           .arg(needed)
                           .arg(count))};
    for (int i = 0; i < count; ++i) {
        const auto bytes = stream.subspan(kReadGeneralSize + i * kRecordSize, kRecordSize);
        std::copy(bytes.begin(), bytes.end(), image.Channels[i].begin());
        if (auto fault = validateChannelRecord(image.Channels[i], image.DcsPolarity, i)) return Failure{*fault};
    }

    // The read's own order: the settings lines first, then the profile of the
    // received band code, whose arithmetic decodes the frequencies.
    QStringList lines{QString::fromUtf8(kSettingsHeader), serialNumberLine(image.SerialNumber),
                      idNumberLine(stream[readpos::IdHigh], stream[readpos::IdLow])};
    for (int n = 1; n <= 10; ++n) lines << toneLine(n, image.Tones[n - 1]);
    lines << settingsTailLines(image);
    state.image = image;
    SelectProfileByBandCode(state, image.BandCode);
    state.image.BandCode = state.BandCode;  // a received 2 stands as 1, as the profile has it
    state.ModuleType = image.ModuleType;
    ChannelTable table;
    table.headers = standardHeaders();
    table.rows.reserve(count);
    for (int i = 0; i < count; ++i)
        table.rows.push_back(channelRowOfRecord(image.Channels[i], image.DcsPolarity, state.profile));
    lines << specialChannelLine(image);
    state.table = std::move(table);
    state.generalSettings = lines;
    return {};
}
