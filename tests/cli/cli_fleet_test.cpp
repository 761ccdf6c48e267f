// t17k fleet against four virtual stations on four pseudo-terminals, each
// with its own serial number and state file.

#include "programmer/transfer_plans.h"
#include "support/postgres_server.h"
#include "support/station_fixture.h"
#include "support/t17k_run.h"
#include "support/test_env.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "ledger/fleet_identifiers.h"
#include "ledger/ledger_sync.h"
#include "programmer/fleet/fleet_identifiers.h"
#include "programmer/fleet/fleet_serials.h"
#include "programmer/plan/plan_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <memory>
#include <set>

using namespace transfer_test;

namespace {

// Runs t17k fleet as a process of its own and checks what the stations hold, what was printed,
// exported and backed up, and what the ledger keeps. Fleet sets the scene with a configuration
// folder, a saved plan and one station for each port; the helpers work out the memory expected
// after a write and pick a station's rows out of the summary. Tests that step in during a run
// watch standard error for the phase they want before they change a fault or send a signal.
// savedMemory stops its station, so it comes after the last run on it.
constexpr int kStations = 4;

// Station 3 gets the bytes 17 00 13 in hex, as 0x10 + 3 = 0x13. The cast keeps the numbers
// distinct up to n = 239.
std::array<std::uint8_t, 3> serialOf(int n) {
    return {0x17, 0x00, static_cast<std::uint8_t>(0x10 + n)};
}
// Must stay in step with serialOf: the last byte as two capital hex digits, so station 3 gives
// 170013 and station 10 would give 17001A.
QString serialText(int n) {
    return QStringLiteral("1700%1").arg(0x10 + n, 2, 16, QLatin1Char('0')).toUpper();
}

// The plan the fleet writes, checked with one identifier.
ProgrammerState planWithIdentifier(const ProgrammerState& plan, const QString& id) {
    // The identifier goes into a copy, and the check runs after it is set, so the image taken from
    // the result belongs to that identifier and the caller's plan stays as it was.
    ProgrammerState s = plan;
    s.generalSettings = settingsWithIdentifier(plan.generalSettings, id);
    std::array<bool, 6> ticks{};
    ticks[s.ModuleType] = true;
    EXPECT_TRUE(RunDataCheck(s, ticks).passed);
    return s;
}

// A station keeps its serial number through a write, so the expected memory takes it from serialOf
// and not from the plan's image. Whole memories are compared with this, not single fields.
vstation::StationMemory heldAfterWrite(const ProgrammerState& plan, const QString& id, int station) {
    vstation::StationMemory m = memoryOf(planWithIdentifier(plan, id).image);
    m.serialNumber = serialOf(station);
    return m;
}

struct Fleet {
    // First of the members, so it is in place before the others are made and goes after the
    // stations are destroyed.
    ScopedConfigFolder config;
    QTemporaryDir dir;
    // Held by pointer, so a reference to a station stays good while the vector grows.
    std::vector<std::unique_ptr<StationFixture>> stations;
    ProgrammerState plan = checkedPlan(12, kProfile400to486, 2);
    // Uses dir, and members are initialised in the order of their declaration, so it must stand
    // below it.
    QString planPath = dir.filePath(QStringLiteral("plan.ini"));

