// t17k history: the calibration records of one station, as the tuning tool's
// "История" lists them.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/record_rows.h"
#include "ledger/ledger_sync.h"
#include "tuner/calibration/calibration_ledger.h"

namespace {

// Six fixed columns, then one per parameter. recordRow must fill its cells in the same order,
// since nothing but the position ties a value to its heading.
QStringList headerRow() {
    QStringList row{QStringLiteral("Время (UTC)"),    QStringLiteral("Стенд"),
                    QStringLiteral("Действие"),       QStringLiteral("Модель"),
                    QStringLiteral("Серийный номер"), QStringLiteral("Дата процессора")};
    // Parameter positions count from 1, so the loop includes kParameterCount itself; recordRow
    // runs over the same range.
    for (int position = 1; position <= tuner::kParameterCount; ++position)
        row << tuner::historyValueName(position);
    return row;
}

QStringList recordRow(const tuner::CalibrationRecord& r) {
    QStringList row{r.recordedAt, r.bench, r.action, r.model, r.serialNumber, r.processorDate};
    // The record is turned into a block first so that its values can be read by the same position
    // numbers the headings use.
    const tuner::ParameterBlock values = tuner::parameterBlockOf(r);
    for (int position = 1; position <= tuner::kParameterCount; ++position)
        row << QString::number(values[position]);
    return row;
}

}  // namespace

int runHistory(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("history"), QStringLiteral("SERIAL [--csv|--csv-comma|--json]"),
        QStringLiteral("Prints the calibration records of the station with serial number SERIAL (as\n"
                       "\"Считать\" shows it, six hex digits), newest first: one line a complete block\n"
                       "read or write of the tuning tool, with time (UTC), bench, action, model, serial\n"
                       "number, processor date and the 34 values by name. The records are the workshop\n"
                       "ledger's: the server the options file's section \"History\" names (this bench's\n"
                       "waiting records handed over first), else the data folder's workshop.sqlite.\n"
                       "A server that cannot be reached: this bench's records, with a note on stderr.\n"
                       "No records is status 0; status 1 when the history cannot be read (the server\n"
                       "refused, its driver is missing, the file is unreadable)."));
    cl.addArgument(QStringLiteral("SERIAL"),
                   QStringLiteral("The station's serial number, for example 1234AB."));
    addRowFormatOptions(cl);
    if (auto status = cl.parse(args, 1, 1)) return *status;
    // Blanks around the number and lower case are accepted: " 1234ab" is looked up as "1234AB".
    const QString serial = cl.argument(0).trimmed().toUpper();

    const auto reading = readStationRecords(serial);
    if (!reading) return 1;
    const auto& records = reading->records.calibration;
    // No records is not an error: the note goes to stderr, and the rows printed below are then the
    // heading alone, with status 0.
    if (records.empty()) printErr(QStringLiteral("Записей о станции %1 нет").arg(serial));

    RecordRows rows{headerRow()};
    for (const auto& r : records) rows.push_back(recordRow(r));
    printRows(rows, rowFormat(cl));
    // The status depends on the flush as well, so records that could not be written out do not end
    // as success.
    return flushOutput() ? 0 : 1;
}
