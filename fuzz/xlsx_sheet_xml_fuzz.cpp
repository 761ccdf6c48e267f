// A worksheet's XML and the shared strings on any bytes. What must hold: the
// rewrite that sets cells of column 1 gives XML that reads back with those
// texts, the other rows of column 1 as they were.

#include "tuner/report/xlsx_sheet_xml.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray xml = fuzz::bytes(data, size);
    QString error;
    const auto shared = tuner::readSharedStrings(xml, &error);
    const QStringList strings = shared ? *shared : QStringList{QStringLiteral("один"), QStringLiteral("два")};

    const auto column = tuner::readSheetColumn1(xml, strings, &error);
    if (!column) return 0;
    fuzz::require(column->texts.empty() || column->texts.rbegin()->first <= column->lastRow,
                  "no text lies below the last row");

    const std::map<int, QString> edits = {{1, QStringLiteral("Т17К-12345")},
                                          {column->lastRow + 1, QStringLiteral("K001002003 <&>\"")}};
    const auto rewrite = tuner::rewriteSheetColumn1(xml, edits, &error);
    if (!rewrite) return 0;
    const auto after = tuner::readSheetColumn1(rewrite->xml, strings, &error);
    fuzz::require(after.has_value(), "a rewritten sheet reads", error);
    for (const auto& [row, text] : edits) {
        const auto it = after->texts.find(row);
        fuzz::require(it != after->texts.end() && it->second == text, "a set cell reads back", QString::number(row));
    }
    for (const auto& [row, text] : column->texts)
        if (!edits.contains(row))
            fuzz::require(after->texts.contains(row) && after->texts.at(row) == text, "an untouched cell keeps its text",
                          QString::number(row));
    return 0;
}
