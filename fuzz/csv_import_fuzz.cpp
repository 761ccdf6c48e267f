// A CSV file on any bytes, as "Импорт CSV…" and t17k import take it: the
// CSV text, the spreadsheet form and CHIRP's form (the first input byte picks
// the station type for CHIRP's frequencies). What must hold: records written
// out and read again are the same records; a table taken from a file,
// written as the export writes it and taken again, is the same table, with
// nothing skipped the second time.

#include "programmer/plan/chirp_csv.h"
#include "programmer/plan/csv_text.h"
#include "programmer/plan/plan_csv.h"
#include "programmer/plan/programmer_state.h"

#include "fuzz/fuzz_input.h"
#include "fuzz/plan_check.h"

namespace {

void requireSameTable(const ChannelTable& a, const ChannelTable& b, const char* what) {
    fuzz::requireSamePlan(a, b, {}, {}, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray bytes = fuzz::bytes(data + 1, size - 1);
    const QString text = csvFileText(bytes);
    for (const QChar separator : {QLatin1Char(';'), QLatin1Char(',')}) {
        const auto records = parseCsv(text, separator);
        if (!records) continue;
        const auto again = parseCsv(csvText(records.value(), separator), separator);
        fuzz::require(again.ok() && again.value() == records.value(),
                      "CSV records survive a write and a read");
    }

    if (const auto imported = planTableFromCsv(bytes)) {
        const auto again = planTableFromCsv(planCsvBytes(imported.value().table));
        fuzz::require(again.ok(), "an exported table imports", again.ok() ? QString() : again.error());
        fuzz::require(again.value().skipped == 0, "nothing of an exported table is skipped",
                      again.value().notes.join(u'|'));
        requireSameTable(imported.value().table, again.value().table,
                         "a table exported and imported again is the same table");
    } else {
        fuzz::require(!imported.error().isEmpty(), "a refused CSV file says why");
    }

    ProgrammerState state;
    ApplyProfileState(state, *kProfiles[data[0] % std::size(kProfiles)]);
    const QStringList settings;  // the default watts
    if (const auto imported = chirpTableFromCsv(bytes, state.profile, settings)) {
        QStringList notes;
        const QByteArray exported = chirpCsvBytes(imported.value().table, settings, &notes);
        const auto again = chirpTableFromCsv(exported, state.profile, settings);
        fuzz::require(again.ok(), "an exported CHIRP file imports", again.ok() ? QString() : again.error());
        fuzz::require(again.value().skipped == 0, "nothing of an exported CHIRP file is skipped",
                      again.value().notes.join(u'|'));
        const auto third =
            chirpTableFromCsv(chirpCsvBytes(again.value().table, settings, &notes), state.profile, settings);
        requireSameTable(again.value().table, third.value().table,
                         "a CHIRP table exported and imported again is the same table");
    } else {
        fuzz::require(!imported.error().isEmpty(), "a refused CHIRP file says why");
    }
    return 0;
}