    explicit Fleet(int count = kStations, bool paced = false) {
        testApplication();
        EXPECT_TRUE(
            savePlanFile(planPath, plan.table, plan.generalSettings, plan.BandCode, plan.ModuleType).ok());
        // Each state file is saved before its fixture is made, because the fixture gets no more
        // than the path.
        for (int i = 0; i < count; ++i) {
            StationFixtureOptions o;
            o.statePath = statePath(i);
            o.paced = paced;
            // The serial number is the station's own: both sides take it from the state file.
            IniDocument state;
            vstation::saveMemory(vstation::defaultStationMemory(), state);
            vstation::saveSerialNumber(serialOf(i), state);
            EXPECT_TRUE(saveIniFile(o.statePath, state).ok());
            stations.push_back(std::make_unique<StationFixture>(o));
        }
    }
    vstation::VirtualStation& at(int i) { return stations[static_cast<std::size_t>(i)]->station(); }
    QString statePath(int i) const { return dir.filePath(QStringLiteral("station%1.ini").arg(i)); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList portArgs() const {
        QStringList a;
        for (const auto& s : stations) a << QStringLiteral("--port") << s->link();
        return a;
    }
    // What the state file keeps once the station is stopped.
    vstation::StationMemory savedMemory(int i) {
        // The station is not started again, so a test can ask for this only once it needs no
        // further exchange with it.
        stations[static_cast<std::size_t>(i)]->station().stop();
        vstation::StationMemory m;
        const auto doc = loadIniFile(statePath(i));
        EXPECT_TRUE(doc) << statePath(i).toStdString();
        // If the file did not load, the failure is already marked and a default memory goes back
        // to the caller.
        if (doc) vstation::loadMemory(*doc, m);
        return m;
    }
    // Sorted by name. Names begin with the serial number, which rises with the station's index, so
    // entry i belongs to station i when each has one backup.
    QStringList backups() const {
        return QDir(config.root() + QStringLiteral("/data/sorvel-t17k/backups"))
            .entryList(QDir::Files, QDir::Name);
    }
};

QStringList lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The lines of a run's export; the byte order mark is checked and left off.
QStringList exportLines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte order mark";
    const QStringList all = lines(QString::fromUtf8(bytes.mid(3)));
    // The shared header is separated by commas and the export by semicolons. value(0) gives an
    // empty string for an empty file, where an index would go out of range.
    EXPECT_EQ(all.value(0), QString(fleetSerialsHeader()).replace(QLatin1Char(','), QLatin1Char(';')));
    return all;
}

// The identifiers of an export, sorted.
QStringList exportedIdentifiers(const QString& path) {
    QStringList ids;
    // mid(1) leaves out the header. Fields count from 0, so field 1 is the identifier, next to the
    // serial number in field 0.
    for (const QString& line : exportLines(path).mid(1)) ids << line.section(QLatin1Char(';'), 1, 1);
    ids.sort();
    return ids;
}

// The summary's lines of the station on a port: its row and the lines below
// it (a long port name stands above the row, the backup below), as one line
// with the wrapping undone.
QString stationRows(const QString& out, const QString& port) {
    const QStringList all = lines(out);
    for (int i = 0; i < all.size(); ++i) {
        // The name must fill the line or be followed by a space; otherwise a port ending in 1
        // would also match one ending in 10.
        if (all[i] != port && !all[i].startsWith(port + QLatin1Char(' '))) continue;
        QString rows = all[i];
        for (int j = i + 1; j < all.size() && all[j].startsWith(QLatin1Char(' ')); ++j)
            rows += QLatin1Char('\n') + all[j];
        // Folds line breaks and runs of spaces into single spaces, so a phrase broken by wrapping
        // can still be found.
        return rows.simplified();
    }
    return {};
}

// The first match only; an empty result makes the caller's contains() checks fail.
QString lineWith(const QString& text, const QString& part) {
    for (const QString& l : lines(text))
        if (l.contains(part)) return l;
    return {};
}

}  // namespace

