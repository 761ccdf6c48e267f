// t17k import: a CSV channel list (the spreadsheet form or CHIRP's) into a plan file.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "cli/profile_choice.h"
#include "programmer/plan/chirp_csv.h"
#include "programmer/plan/csv_text.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/plan_csv.h"
#include "programmer/plan/plan_file.h"

#include <QFile>

// The plan is built in layers: the defaults, then the --settings plan, then --profile, and last
// the channel table from the CSV. Nothing is written before all the input has been read and
// accepted.
int runImport(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("import"),
        QStringLiteral("FILE.csv [-o PLAN.ini] [--chirp] [--profile BAND] "
                       "[--settings FROM.ini] [--lenient]"),
        QStringLiteral("Reads a channel table from CSV (the spreadsheet form \"t17k export\" writes, or\n"
                       "CHIRP's with --chirp) and writes a plan file: the general settings, \"Тип\" and\n"
                       "\"ТипВУ\" from --settings (else the template of a new table and the 144-174 MHz\n"
                       "type); --profile sets the station type, whose range the frequencies must lie\n"
                       "in. A row with a text its column does not take is skipped. Every row skipped or\n"
                       "changed is listed on stderr. When rows were skipped\n"
                       "nothing is written unless --lenient. Without -o the plan goes to stdout."));
    cl.addArgument(QStringLiteral("FILE.csv"), QStringLiteral("The CSV file."));
    cl.addValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("PLAN.ini"),
                QStringLiteral("Write the plan file here instead of stdout."));
    cl.addFlag({QStringLiteral("force")}, QString::fromLatin1(kForceHelp));
    cl.addFlag({QStringLiteral("chirp")}, QStringLiteral("The file is CHIRP's CSV."));
    cl.addValue({QStringLiteral("profile")}, QStringLiteral("BAND"),
                QStringLiteral("Station type: 30-60, 144-174 or 400-486."));
    cl.addValue({QStringLiteral("settings")}, QStringLiteral("FROM.ini"),
                QStringLiteral("Take the general settings, type and module of this plan."));
    cl.addFlag({QStringLiteral("lenient")}, QStringLiteral("Write the plan even when rows were skipped."));
    if (auto status = cl.parse(args, 1, 1)) return *status;

    ChannelPlan plan;
    // Defaults for a run without --settings. With it, the loaded plan replaces them as a whole
    // below, so they are not mixed with its lines.
    plan.settingsLines = settingsTemplate();
    plan.bandCode = kProfile144to174.bandCode;
    if (cl.isSet(QStringLiteral("settings"))) {
        auto from = loadPlanFile(cl.value(QStringLiteral("settings")));
        if (!from) {
            printErr(from.error());
            return 2;
        }
        plan = std::move(from).value();
    }
    // Comes after --settings on purpose: a type named here wins over the one in the settings plan,
    // whose other settings stay.
    if (cl.isSet(QStringLiteral("profile"))) {
        const QString name = cl.value(QStringLiteral("profile"));
        const StationProfile* found = profileNamed(name);
        if (!found) {
            printErr(
                QStringLiteral("t17k import: неизвестный тип станции \"%1\" (30-60, 144-174 или 400-486)")
                    .arg(name));
            printErr(cl.usageLine());
            return 2;
        }
        plan.bandCode = found->bandCode;
    }

    const QString path = cl.argument(0);
    const Result<QByteArray> read = readCsvFile(path);
    if (!read) {
        printErr(read.error());
        return 2;
    }
    const QByteArray& bytes = *read;
    ProgrammerState state;
    // The profile has to be selected before the CSV is read, because both readers get
    // state.profile and the frequencies are held against its range.
    SelectProfileByBandCode(state, plan.bandCode);
    const Result<CsvImport> imported = cl.isSet(QStringLiteral("chirp"))
                                           ? chirpTableFromCsv(bytes, state.profile, plan.settingsLines)
                                           : planTableFromCsv(bytes, &state.profile);
    if (!imported) {
        printErr(QStringLiteral("Файл \"%1\": %2").arg(path, imported.error()));
        return 2;
    }
    // The notes are printed before the test for skipped rows, so the reasons are seen even when no
    // plan is written. They go to stderr and so stay out of a plan sent to stdout.
    for (const QString& note : imported.value().notes) printErr(note);
    // Only skipped rows stop the import; rows that were merely changed do not. With 3 rows skipped
    // the result is status 1 and no plan, or with --lenient a plan of the remaining rows.
    if (imported.value().skipped > 0 && !cl.isSet(QStringLiteral("lenient"))) {
        printErr(QStringLiteral("Пропущено строк: %1; план не записан (--lenient записывает и так)")
                     .arg(imported.value().skipped));
        return 1;
    }
    // The imported table replaces any channels that came with the --settings plan; only that
    // plan's settings, type and module remain.
    plan.table = imported.value().table;
    applyChannelPlan(std::move(plan), state);
    return writePlanOutput(state, cl.value(QStringLiteral("output")), cl.isSet(QStringLiteral("force")));
}
