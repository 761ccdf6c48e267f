// What a station sends after command 30, on any bytes: the one decode of a
// read into the plan (transfer window, t17k read, t17k decode). What must
// hold: a refusal says why and leaves the state as it was; a taken read gives
// the same bytes when the image is sent back as a read (the two bytes the
// program drops, the Id number it keeps aside, the band code as its profile
// has it); the plan it makes survives
// a save and a load.

#include "cli/plan_session.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/station_read.h"
#include "programmer/station/image_streams.h"

#include "fuzz/fuzz_input.h"
#include "fuzz/plan_check.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProgrammerState state;
    const std::span<const std::uint8_t> stream(data, size);
    const Result<> decoded = decodeReadStream(stream, state);
    if (!decoded) {
        fuzz::require(!decoded.error().isEmpty(), "a refused read says why");
        fuzz::require(state.table.rows.empty() && state.generalSettings.isEmpty(),
                      "a refused read changes nothing");
        return 0;
    }

    std::vector<std::uint8_t> sentBack = readStream(state.image);
    fuzz::require(sentBack.size() <= size, "a taken read is no longer than what came");
    std::vector<std::uint8_t> came(data, data + sentBack.size());
    for (const int keptAside : {readpos::IdHigh, readpos::IdLow, readpos::Dropped, readpos::Dropped + 1})
        came[static_cast<std::size_t>(keptAside)] = sentBack[static_cast<std::size_t>(keptAside)];
    // The band code becomes the one of the profile it selects (a received 2
    // stands as 1).
    came[readpos::BandCode] = state.BandCode;
    const auto differs = std::mismatch(sentBack.begin(), sentBack.end(), came.begin());
    if (differs.first != sentBack.end())
        fuzz::fail("a decoded image encoded again gives the same bytes",
                   QStringLiteral("byte %1: received %2, sent back %3")
                       .arg(differs.first - sentBack.begin())
                       .arg(*differs.second)
                       .arg(*differs.first));

    const IniDocument doc =
        planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType);
    if (!doc.toBytes()) return 0;
    auto loaded = planFromDocument(IniDocument::fromBytes(*doc.toBytes()));
    fuzz::require(loaded.ok(), "the plan of a read loads as a plan file");
    ProgrammerState fromFile;
    applyChannelPlan(std::move(loaded).value(), fromFile);
    fuzz::requireSamePlan(state.table, fromFile.table, state.generalSettings, fromFile.generalSettings,
                          "the plan of a read survives a save and a load");
    (void)RunDataCheck(fromFile, moduleTicks(fromFile.ModuleType));
    return 0;
}
