/*
 * Builds the workbooks the report tests work on and reads workbooks back by ways of its own. A
 * report starts as flat OpenDocument XML glued together from cell and row strings, is saved as
 * .fods and is turned into .xlsx or .xls by a headless LibreOffice run; the same conversion, aimed
 * at CSV, gives the sheets back as lines of text. A second path does without LibreOffice: Python's
 * zipfile packs a minimal .xlsx around raw sheet XML, or unpacks a package. Failures come back as
 * empty, null or false, so callers have to check the result.
 */
#include "report_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/types.h>
#include <unistd.h>
#include <csignal>

namespace report_test {

namespace {

// The text goes into the XML as it stands, so it must not hold an ampersand or a less-than sign.
// One arg call fills both placeholders, so a "%1" inside the text stays text.
QString cell(const QString& text, const char* style = nullptr) {
    const QString styleAttr =
        style ? QStringLiteral(" table:style-name=\"%1\"").arg(QLatin1String(style)) : QString();
    return QStringLiteral(
               "<table:table-cell office:value-type=\"string\"%1><text:p>%2</text:p></table:table-cell>")
        .arg(styleAttr, text);
}

// One arg fills both places of %1, so the stored value and the text shown for it cannot differ.
QString number(int value) {
    return QStringLiteral(
               "<table:table-cell office:value-type=\"float\" office:value=\"%1\"><text:p>%1</text:p>"
               "</table:table-cell>")
        .arg(value);
}

// The caller gives the result along with the expression, and the two have to agree: [.B1]*2 goes
// with 6 because B1 holds 3.
QString formula(const QString& expression, int value) {
    return QStringLiteral(
               "<table:table-cell table:formula=\"of:=%1\" office:value-type=\"float\" "
               "office:value=\"%2\"><text:p>%2</text:p></table:table-cell>")
        .arg(expression)
        .arg(value);
}

QString row(const QString& cells) {
    return QStringLiteral("<table:table-row>") + cells + QStringLiteral("</table:table-row>");
}

}  // namespace

QString officeProgram() {
    // libreoffice counts only where PATH has no soffice.
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

QByteArray fixtureFods(bool withEndOfTest) {
    QString report;
    // Cells carry no row numbers in this XML, so position comes from order alone: a row added or
    // dropped here moves all that follow.
    report += row(cell(QStringLiteral("Протокол настройки ТМ-17"), "head") + number(3) +
                  formula(QStringLiteral("[.B1]*2"), 6));
    // Rows 2 to 19, so that the next row appended is kEndOfTestRow, 20. Column B runs from 20 to
    // 190.
    for (int r = 2; r < kEndOfTestRow; ++r)
        report += row(cell(QStringLiteral("Пункт %1").arg(r)) + number(r * 10));
    // Without the marker the row still stands, so the rows below keep their numbers. Its text is
    // the marker's first word, which a search for the whole marker must pass over.
    report +=
        row(withEndOfTest ? cell(QStringLiteral("Конец теста"), "head") : cell(QStringLiteral("Конец")));
    report += row(cell(QStringLiteral("старое 21"), "mark") + cell(QStringLiteral("b21")));
    report += row(cell(QStringLiteral("старое 22")) + number(22));
    report += row(cell(QStringLiteral("Подпись"), "mark"));

    QString other;
    // B1 of the first sheet is 3, so the stored result is 4.
    other += row(cell(QStringLiteral("Конец теста")) + formula(QStringLiteral("[$'Отчет'.B1]+1"), 4));
    other += row(cell(QStringLiteral("второй лист")));

    // The style names head and mark used in the cells must match the ones declared in this text.
    const QString doc =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
            "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
            "<office:automatic-styles>"
            "<style:style style:name=\"head\" style:family=\"table-cell\"><style:table-cell-properties "
            "fo:background-color=\"#ffff00\"/><style:text-properties fo:font-weight=\"bold\" "
            "fo:color=\"#c00000\"/>"
            "</style:style>"
            "<style:style style:name=\"mark\" style:family=\"table-cell\"><style:text-properties "
            "fo:font-style=\"italic\"/></style:style>"
            "</office:automatic-styles>"
            "<office:body><office:spreadsheet>"
            "<table:table table:name=\"Отчет\">%1</table:table>"
            "<table:table table:name=\"Данные\">%2</table:table>"
            "</office:spreadsheet></office:body></office:document>\n")
            .arg(report, other);
    return doc.toUtf8();
}

QString convertWith(const QString& input, const QString& target, const QString& outFolder) {
    // A fresh profile keeps the run apart from a LibreOffice that is already open, which would
    // otherwise take over the request. Declared ahead of the process, so it is deleted after the
    // process object is gone.
    QTemporaryDir profile;
    QDir().mkpath(outFolder);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Sheet names become parts of the CSV file names; under the C locale of a bare
    // build machine LibreOffice writes them as "?????".
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    // A group of its own, so that a run that hangs is ended with its soffice.bin.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(officeProgram(),
            {QStringLiteral("--headless"), QStringLiteral("--norestore"),
             QStringLiteral("-env:UserInstallation=") +
                 QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded),
             QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), outFolder, input});
    if (!p.waitForStarted()) return {};
    if (!p.waitForFinished(180000)) {
        // The child leads its own group, so the negated pid reaches all of that group. A pid of 0
        // must not get here: kill(0) would signal the test's own group.
        if (p.processId() > 0) ::kill(-static_cast<pid_t>(p.processId()), SIGKILL);
        return {};
    }
    // The exit code is not looked at; the output file decides. Its extension is the part of the
    // target before the first colon: отчет.xlsx with "xls:MS Excel 97" gives отчет.xls.
    const QString out =
        QDir(outFolder).filePath(QFileInfo(input).completeBaseName() + u'.' + target.section(u':', 0, 0));
    return QFileInfo::exists(out) ? out : QString();
}

