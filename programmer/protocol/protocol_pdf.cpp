/*
 * Converts .docx bytes to PDF bytes by way of files in a temporary folder. The office program is
 * located first, so nothing is written when that fails.
 */
#include "programmer/protocol/protocol_pdf.h"

#include "common/office_conversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

Result<QByteArray> protocolPdf(const QByteArray& docx) {
    const Result<QString> office = locateSpreadsheetProgram();
    if (!office) return Failure{office.error()};
    // The destructor removes the folder and its contents on every return, so the PDF is read into
    // memory before that.
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("t17k-pdf-XXXXXX")));
    if (!work.isValid()) return Failure{QStringLiteral("не удалось создать временную папку")};
    const QString input = work.filePath(QStringLiteral("protocol.docx"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(docx) != docx.size())
        return Failure{QStringLiteral("не удалось записать %1: %2").arg(input, file.errorString())};
    // Closing flushes the buffer, so the converter sees the whole document.
    file.close();
    const Result<QString> made =
        convertWorkbook(*office, input, QStringLiteral("pdf:writer_pdf_Export"), work.path());
    if (!made) return Failure{made.error()};
    QFile pdf(*made);
    if (!pdf.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("не удалось прочитать %1: %2").arg(*made, pdf.errorString())};
    return pdf.readAll();
}
