// `t17k decode --hex DUMP -o PLAN.ini` on any text, run in this process as
// the command runs. What must hold: only pairs of two hex digits are taken;
// a text that is taken decodes as its bytes do, and the plan file it writes
// loads.

#include "cli/commands.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/station_read.h"

#include "common/atomic_file.h"

#include "fuzz/fuzz_input.h"

#include <QFile>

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

const QString& scratch() {
    static const QString folder = fuzz::useScratchFolders();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString dump = scratch() + QStringLiteral("/dump.txt");
    const QString plan = scratch() + QStringLiteral("/plan.ini");
    const QByteArray text = fuzz::bytes(data, size);
    if (!saveFileAtomically(dump, text).ok()) fuzz::fail("the scratch dump is written");
    QFile::remove(plan);

    const int status = runDecode({dump, QStringLiteral("--hex"), QStringLiteral("-o"), plan});
    const auto pairs = hexPairs(text);
    if (!pairs) {
        fuzz::require(status == 2, "a text of other than hex pairs is refused", QString::number(status));
        return 0;
    }
    ProgrammerState state;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pairs->constData());
    const bool decodes = decodeReadStream({bytes, static_cast<std::size_t>(pairs->size())}, state).ok();
    fuzz::require(status == (decodes ? 0 : 1), "hex pairs decode as their bytes do", QString::number(status));
    if (decodes) fuzz::require(loadPlanFile(plan).ok(), "the written plan loads");
    return 0;
}
