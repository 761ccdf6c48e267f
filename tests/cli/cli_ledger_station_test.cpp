// t17k station SERIAL: a station's programming and calibration records from
// the ledger, newest first, as a table and as JSON; --plan [N] prints the plan
// of a programming record as the plan file it was (Windows-1251, CR LF).

#include "support/t17k_run.h"

#include "common/cp1251.h"
#include "ledger/ledger_sync.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace ledger;

namespace {

const QString kSerial = QStringLiteral("170042");

ProgrammingRecord programming(const QString& at, const QString& action, const QString& plan) {
    ProgrammingRecord r =
        newProgrammingRecord(QStringLiteral("t17k write"), action, QStringLiteral("COM2"), kSerial);
    r.recordedAt = at;
    r.planName = QStringLiteral("depot.ini");
    r.planText = plan;
    return r;
}

CalibrationRecord calibration(const QString& at) {
    CalibrationRecord r;
    r.key = newRecordKey();
    r.recordedAt = at;
    r.bench = QStringLiteral("bench-2");
    r.action = QStringLiteral("Запись");
    r.model = QStringLiteral("TM17");
    r.serialNumber = kSerial;
    for (int p = 1; p <= 34; ++p) r.values.push_back({p, QStringLiteral("V%1").arg(p), p});
    return r;
}

const QString kOlderPlan = QStringLiteral("[Channels]\r\nName1=Депо\r\n");
const QString kNewerPlan = QStringLiteral("[Channels]\r\nName1=Станция «Север»\r\n");

void storeStation() {
    LedgerSync sync(readLedgerSettings());
    ProgrammingRecord backup =
        programming(QStringLiteral("2026-03-01T10:00:00.000Z"), kActionBackup, kOlderPlan);
    backup.planName.clear();
    ProgrammingRecord broken =
        programming(QStringLiteral("2026-03-01T10:01:00.000Z"), kActionWrite, kNewerPlan);
    broken.outcome = kOutcomeBrokenOff;
    broken.outcomeDetail = QStringLiteral("after 512 bytes");
    ASSERT_TRUE(sync.store(backup));
    ASSERT_TRUE(sync.store(broken));
    ASSERT_TRUE(sync.store(calibration(QStringLiteral("2026-03-02T08:00:00.000Z"))));
    ASSERT_TRUE(sync.store(programming(QStringLiteral("2026-02-01T08:00:00.000Z"), kActionRead, QString())));
}

QByteArray rawOut(const QStringList& args, int* status) {
    QProcess p;
    p.start(QStringLiteral(T17K_PATH_T17K), args);
    p.waitForFinished(60000);
    *status = p.exitCode();
    return p.readAllStandardOutput();
}

}  // namespace

TEST(CliLedgerStation, EverythingAboutAStationNewestFirst) {
    ScopedConfigFolder config;
    storeStation();
    const CliRun table = t17k({QStringLiteral("station"), kSerial});
    ASSERT_EQ(table.code, 0) << table.err.toStdString();
    const QStringList lines = table.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2026-03-02T08:00:00.000Z"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("настройка")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("broken off: after 512 bytes"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("backup")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("2026-02-01")));

    const CliRun json = t17k({QStringLiteral("station"), kSerial, QStringLiteral("--json")});
    ASSERT_EQ(json.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].toObject().value(QStringLiteral("Итог")).toString(),
              QStringLiteral("broken off: after 512 bytes"));

    const CliRun none = t17k({QStringLiteral("station"), QStringLiteral("ABCDEF")});
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.err.contains(QStringLiteral("Записей о станции ABCDEF нет")));
}

TEST(CliLedgerStation, PlanOfARecordAsThePlanFileItWas) {
    ScopedConfigFolder config;
    storeStation();
    struct Case {
        QStringList args;
        int status;
        QString plan;  // empty: no plan printed
    };
    const Case cases[] = {
        {{QStringLiteral("--plan")}, 0, kNewerPlan},
        {{QStringLiteral("--plan"), QStringLiteral("1")}, 0, kNewerPlan},
        {{QStringLiteral("--plan"), QStringLiteral("2")}, 0, kOlderPlan},
        {{QStringLiteral("--plan"), QStringLiteral("3")}, 1, {}},  // the read holds no plan
        {{QStringLiteral("--plan"), QStringLiteral("x")}, 2, {}},
        {{QStringLiteral("2")}, 2, {}},
    };
    for (const Case& c : cases) {
        int status = -1;
        const QByteArray out = rawOut(QStringList{QStringLiteral("station"), kSerial} + c.args, &status);
        EXPECT_EQ(status, c.status) << c.args.join(' ').toStdString();
        EXPECT_EQ(out, c.plan.isEmpty() ? QByteArray() : *encodeCp1251(c.plan))
            << c.args.join(' ').toStdString();
    }
}
