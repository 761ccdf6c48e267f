// t17k station: everything the workshop ledger holds about one station, its
// programming and its calibration, newest first; with --plan, the plan of one
// of its programming records as a plan file, to be written back.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/record_rows.h"
#include "common/cp1251.h"
#include "ledger/ledger_sync.h"

#include <algorithm>

namespace {

// One line of the output together with its sort key. The time is held apart from the cells so that
// sorting does not depend on which column shows it.
struct StationRow {
    QString time;
    QStringList cells;
};

// The eight headings fix the order and number of the cells that stationRows puts into each row. A
// new column has to be added here and in both kinds of row, or the values slide under the wrong
// heading, and in JSON under the wrong key.
QStringList headerRow() {
    return {QStringLiteral("Время (UTC)"), QStringLiteral("Стенд"),    QStringLiteral("Вид"),
            QStringLiteral("Программа"),   QStringLiteral("Действие"), QStringLiteral("Порт"),
            QStringLiteral("Итог"),        QStringLiteral("План")};
}

// Turns two lists of different records into rows of one shape, then merges them by time. A
// calibration record has no port and no plan, so those two cells stay as empty strings to keep the
// later columns in place.
std::vector<StationRow> stationRows(const ledger::StationRecords& records) {
    std::vector<StationRow> rows;
    for (const auto& r : records.programming)
        rows.push_back({r.recordedAt,
                        {r.recordedAt, r.bench, QStringLiteral("программирование"), r.program, r.action,
                         r.port, ledger::outcomeText(r), r.planName}});
    for (const auto& r : records.calibration) {
        QString outcome = QStringLiteral("модель %1").arg(r.model);
        // The processor date is optional: without one the outcome reads just "модель X", with one
        // ", дата процессора Y" follows, so no dangling label is printed.
        if (!r.processorDate.isEmpty())
            outcome += QStringLiteral(", дата процессора %1").arg(r.processorDate);
        rows.push_back({r.recordedAt,
                        {r.recordedAt, r.bench, QStringLiteral("настройка"), QStringLiteral("P_T17K_Opt"),
                         r.action, QString(), outcome, QString()}});
    }
    // ISO 8601 times in UTC sort as text.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StationRow& a, const StationRow& b) { return a.time > b.time; });
    return rows;
}

// The N-th programming record (1 the newest) that holds a plan.
int printPlan(const ledger::StationRecords& records, const QString& serial, int n) {
    // The numbering counts only records that hold a plan, in the order of records.programming.
    // With three records of which the second has no plan, N = 2 picks the third. The pointers
    // refer into records, which the caller keeps alive throughout.
    std::vector<const ledger::ProgrammingRecord*> withPlan;
    for (const auto& r : records.programming)
        if (!r.planText.isEmpty()) withPlan.push_back(&r);
    // n is checked here and not in runStation, because the upper limit is known only once the
    // plans are counted. Zero, a negative number or a number past the last plan gives status 1, as
    // does a station without plans.
    if (n < 1 || n > static_cast<int>(withPlan.size())) {
        printErr(withPlan.empty() ? QStringLiteral("В журнале нет плана станции %1").arg(serial)
                                  : QStringLiteral("У станции %1 планов в журнале %2, номера %3 нет")
                                        .arg(serial)
                                        .arg(withPlan.size())
                                        .arg(n));
        return 1;
    }
    const ledger::ProgrammingRecord& r = *withPlan[static_cast<std::size_t>(n - 1)];
    // This description goes to stderr so that redirecting stdout into a file yields the plan text
    // alone.
    printErr(QStringLiteral("План записи %1 (%2, %3, %4)").arg(r.recordedAt, r.bench, r.action, r.planName));
    // A plan file is Windows-1251 text; a character it lacks keeps the plan in UTF-8.
    writeOutBytes(encodeCp1251(r.planText).value_or(r.planText.toUtf8()));
    return flushOutput() ? 0 : 1;
}

}  // namespace

int runStation(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("station"), QStringLiteral("SERIAL [--csv|--csv-comma|--json] | SERIAL --plan [N]"),
        QStringLiteral("Prints everything the workshop ledger holds about the station with serial number\n"
                       "SERIAL, newest first: every backup, write, verify, read and comparison of its\n"
                       "channel plan (time in UTC, bench, program, action, port, outcome, plan file) and\n"
                       "every calibration record of the tuning tool. With --plan, prints instead the plan\n"
                       "of its newest programming record (or the N-th, 1 the newest) as a plan file:\n"
                       "  t17k station 170042 --plan > before.ini && t17k write before.ini --port 2\n"
                       "brings the station back, from any bench of the workshop. The ledger is the server\n"
                       "of the options file's section \"History\" (this bench's waiting records handed over\n"
                       "first), else the data folder's workshop.sqlite. No records is status 0; status 1\n"
                       "when the ledger cannot be read or holds no such plan."));
    cl.addArgument(QStringLiteral("SERIAL"),
                   QStringLiteral("The station's serial number, for example 170042."));
    cl.addArgument(QStringLiteral("N"),
                   QStringLiteral("With --plan: which programming record, 1 the newest."));
    addRowFormatOptions(cl);
    cl.addFlag({QStringLiteral("plan")},
               QStringLiteral("Print the plan of a programming record as a plan file."));
    if (auto status = cl.parse(args, 1, 2)) return *status;
    const bool plan = cl.isSet(QStringLiteral("plan"));
    // Without a second argument --plan means the newest plan, so the count starts from 1.
    int n = 1;
    if (cl.arguments().size() == 2) {
        bool ok = false;
        n = cl.argument(1).toInt(&ok);
        // A second argument is refused when --plan is absent, even if it is a valid number, and
        // when it is not an integer. A value such as 0 passes here and is turned down later by
        // printPlan.
        if (!plan || !ok) {
            printErr(plan ? QStringLiteral("t17k station: N is a record number, 1 the newest")
                          : QStringLiteral("t17k station: a record number goes with --plan"));
            printErr(cl.usageLine());
            return 2;
        }
    }
    // The serial number is trimmed and put in upper case before the lookup, so " 17ab " asks the
    // ledger for "17AB".
    const QString serial = cl.argument(0).trimmed().toUpper();

    const auto reading = readStationRecords(serial);
    if (!reading) return 1;
    if (plan) return printPlan(reading->records, serial, n);

    const auto rows = stationRows(reading->records);
    // The note goes to stderr and the run continues: the header row is still handed to printRows,
    // and an empty result ends with status 0.
    if (rows.empty()) printErr(QStringLiteral("Записей о станции %1 нет").arg(serial));
    RecordRows table{headerRow()};
    for (const auto& row : rows) table.push_back(row.cells);
    printRows(table, rowFormat(cl));
    // Output that cannot be flushed, for example to a full disk, turns the result into status 1,
    // so a script does not take a cut-off table for a whole one.
    return flushOutput() ? 0 : 1;
}
