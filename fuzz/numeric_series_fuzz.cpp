// The numeric series a technician pastes into "Обновить". What must hold: a
// taken series written out again is taken as the same values; a refused one
// says why.

#include "tuner/report/numeric_series.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    for (const QString& text : {QString::fromUtf8(input), QString::fromLatin1(input)}) {
        const Result<tuner::SeriesValues> parsed = tuner::parseNumericSeries(text);
        if (!parsed) {
            fuzz::require(!parsed.error().isEmpty(), "a refused series says why", text);
            continue;
        }
        const QString written = tuner::numericSeriesText(*parsed);
        const Result<tuner::SeriesValues> again = tuner::parseNumericSeries(written);
        fuzz::require(again.ok() && *again == *parsed, "a series reads back", written);
        const auto cells = tuner::seriesReportCells(*parsed);
        fuzz::require(cells.first.mid(1) + cells.second.mid(1) == written,
                      "the report cells hold the series");
    }
    return 0;
}
