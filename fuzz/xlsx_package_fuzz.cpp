// A report workbook (.xlsx) on any bytes: the package, its relationships, the
// active sheet's column 1. What must hold: a workbook that opens takes an edit
// of column 1, saves, and shows the edit when opened again, with the rows it
// did not touch as they were.

#include "tuner/report/xlsx_workbook.h"

#include "common/atomic_file.h"

#include "fuzz/fuzz_input.h"

#include <QDir>

namespace {
QString bookPath() {
    static const QString path = fuzz::useScratchFolders() + QStringLiteral("/report.xlsx");
    return path;
}
constexpr int kRowsLookedAt = 60;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = bookPath();
    if (!saveFileAtomically(path, fuzz::bytes(data, size)).ok()) fuzz::fail("the scratch workbook is written");
    QString error;
    auto book = tuner::XlsxWorkbook::open(path, &error);
    if (!book) {
        fuzz::require(!error.isEmpty(), "a workbook that does not open says why");
        return 0;
    }
    const int last = book->lastUsedRow();
    fuzz::require(last >= 0, "the last used row is a row");
    QStringList before;
    for (int row = 1; row <= kRowsLookedAt; ++row) before << book->cellText(row);

    const int editedRow = std::min(last, kRowsLookedAt) + 1;
    const QString text = QStringLiteral("Конец теста <&> K001");
    book->setCellText(editedRow, text);
    const auto saved = book->save();
    if (!saved.ok) return 0;  // a package libzip cannot rewrite is refused with a message
    book->close();

    auto again = tuner::XlsxWorkbook::open(path, &error);
    fuzz::require(again != nullptr, "a saved workbook opens again", error);
    fuzz::require(again->cellText(editedRow) == text, "an edited cell reads back", again->cellText(editedRow));
    for (int row = 1; row <= kRowsLookedAt; ++row)
        if (row != editedRow)
            fuzz::require(again->cellText(row) == before[row - 1], "an untouched row keeps its text",
                          QString::number(row) + QLatin1Char(' ') + before[row - 1] + QStringLiteral(" -> ") +
                              again->cellText(row));
    return 0;
}
