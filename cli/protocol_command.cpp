// t17k protocol: the test protocol of a plan file, after "Контроль" passed.

#include "cli/commands.h"
#include "common/atomic_file.h"
#include "cli/plan_session.h"
#include "programmer/protocol/protocol_document.h"
#include "programmer/protocol/protocol_saving.h"

namespace {

const QString kUsage = QStringLiteral("usage: t17k protocol PLAN.ini [--serial TEXT] -o FILE.docx");

struct ProtocolArgs {
    QString plan;
    QString serial = QStringLiteral("Т17К-12345");  // the window's initial number
    QString output;
};

bool parse(const QStringList& args, ProtocolArgs& out) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--serial") && i + 1 < args.size()) out.serial = args[++i];
        else if (a == QLatin1String("-o") && i + 1 < args.size()) out.output = args[++i];
        else if (out.plan.isEmpty() && !a.startsWith(QLatin1Char('-'))) out.plan = a;
        else return false;
    }
    return !out.plan.isEmpty() && !out.output.isEmpty();
}

}  // namespace

int runProtocol(const QStringList& args) {
    if (wantsHelp(args)) {
        printOut(kUsage + QStringLiteral(
            "\nLoads the plan as \"Чтение файла\" does and runs \"Контроль\"; when the data is\n"
            "correct, writes the test protocol (title, the serial number, the general\n"
            "settings and the channel table) as a Word document into FILE.docx, replacing\n"
            "FILE only once the whole document is written. The serial number defaults to\n"
            "\"Т17К-12345\".\n"
            "Exit code: 0 written, 1 the check refused the plan, 2 usage or file error."));
        return 0;
    }
    ProtocolArgs a;
    if (!parse(args, a)) {
        printErr(kUsage);
        return 2;
    }
    ProgrammerState state;
    CheckOutcome outcome;
    if (const int code = loadAndCheckPlan(a.plan, state, outcome); code != 0) {
        if (code == 1) printErr(outcome.message);
        return code;
    }
    const ZipResult docx = protocolDocx(protocolInputFromState(state, a.serial));
    if (!docx.ok()) {
        printErr(QStringLiteral("Не удалось создать протокол: %1").arg(docx.error));
        return 2;
    }
    if (const auto saved = saveFileAtomically(a.output, docx.bytes); !saved) {
        printErr(saved.error());
        return 2;
    }
    return 0;
}