TEST(CliFleet, WritesThePlanIntoFourStationsEachWithItsOwnIdentifier) {
    Fleet f;
    for (const auto& s : f.stations) ASSERT_TRUE(s->ok()) << s->error().toStdString();
    const QString serials = f.file("serials.csv");
    const QString protocols = f.file("protocols");

    const CliRun run = t17k(QStringList{"fleet", f.planPath, "--id-from", "0007", "--serials", serials,
                                        "--protocols", protocols} +
                            f.portArgs());
    ASSERT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Записано и проверено: 4 из 4"))) << run.out.toStdString();

    // Port order gives the numbers; each state file holds the plan with its own.
    const vstation::StationMemory before = vstation::defaultStationMemory();
    for (int i = 0; i < kStations; ++i) {
        SCOPED_TRACE(i);
        // Padded to four digits: station 0 gets 0007 and station 3 gets 7 + 3 = 0010.
        const QString id = QStringLiteral("%1").arg(7 + i, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(f.savedMemory(i), heldAfterWrite(f.plan, id, i));
        const QString row = stationRows(run.out, f.stations[static_cast<std::size_t>(i)]->link());
        EXPECT_TRUE(row.contains(serialText(i)) && row.contains(id) &&
                    row.contains(QStringLiteral("совпадает")) && row.contains(QStringLiteral("записано")))
            << row.toStdString();
        EXPECT_TRUE(QFile::exists(protocols + QStringLiteral("/Протокол %1.docx").arg(serialText(i))));
    }

    // A backup of each station, as it was before the write.
    const QStringList backups = f.backups();
    ASSERT_EQ(backups.size(), kStations) << backups.join(QLatin1Char(' ')).toStdString();
    for (int i = 0; i < kStations; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(backups[i].startsWith(serialText(i) + QLatin1Char(' ')));
        const auto kept =
            loadPlanFile(f.config.root() + QStringLiteral("/data/sorvel-t17k/backups/") + backups[i]);
        ASSERT_TRUE(kept.ok()) << kept.error().toStdString();
        // Measured against the default memory with which the stations began, not against the plan.
        EXPECT_EQ(kept->table.rows.size(), before.records.size());
        EXPECT_TRUE(kept->settingsLines.contains(QStringLiteral("Серийный номер=") + serialText(i)));
        // The identifier from before the write, not one of the 0007 to 0010 given by this run.
        EXPECT_TRUE(kept->settingsLines.contains(QStringLiteral("Id_номер=1234")));
        EXPECT_TRUE(run.out.contains(backups[i]));
    }

    // The export says which serial got which identifier.
    const QStringList recorded = exportLines(serials);
    ASSERT_EQ(recorded.size(), 1 + kStations);
    // One pattern ties serial number, identifier and port together, so two stations with swapped
    // numbers would fail. The port is escaped because a path can hold characters with a meaning in
    // a pattern.
    for (int i = 0; i < kStations; ++i)
        EXPECT_TRUE(recorded.contains(QRegularExpression(
            QStringLiteral("^%1;%2;.*;%3;.*plan\\.ini$")
                .arg(serialText(i), QStringLiteral("%1").arg(7 + i, 4, 10, QLatin1Char('0')),
                     QRegularExpression::escape(f.stations[static_cast<std::size_t>(i)]->link())))))
            << recorded.join(QLatin1Char('\n')).toStdString();
}

// Two fleet runs on one ledger at once, four stations each: eight distinct
// identifiers, and a write record of each station.
void twoRunsAtOnce(Fleet& f) {
    QProcess runs[2];
    // Both runs are started before either is waited for, and both begin at 0001, so they compete
    // for the same numbers.
    for (int r = 0; r < 2; ++r) {
        QStringList args{"fleet", f.planPath, "--id-from", "0001"};
        // Run 0 takes stations 0 to 3 and run 1 takes 4 to 7: they share the ledger but no device.
        for (int i = 0; i < kStations; ++i)
            args << "--port" << f.stations[static_cast<std::size_t>(r * kStations + i)]->link();
        runs[r].start(QStringLiteral(T17K_PATH_T17K), args);
    }
    for (QProcess& run : runs) {
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString()
                                     << run.readAllStandardError().toStdString();
    }
    std::set<int> held;
    // Reads the ledger through the settings in force, so the same checks serve the file and the
    // server.
    ledger::LedgerSync sync(ledger::readLedgerSettings());
    for (int i = 0; i < 2 * kStations; ++i) {
        SCOPED_TRACE(i);
        const vstation::StationMemory m = f.savedMemory(i);
        int found = 0;
        // Which run gets which number depends on their timing, so each of 1 to 8 is tried until
        // the memory matches; 0 means that none did.
        for (int id = 1; id <= 2 * kStations && found == 0; ++id)
            if (m == heldAfterWrite(f.plan, QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0')), i))
                found = id;
        EXPECT_NE(found, 0) << "the station holds the plan with one of 0001..0008";
        held.insert(found);
        const auto reading = sync.readStation(serialText(i));
        ASSERT_TRUE(reading) << reading.error().toStdString();
        int writes = 0;
        // Backups and verifies may be recorded beside the write, so only write records of this
        // program are counted.
        for (const auto& r : reading->records.programming)
            if (r.action == ledger::kActionWrite && r.program == QStringLiteral("t17k fleet")) ++writes;
        EXPECT_EQ(writes, 1);
    }
    // A number given to two stations would be one entry in the set and bring its size below 8.
    EXPECT_EQ(held.size(), std::size_t{2 * kStations}) << "no identifier given twice";
}

TEST(CliFleet, TwoRunsOnOneLedgerFileAtOnceGiveEightDistinctIdentifiers) {
    Fleet f(2 * kStations);
    twoRunsAtOnce(f);
}

TEST(CliFleet, TwoRunsOnOneLedgerServerAtOnceGiveEightDistinctIdentifiers) {
    Fleet f(2 * kStations);
    PostgresServer server;
    if (!server.ok()) GTEST_SKIP() << server.whyNot().toStdString();
    // The server's section must be in the options file, and the file closed, before the runs and
    // readLedgerSettings take the ledger from it.
    QFile options(f.config.file(QString::fromLatin1(kOptionsFileName)));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write(server.optionsSection().toUtf8());
    options.close();
    twoRunsAtOnce(f);
}

TEST(CliFleet, ASilentStationAndOneStoppingMidRecordsFailTheOthersSucceed) {
    Fleet f;
    vstation::Faults silent;
    silent.silent = true;
    vstation::Faults stopping;
    // The backup read's command, then the write's command, general bytes
    // and five records and a half.
    stopping.stopAfter = 1 + 26 + 18 * 5 + 9;
    f.at(2).setFaults(silent);
    f.at(3).setFaults(stopping);
    const QString serials = f.file("serials.csv");

    const CliRun run =
        t17k(QStringList{"fleet", f.planPath, "--id-from", "0001", "--serials", serials} + f.portArgs());
    // One failed station is enough for exit code 1, though the other two were written.
    EXPECT_EQ(run.code, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Записано и проверено: 2 из 4"))) << run.out.toStdString();

    const vstation::StationMemory untouched = vstation::defaultStationMemory();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.savedMemory(i), heldAfterWrite(f.plan, QStringLiteral("000%1").arg(i + 1), i));
        EXPECT_TRUE(stationRows(run.out, f.stations[static_cast<std::size_t>(i)]->link())
                        .contains(QStringLiteral("записано")));
    }
    const QString silentRow = stationRows(run.out, f.stations[2]->link());
    EXPECT_TRUE(silentRow.contains(QStringLiteral("Копия станции не прочитана, запись не начата")) &&
                silentRow.contains(QStringLiteral("AK")))
        << silentRow.toStdString();
    const QString stoppedRow = stationRows(run.out, f.stations[3]->link());
    EXPECT_TRUE(stoppedRow.contains(serialText(3)) &&
                stoppedRow.contains(QStringLiteral("Запись: станция не подтвердила")))
        << stoppedRow.toStdString();
    // Station 3 took five records and a half, yet what it keeps is still the default memory with
    // its own serial number.
    for (int i = 2; i < 4; ++i) {
        vstation::StationMemory expected = untouched;
        expected.serialNumber = serialOf(i);
        EXPECT_EQ(f.savedMemory(i), expected) << "a broken write changes nothing";
    }
    // The station that answered was backed up before its write failed.
    EXPECT_EQ(f.backups().size(), 3);
    EXPECT_EQ(exportedIdentifiers(serials), (QStringList{"0001", "0002"}))
        << "only the stations written are exported";
    // The write that broke off keeps its number and is listed for a rewrite.
    EXPECT_TRUE(stoppedRow.contains(QStringLiteral("может хранить часть плана"))) << stoppedRow.toStdString();
    EXPECT_TRUE(lineWith(run.out, QStringLiteral("Перепишите:"))
                    .contains(serialText(3) + QStringLiteral(", Id 0004")))
        << run.out.toStdString();
    // Numbers 1 and 2 are written and 4 is held back for the rewrite, so the lowest free one is 3.
    // The call takes a number itself, hence its place at the end.
    ledger::FleetIdentifiers ledgerIds(ledger::readLedgerSettings());
    EXPECT_EQ(*ledgerIds.reserve(1, 9999), 3)
        << "the silent station's number is free again, the broken-off one's is not";
}

TEST(CliFleet, AStationHoldingSomethingElseFailsItsVerifyAndKeepsItsIdentifier) {
    Fleet f;
    vstation::Faults corrupt;
    // 26 + 72 + 3 = 101: after the 26 leading bytes and four records of 18 this falls into the
    // fifth record, the channel that the message below must name.
    corrupt.corrupt = 26 + 18 * 4 + 3;  // channel 5, receive frequency
    f.at(1).setFaults(corrupt);
    const CliRun run = t17k({"fleet", f.planPath, "--id-from", "0001", "--port", f.stations[0]->link(),
                             "--port", f.stations[1]->link()});
    EXPECT_EQ(run.code, 1) << run.out.toStdString() << run.err.toStdString();
    // The row still shows 0002: the number was used in a write, even though the read-back did not
    // match.
    const QString row = stationRows(run.out, f.stations[1]->link());
    EXPECT_TRUE(row.contains(QStringLiteral("0002")) && row.contains(QStringLiteral("расходится")) &&
                row.contains(QStringLiteral("Проверка: Канал 5, Rx")))
        << row.toStdString();
}

TEST(CliFleet, RepeatWritesEachNewStationUntilInterrupted) {
    Fleet f;
    StationFixture& station = *f.stations[0];
    QProcess fleet;
    fleet.start(QStringLiteral(T17K_PATH_T17K),
                {"fleet", f.planPath, "--id-from", "0001", "--repeat", "--port", station.link()});
    ASSERT_TRUE(fleet.waitForStarted(30000));
    QString err;
    // Polls for at most 60 s and gathers standard error on the way, so conditions that look into
    // err see it grow. A timeout marks a failure but does not end the test.
    auto waitFor = [&](const std::function<bool()>& done, const char* what) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000) {
            fleet.waitForReadyRead(50);
            err += QString::fromUtf8(fleet.readAllStandardError());
        }
        EXPECT_TRUE(done()) << what << "\n" << err.toStdString();
    };
    // The station counts its write before the program has finished with it, so the program's own
    // call is waited for separately.
    waitFor([&] { return station->completedWrites() == 1; }, "the first station");
    waitFor([&] { return err.contains(QStringLiteral("снимите станцию")); }, "the call for the next station");
    EXPECT_GT(err.indexOf(QStringLiteral("снимите станцию")), err.indexOf(QStringLiteral(": записано")))
        << "the call for the next station comes after the station's end, never overwritten by it\n"
        << err.toStdString();

    // The same station stays: nothing is written again until it is changed
    // (a busy machine only makes this pause longer).
    QThread::msleep(2500);
    EXPECT_EQ(station->completedWrites(), 1);

    vstation::Faults unplugged;
    unplugged.silent = true;
    station->setFaults(unplugged);
    // The port has to notice that the old station is gone before another can count as new.
    waitFor([&] { return err.contains(QStringLiteral("ждет станцию")); }, "the port seeing the station gone");
    vstation::StationMemory next = vstation::defaultStationMemory();
    next.serialNumber = {0x17, 0x99, 0x01};
    // The new serial number is set while the station is still silent, so the program cannot meet
    // the old one again when answers resume.
    station->setMemory(next);
    station->setFaults({});
    waitFor([&] { return station->completedWrites() == 2; }, "the second station");
    // The second call shows that the second station is finished, so the interrupt below falls
    // between stations and the run can end with 0. An interrupt during a write gives 130, as the
    // next test shows.
    waitFor([&] { return err.count(QStringLiteral("снимите станцию")) == 2; }, "the second write's end");

    ::kill(static_cast<pid_t>(fleet.processId()), SIGINT);
    ASSERT_TRUE(fleet.waitForFinished(30000));
    EXPECT_EQ(fleet.exitCode(), 0) << err.toStdString();
    const QString out = QString::fromUtf8(fleet.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Записано и проверено: 2 из 2"))) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("Записано и проверено:")), 1) << "the summary once, at the end:\n"
                                                                     << out.toStdString();
    EXPECT_TRUE(lineWith(out, QStringLiteral("179901")).contains(QStringLiteral("0002")))
        << out.toStdString();
    // The second station has a serial number of its own, so it replaces the one that
    // heldAfterWrite set for station 0.
    EXPECT_EQ(station->memory(), [&] {
        auto m = heldAfterWrite(f.plan, QStringLiteral("0002"), 0);
        m.serialNumber = next.serialNumber;
        return m;
    }());
}

TEST(CliFleet, CtrlCDuringTheWriteStopsEveryPortAndSaysSo) {
    testApplication();
    ScopedConfigFolder config;
    QTemporaryDir dir;
    // Thirty channels and paced stations keep the writes running long enough for the signal to
    // reach both in the middle.
    const ProgrammerState plan = checkedPlan(30);
    const QString planPath = dir.filePath(QStringLiteral("plan.ini"));
    ASSERT_TRUE(
        savePlanFile(planPath, plan.table, plan.generalSettings, plan.BandCode, plan.ModuleType).ok());
    StationFixtureOptions paced;
    paced.paced = true;
    StationFixture first(paced), second(paced);
    QProcess fleet;
    fleet.start(QStringLiteral(T17K_PATH_T17K),
                {"fleet", planPath, "--port", first.link(), "--port", second.link()});
    QString err;
    QElapsedTimer clock;
    clock.start();
    // One phase line from each port: a signal after the first alone could find the other port not
    // yet writing.
    while (err.count(QStringLiteral(": Запись")) < 2 && clock.elapsed() < 60000) {
        fleet.waitForReadyRead(50);
        err += QString::fromUtf8(fleet.readAllStandardError());
    }
    ASSERT_EQ(err.count(QStringLiteral(": Запись")), 2) << err.toStdString();
    QThread::msleep(300);  // both writes well under way

    ::kill(static_cast<pid_t>(fleet.processId()), SIGINT);
    ASSERT_TRUE(fleet.waitForFinished(30000));
    // 128 + 2, the usual exit code for a program ended by SIGINT.
    EXPECT_EQ(fleet.exitCode(), 130);
    // The loop above stopped reading at the start of the writes, so the messages about the broken
    // ones are still to be fetched.
    err += QString::fromUtf8(fleet.readAllStandardError());
    EXPECT_EQ(err.count(QStringLiteral("может хранить часть нового плана")), 2) << err.toStdString();
    EXPECT_EQ(first->completedWrites() + second->completedWrites(), 0);
}

TEST(CliFleet, RefusesWhatItCannotDoBeforeTouchingAStation) {
    Fleet f;
    const QString link = f.stations[0]->link();
    // Serves twice: as a file standing where an export path needs a folder, and as content that
    // must be unchanged at the end.
    QFile notARecord(f.file("notes.csv"));
    ASSERT_TRUE(notARecord.open(QIODevice::WriteOnly));
    notARecord.write("just a note\n");
    notARecord.close();
    // Gives the same station a second name, so the path and port 3 lead to one device.
    f.stations[0].get()->mapToPort(3);

    struct Case {
        const char* name;
        QStringList args;
        const char* errContains;
    };
    const Case cases[] = {
        {"no port", {"fleet", f.planPath}, "usage"},
        {"one station twice",
         {"fleet", f.planPath, "--port", link, "--port", "3"},
         "одно и то же устройство"},
        {"identifier of letters", {"fleet", f.planPath, "--port", link, "--id-from", "12AB"}, "четыре цифры"},
        {"identifier too short", {"fleet", f.planPath, "--port", link, "--id-from", "1"}, "четыре цифры"},
        {"export into a folder that is a file",
         {"fleet", f.planPath, "--port", link, "--serials", f.file("notes.csv") + "/serials.csv"},
         "не сохранить"},
        {"export onto a folder", {"fleet", f.planPath, "--port", link, "--serials", f.dir.path()}, "не файл"},
        {"plan missing", {"fleet", f.file("none.ini"), "--port", link}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = t17k(c.args);
        EXPECT_EQ(run.code, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.errContains))) << run.err.toStdString();
    }
    // Looked at once after the loop, so it covers all the cases together.
    EXPECT_TRUE(f.at(0).received().empty()) << "no byte went to the station";
    QFile kept(f.file("notes.csv"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("just a note\n"));
}

TEST(CliFleet, AnExportThroughALinkKeepsTheLinkAndFillsTheSharedFile) {
    Fleet f(1);
    QTemporaryDir shared;
    const QString target = shared.filePath(QStringLiteral("workshop.csv"));
    // Created empty beforehand, so the link leads to an existing file in another folder.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    const QString link = f.file("serials.csv");
    ASSERT_TRUE(QFile::link(target, link));
    const CliRun run =
        t17k({"fleet", f.planPath, "--id-from", "0001", "--serials", link, "--port", f.stations[0]->link()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // An export that put a new file in place of the path would turn the link into a plain file and
    // leave the target empty; the two checks together exclude both.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(exportedIdentifiers(target), QStringList{"0001"});
}

TEST(CliFleet, ARunKilledDuringTheVerifyLeavesItsNumbersTaken) {
    // Paced, so the verify lasts long enough to be caught by watching the output; the third
    // station is left for the second run.
    Fleet f(3, true);
    QProcess fleet;
    fleet.start(QStringLiteral(T17K_PATH_T17K), {"fleet", f.planPath, "--id-from", "0001", "--port",
                                                 f.stations[0]->link(), "--port", f.stations[1]->link()});
    QString err;
    QElapsedTimer clock;
    clock.start();
    // One port reaching its verify is enough, as a write must already be behind it.
    while (!err.contains(QStringLiteral(": Проверка")) && clock.elapsed() < 60000) {
        fleet.waitForReadyRead(50);
        err += QString::fromUtf8(fleet.readAllStandardError());
    }
    ASSERT_TRUE(err.contains(QStringLiteral(": Проверка"))) << err.toStdString();
    ::kill(static_cast<pid_t>(fleet.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the run has no chance to settle its numbers on the way out;
    // what holds them must have been stored earlier.
    ASSERT_TRUE(fleet.waitForFinished(30000));

    const CliRun next = t17k({"fleet", f.planPath, "--id-from", "0001", "--port", f.stations[2]->link()});
    ASSERT_EQ(next.code, 0) << next.err.toStdString();
    // The second run also starts at 0001, so it arrives at 0003 only if both 0001 and 0002 are
    // still taken.
    EXPECT_EQ(f.savedMemory(2), heldAfterWrite(f.plan, QStringLiteral("0003"), 2))
        << "the numbers of the killed run stay taken\n"
        << next.out.toStdString();
}
