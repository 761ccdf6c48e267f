// The text of hex pairs `t17k decode --hex DUMP` takes, on any text, and the
// read it stands for. What must hold: only pairs of two hex digits are taken,
// as their bytes; a text that is taken decodes as its bytes do, and the plan
// file the command would write loads.

#include "cli/hex_text.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/station_read.h"

#include "fuzz/fuzz_input.h"

#include <cctype>

namespace {

// Two hex digits a pair, blanks between: what the command must take.
std::optional<QByteArray> hexPairs(const QByteArray& text) {
    QByteArray out;
    for (const QByteArray& part : text.simplified().split(' ')) {
        if (part.isEmpty()) continue;
        if (part.size() != 2 || !std::isxdigit(static_cast<unsigned char>(part[0])) ||
            !std::isxdigit(static_cast<unsigned char>(part[1])))
            return std::nullopt;
        out.append(static_cast<char>(part.toUInt(nullptr, 16)));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text = fuzz::bytes(data, size);
    const auto taken = parseHexText(text);
    const auto pairs = hexPairs(text);
    fuzz::require(taken.has_value() == pairs.has_value(), "only a text of hex pairs is taken");
    if (!pairs) return 0;
    fuzz::require(*taken == *pairs, "the pairs are taken as their bytes");

    ProgrammerState state;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(taken->constData());
    if (!decodeReadStream({bytes, static_cast<std::size_t>(taken->size())}, state).ok()) return 0;
    const auto written =
        planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType).toBytes();
    fuzz::require(written.has_value(), "the plan of a read is Windows-1251 text");
    fuzz::require(planFromDocument(IniDocument::fromBytes(*written)).ok(), "the written plan loads");
    return 0;
}