QString makeReport(const QString& folder, const QString& suffix, bool withEndOfTest) {
    // Different base names let both variants lie in one folder.
    const QString base = withEndOfTest ? QStringLiteral("отчет") : QStringLiteral("отчет-без-конца");
    const QString fods = QDir(folder).filePath(base + QStringLiteral(".fods"));
    QFile f(fods);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(fixtureFods(withEndOfTest));
    f.close();
    const QString target = suffix == u"xls" ? QStringLiteral("xls:MS Excel 97") : suffix;
    return convertWith(fods, target, folder);
}

std::map<QString, QStringList> sheetsAsCsv(const QString& workbook, const QString& scratchFolder) {
    // A new folder per call keeps out files of earlier conversions. The path convertWith returns
    // is ignored, because with one file per sheet the name it looks for, such as отчет.csv, is not
    // the one written.
    QTemporaryDir out(QDir(scratchFolder).filePath(QStringLiteral("csv-XXXXXX")));
    // Filter options: comma, quote, UTF-8, from line 1; token 12 = -1: every sheet to its own file.
    convertWith(
        workbook,
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
        out.path());
    std::map<QString, QStringList> sheets;
    const QString prefix = QFileInfo(workbook).completeBaseName() + u'-';
    for (const QFileInfo& info : QDir(out.path()).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        QString name = info.completeBaseName();
        // отчет-Данные.csv is filed under Данные.
        if (name.startsWith(prefix)) name = name.mid(prefix.size());
        sheets[name] = QString::fromUtf8(f.readAll()).split(u'\n');
    }
    return sheets;
}

bool pythonWithOpenpyxl() {
    // Static, so Python is started for this once per process. The import prints nothing, which
    // still counts as success because runPython then returns an empty array that is not null.
    static const bool available = !runPython(QStringLiteral("import openpyxl, zipfile"), {}).isNull();
    return available;
}

QByteArray runPython(const QString& script, const QStringList& args, QString* error) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // A failed start, a run over 60 seconds and a nonzero exit code all end in a null array; the
    // error text is what stderr held by then.
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitCode() != 0) {
        if (error) *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QByteArray out = p.readAllStandardOutput();
    if (out.isNull()) out = QByteArray("", 0);  // success with no output is still success
    return out;
}

std::map<QString, QByteArray> zipEntries(const QString& path) {
    // JSON cannot carry raw bytes, so contents travel as base64. If the script fails, the null
    // output parses to an empty object and the map is empty.
    const QByteArray json =
        runPython(QStringLiteral(
                      "import sys, zipfile, json, base64\n"
                      "z = zipfile.ZipFile(sys.argv[1])\n"
                      "print(json.dumps({n: base64.b64encode(z.read(n)).decode() for n in z.namelist()}))\n"),
                  {path});
    std::map<QString, QByteArray> entries;
    const QJsonObject obj = QJsonDocument::fromJson(json).object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        entries[it.key()] = QByteArray::fromBase64(it.value().toString().toLatin1());
    return entries;
}

bool makeSheetXlsx(const QString& path, const QByteArray& sheetData, const QByteArray& workbookExtra) {
    // The sheet data is not checked, so tests can bring row numbers out of range or out of order
    // into the file. Texts have to be inline, since the package has no shared strings part.
    static const char* script = R"PY(
import sys, zipfile
path, data, extra = sys.argv[1], sys.argv[2], sys.argv[3]
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
head = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
parts = {
 '[Content_Types].xml': head + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
   '<Default Extension="xml" ContentType="application/xml"/>'
   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
   '</Types>',
 '_rels/.rels': head + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel,
 'xl/workbook.xml': head + '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Отчет" sheetId="1" r:id="rId1"/>'
   '</sheets>%s</workbook>' % (main, rel, extra),
 'xl/_rels/workbook.xml.rels': head + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel,
 'xl/worksheets/sheet1.xml': head + '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>%s</sheetData></worksheet>' % (main, rel, data),
}
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
)PY";
    return !runPython(QString::fromUtf8(script),
                      {path, QString::fromUtf8(sheetData), QString::fromUtf8(workbookExtra)})
                .isNull();
}

QByteArray textRow(int row, const QString& text) {
    // The text is filled in last, so a percent sign in it is left alone.
    return QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>%2</t></is></c></row>")
        .arg(row)
        .arg(text.toHtmlEscaped())
        .toUtf8();
}

}  // namespace report_test
