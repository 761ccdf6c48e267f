// t17k history: the calibration records of one station, as the tuning tool's
// "История" lists them.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "tuner/history/calibration_history.h"

#include <algorithm>
#include <vector>

namespace {

using Row = QStringList;

Row headerRow() {
    Row row{QStringLiteral("Время (UTC)"),    QStringLiteral("Стенд"),
            QStringLiteral("Действие"),       QStringLiteral("Модель"),
            QStringLiteral("Серийный номер"), QStringLiteral("Дата процессора")};
    for (int position = 1; position <= tuner::kParameterCount; ++position)
        row << tuner::historyValueName(position);
    return row;
}

Row recordRow(const tuner::CalibrationRecord& r) {
    Row row{r.recordedAt, r.bench, r.action, r.model, r.serialNumber, r.processorDate};
    for (int position = 1; position <= tuner::kParameterCount; ++position)
        row << QString::number(r.values[position]);
    return row;
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

void printCsv(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        QStringList fields;
        for (const QString& f : row) fields << csvField(f);
        printOut(fields.join(QLatin1Char(',')));
    }
}

void printTable(const std::vector<Row>& rows) {
    std::vector<qsizetype> widths(static_cast<std::size_t>(rows.front().size()), 0);
    for (const Row& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[static_cast<std::size_t>(i)] =
                std::max(widths[static_cast<std::size_t>(i)], row[i].size());
    for (const Row& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0) line += QStringLiteral("  ");
            line += row[i].leftJustified(widths[static_cast<std::size_t>(i)]);
        }
        printOut(line.trimmed());
    }
}

}  // namespace

int runHistory(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("history"), QStringLiteral("SERIAL [--csv]"),
        QStringLiteral("Prints the calibration records of the station with serial number SERIAL (as\n"
                       "\"Считать\" shows it, six hex digits), newest first: one line a complete block\n"
                       "read or write of the tuning tool, with time (UTC), bench, action, model, serial\n"
                       "number, processor date and the 34 values by name. The history is the one the\n"
                       "options file's section \"History\" names (else the data folder's workshop.sqlite).\n"
                       "Exit status: 0 done (also with no records), 1 the history cannot be read, 2 usage."));
    cl.addArgument(QStringLiteral("SERIAL"),
                   QStringLiteral("The station's serial number, for example 1234AB."));
    cl.addFlag({QStringLiteral("csv")},
               QStringLiteral("Comma-separated values with a header line, for a spreadsheet."));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    const QString serial = cl.argument(0).trimmed().toUpper();

    tuner::CalibrationHistory history(tuner::readHistorySettings());
    history.setNoticeHandler([](const QString& notice) { printErr(notice); });
    const auto records = history.recordsOf(serial);
    if (!records) return 1;
    if (records->empty()) printErr(QStringLiteral("Записей о станции %1 нет").arg(serial));

    std::vector<Row> rows{headerRow()};
    for (const auto& r : *records) rows.push_back(recordRow(r));
    if (cl.isSet(QStringLiteral("csv")))
        printCsv(rows);
    else
        printTable(rows);
    return 0;
}
