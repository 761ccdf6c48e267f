/*
 * Makes the small spreadsheet reports that the report tests work on, and finds the LibreOffice
 * program. A Python script using openpyxl first writes an xlsx; for another suffix LibreOffice
 * converts it to xls and the xlsx is removed. Callers get the path of the finished file, or an
 * empty string if it could not be made.
 */
#include "cli/report_maker.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Run with -c, so sys.argv[1] is the path and sys.argv[2] the marker for A5. Row 7 stays empty
// between the old text and the signature.
const char* kMakeReport = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Отчет'
for r in range(1, 5):
    ws.cell(row=r, column=1, value='Пункт %d' % r)
    ws.cell(row=r, column=2, value=r * 10)
ws['A5'] = sys.argv[2]
ws['A6'] = 'старое'
ws['A8'] = 'Подпись'
wb.save(sys.argv[1])
)PY";

}  // namespace

QString office() {
    for (const char* name : {"soffice", "libreoffice"})
        if (const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

QString makeReport(const QString& folder, const QString& suffix, const QString& marker) {
    const QString xlsx = QDir(folder).filePath(QStringLiteral("отчет.xlsx"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kMakeReport), xlsx, marker});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) return {};
    if (suffix == u"xlsx") return xlsx;
    // A profile of its own keeps the conversion apart from a LibreOffice the user may have
    // running.
    QTemporaryDir profile;
    QProcess convert;
    convert.start(office(),
                  {QStringLiteral("--headless"),
                   QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                   QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                   QStringLiteral("--outdir"), folder, xlsx});
    convert.waitForFinished(180000);
    QFile::remove(xlsx);
    const QString xls = QDir(folder).filePath(QStringLiteral("отчет.xls"));
    // Success is judged by the converted file being there.
    return QFile::exists(xls) ? xls : QString();
}
