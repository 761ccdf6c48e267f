// t17k protocol: the test protocol of a plan file, after "Контроль" passed.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "common/atomic_file.h"
#include "programmer/protocol/protocol_document.h"
#include "programmer/protocol/protocol_pdf.h"
#include "programmer/protocol/protocol_saving.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The same file, also under another name or through a link.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    // stat follows links, and device plus inode identify a file whatever its name. A path that
    // does not exist yet fails stat and so counts as different, which lets a new output name
    // through.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

// The checks on the output's name come first, then the plan, then the document, and the save is
// last. A refused plan or a failed conversion therefore ends the command before the output is
// touched.
int runProtocol(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("protocol"),
        QStringLiteral("PLAN.ini [--serial TEXT] -o FILE.docx|FILE.pdf [--force]"),
        QStringLiteral("Loads the plan as \"Чтение файла\" does and runs \"Контроль\"; when the data is\n"
                       "correct, writes the test protocol (title, the serial number, the general\n"
                       "settings and the channel table) as a Word document into FILE.docx, or as a PDF\n"
                       "into FILE.pdf (the Word document converted by LibreOffice Writer, run headless\n"
                       "with a fresh profile: LibreOffice must be installed, see \"report\"). An\n"
                       "existing FILE is replaced only with --force (a write-protected one too), and only\n"
                       "once the whole document is written; the plan itself is never replaced; -o -\n"
                       "writes the Word document to stdout. The serial number defaults to\n"
                       "\"Т17К-12345\"."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    cl.addValue({QStringLiteral("serial")}, QStringLiteral("TEXT"),
                QStringLiteral("The station's serial number."),
                QStringLiteral("Т17К-12345"));  // the window's initial number
    cl.addValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("FILE.docx|FILE.pdf"),
                QStringLiteral("The document to write (.docx or .pdf)."));
    cl.addFlag({QStringLiteral("force")}, QStringLiteral("Replace the document when it exists, a write-protected one too."));
    // A status from parse ends the command at once. The two ones are the least and the most plain
    // arguments: exactly one plan.
    if (auto status = cl.parse(args, 1, 1)) return *status;
    if (auto status = cl.require(QStringLiteral("o"))) return *status;
    // "o" and "output" are two names of one option, so requiring the one and reading the other is
    // the same.
    const QString output = cl.value(QStringLiteral("output"));
    // Stands before the test for --force, so that the flag cannot make the protocol overwrite its
    // own plan. A link to the plan is caught too.
    if (sameFile(output, cl.argument(0))) {
        printErr(QStringLiteral("Протокол не записан: %1 — это сам план; укажите другой файл.").arg(output));
        return 2;
    }
    // Lower case lets "P.PDF" pass as a PDF; the conversion below relies on this form as well.
    const QString suffix = QFileInfo(output).suffix().toLower();
    // A device or FIFO takes the Word document as it is.
    const bool stream = output == QLatin1String("-") || (QFileInfo::exists(output) && !QFileInfo(output).isFile());
    // Streams are let off the suffix rule because names such as "-" or "/dev/stdout" have none.
    // For a regular or new file the suffix decides the format, so another one is refused and not
    // guessed.
    if (!stream && suffix != QLatin1String("docx") && suffix != QLatin1String("pdf")) {
        printErr(QStringLiteral("Протокол не записан: %1 — протокол бывает документом .docx или .pdf; "
                                "укажите файл с одним из этих окончаний.")
                     .arg(output));
        return 2;
    }
    // A device or FIFO given as FILE is written to, not replaced.
    if (output != QLatin1String("-") && QFileInfo(output).isFile() && !cl.isSet(QStringLiteral("force"))) {
        printErr(
            QStringLiteral("Протокол не записан: файл %1 уже существует (--force заменит его).").arg(output));
        return 2;
    }
    ProgrammerState state;
    CheckOutcome outcome;
    if (const int code = loadAndCheckPlan(cl.argument(0), state, outcome); code != 0) {
        // The refusal goes to stderr because with "-o -" stdout belongs to the document. Code 2
        // has had its message already.
        if (code == 1) printErr(outcome.message);
        return code;
    }
    // The Word document is built for a PDF as well, since protocolPdf converts it.
    const Result<QByteArray> docx =
        protocolDocx(protocolInputFromState(state, cl.value(QStringLiteral("serial"))));
    if (!docx.ok()) {
        printErr(QStringLiteral("Не удалось создать протокол: %1").arg(docx.error()));
        return 2;
    }
    QByteArray bytes = *docx;
    // "-" has no suffix, so stdout keeps the Word bytes. A failed conversion returns before the
    // save and does not fall back to Word under a .pdf name.
    if (suffix == QLatin1String("pdf")) {
        const Result<QByteArray> pdf = protocolPdf(*docx);
        if (!pdf) {
            printErr(QStringLiteral("Протокол не записан: %1").arg(pdf.error()));
            return 2;
        }
        bytes = *pdf;
    }
    // force goes along because the save has its own rule for write-protected files, which the test
    // for an existing file does not look at. Its status, 0 or 2, is the command's.
    return writeOutputFile(output, bytes, cl.isSet(QStringLiteral("force")));
}
