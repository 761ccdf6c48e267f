// A plan file on any bytes, as "Чтение файла" and t17k take it: loaded,
// applied, run through "Контроль" and, when it passes, encoded into the bytes
// "Запись данных " sends. What must hold: a loaded plan saved and loaded again
// is the same plan; it passes or fails the check the same way with the same
// message; a plan that passes gives the same bytes again. All in memory: the
// bytes go through the file layer's decoding as a loaded file's do.

#include "cli/plan_session.h"
#include "programmer/plan/plan_file.h"
#include "programmer/station/image_streams.h"

#include "fuzz/fuzz_input.h"
#include "fuzz/plan_check.h"

namespace {

struct Checked {
    ProgrammerState state;
    CheckOutcome outcome;
};

std::optional<Checked> loadAndCheck(const QByteArray& bytes) {
    auto loaded = planFromDocument(iniDocumentFromFileBytes(bytes));
    if (!loaded.ok()) {
        fuzz::require(!loaded.error().isEmpty(), "a refused plan says why");
        return std::nullopt;
    }
    Checked c;
    applyChannelPlan(std::move(loaded).value(), c.state);
    c.outcome = RunDataCheck(c.state, moduleTicks(c.state.ModuleType));
    fuzz::require(!c.outcome.message.isEmpty(), "the check always says something");
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = loadAndCheck(fuzz::bytes(data, size));
    if (!first) return 0;
    const ProgrammerState& s = first->state;
    std::vector<std::uint8_t> bytes;
    if (first->outcome.passed) {
        bytes = writeStream(s.image);
        fuzz::require(
            bytes.size() == 1 + kWriteGeneralSize + std::size_t(kRecordSize) * usedRecordCount(s.image),
            "a write sends the general bytes and every channel");
    }

    // What the save writes; a text Windows-1251 lacks is refused with a message.
    const auto saved = planDocument(s.table, s.generalSettings, s.BandCode, s.ModuleType).toBytes();
    if (!saved) return 0;
    const auto second = loadAndCheck(*saved);
    fuzz::require(second.has_value(), "a saved plan loads again");
    fuzz::requireSamePlan(s.table, second->state.table, s.generalSettings, second->state.generalSettings,
                          "a loaded plan saved and loaded again is the same plan");
    fuzz::require(second->state.BandCode == s.BandCode && second->state.ModuleType == s.ModuleType,
                  "the station type and module survive a save");
    fuzz::require(
        second->outcome.passed == first->outcome.passed && second->outcome.message == first->outcome.message,
        "a saved plan gets the same check",
        first->outcome.message + QStringLiteral(" <> ") + second->outcome.message);
    if (first->outcome.passed)
        fuzz::require(writeStream(second->state.image) == bytes, "a saved plan gives the same bytes");
    return 0;
}
