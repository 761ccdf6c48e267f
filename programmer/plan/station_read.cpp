#include "programmer/plan/station_read.h"

#include "programmer/plan/station_texts.h"
#include "programmer/station/image_streams.h"

void applyStationRead(const StationImage& read, ProgrammerState& state) {
    // The settings lines come from the bytes as received; the profile of the
    // received band code then decodes the frequencies.
    const QStringList lines = readSettingsLines(read);
    StationImage image = read;
    image.IdNumber = state.image.IdNumber;
    // Slots past the received count keep what they held.
    for (int i = read.ChannelCount; i < kMaxChannels; ++i) image.Channels[i] = state.image.Channels[i];
    state.image = image;
    SelectProfileByBandCode(state, read.BandCode);
    state.image.BandCode = state.BandCode;  // a received 2 stands as 1, as the profile has it
    state.ModuleType = read.ModuleType;
    ChannelTable table;
    table.headers = standardHeaders();
    const int count = read.ChannelCount;
    table.rows.reserve(count);
    for (int i = 0; i < count; ++i)
        table.rows.push_back(channelRowOfRecord(read.Channels[i], read.DcsPolarity, state.profile));
    state.table = std::move(table);
    state.generalSettings = lines;
}

Result<> decodeReadStream(std::span<const std::uint8_t> stream, ProgrammerState& state) {
    const Result<StationImage> read = decodeReadImage(stream);
    if (!read) return Failure{read.error()};
    applyStationRead(*read, state);
    return {};
}
