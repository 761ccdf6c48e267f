// t17k protocol: the test protocol of a plan file, after "Контроль" passed.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "common/atomic_file.h"
#include "programmer/protocol/protocol_document.h"
#include "programmer/protocol/protocol_saving.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The same file, also under another name or through a link.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

int runProtocol(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("protocol"), QStringLiteral("PLAN.ini [--serial TEXT] -o FILE.docx [--force]"),
        QStringLiteral("Loads the plan as \"Чтение файла\" does and runs \"Контроль\"; when the data is\n"
                       "correct, writes the test protocol (title, the serial number, the general\n"
                       "settings and the channel table) as a Word document into FILE.docx. An\n"
                       "existing FILE is replaced only with --force, and only once the whole document\n"
                       "is written; the plan itself is never replaced. The serial number defaults to\n"
                       "\"Т17К-12345\"."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    cl.addValue({QStringLiteral("serial")}, QStringLiteral("TEXT"),
                QStringLiteral("The station's serial number."),
                QStringLiteral("Т17К-12345"));  // the window's initial number
    cl.addValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("FILE.docx"),
                QStringLiteral("The document to write."));
    cl.addFlag({QStringLiteral("force")}, QStringLiteral("Replace FILE.docx when it exists."));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    if (auto status = cl.require(QStringLiteral("output"))) return *status;
    const QString output = cl.value(QStringLiteral("output"));
    if (sameFile(output, cl.argument(0))) {
        printErr(QStringLiteral("Протокол не записан: %1 — это сам план; укажите другой файл.").arg(output));
        return 2;
    }
    if (QFileInfo::exists(output) && !cl.isSet(QStringLiteral("force"))) {
        printErr(
            QStringLiteral("Протокол не записан: файл %1 уже существует (--force заменит его).").arg(output));
        return 2;
    }
    ProgrammerState state;
    CheckOutcome outcome;
    if (const int code = loadAndCheckPlan(cl.argument(0), state, outcome); code != 0) {
        if (code == 1) printErr(outcome.message);
        return code;
    }
    const ZipResult docx = protocolDocx(protocolInputFromState(state, cl.value(QStringLiteral("serial"))));
    if (!docx.ok()) {
        printErr(QStringLiteral("Не удалось создать протокол: %1").arg(docx.error));
        return 2;
    }
    if (const auto saved = saveFileAtomically(output, docx.bytes); !saved) {
        printErr(saved.error());
        return 2;
    }
    return 0;
}
