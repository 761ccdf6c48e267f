// A report workbook (.xlsx) on any bytes: the package, its relationships, the
// active sheet's column 1. What must hold: a workbook that opens takes an edit
// of column 1, and the package the save would write opens again and shows the
// edit, with the rows it did not touch as they were. In memory: no file or
// folder is made or read.

#include "tuner/report/xlsx_workbook.h"

#include "fuzz/fuzz_input.h"

namespace {
constexpr int kRowsLookedAt = 60;
const QString kPath = QStringLiteral("/nonexistent/report.xlsx");  // save() is never called
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto opened = tuner::XlsxWorkbook::fromBytes(kPath, fuzz::bytes(data, size));
    if (!opened) {
        fuzz::require(!opened.error().isEmpty(), "a workbook that does not open says why");
        return 0;
    }
    auto& book = *opened;
    const int last = book->lastUsedRow();
    fuzz::require(last >= 0, "the last used row is a row");
    QStringList before;
    for (int row = 1; row <= kRowsLookedAt; ++row) before << book->cellText(row);

    const int editedRow = std::min(last, kRowsLookedAt) + 1;
    const QString text = QStringLiteral("Конец теста <&> K001");
    book->setCellText(editedRow, text);
    const auto edited = book->editedPackage();
    if (!edited) {  // a package libzip cannot rewrite is refused with a message
        fuzz::require(!edited.error().isEmpty(), "a workbook that cannot be saved says why");
        return 0;
    }

    auto reopened = tuner::XlsxWorkbook::fromBytes(kPath, edited->bytes);
    fuzz::require(reopened.ok(), "a saved workbook opens again", reopened.error());
    auto& again = *reopened;
    fuzz::require(again->cellText(editedRow) == text, "an edited cell reads back",
                  again->cellText(editedRow));
    for (int row = 1; row <= kRowsLookedAt; ++row)
        if (row != editedRow)
            fuzz::require(again->cellText(row) == before[row - 1], "an untouched row keeps its text",
                          QString::number(row) + QLatin1Char(' ') + before[row - 1] + QStringLiteral(" -> ") +
                              again->cellText(row));
    return 0;
}
