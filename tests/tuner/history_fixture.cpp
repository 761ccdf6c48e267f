#include "history_fixture.h"

#include "tuner/history/calibration_history.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace tuner_test {

tuner::CalibrationRecord sampleHistoryRecord(const QString& serial, int seed, const QString& action) {
    tuner::ParameterBlock values;
    for (int p = 1; p <= tuner::kParameterCount; ++p) values[p] = static_cast<std::uint8_t>(seed * 3 + p);
    return tuner::newCalibrationRecord(action, QStringLiteral("TM17"), serial, QStringLiteral("19.06.2004"),
                                       values);
}

QProcess* startHistoryWriter(QObject* parent, const QString& serial, int count) {
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("T17K_HISTORY_WRITER"), serial);
    env.insert(QStringLiteral("T17K_HISTORY_COUNT"), QString::number(count));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=*.HistoryWriterProcess")});
    return p;
}

bool runHistoryWriterIfAsked() {
    const QString serial = qEnvironmentVariable("T17K_HISTORY_WRITER");
    if (serial.isEmpty()) return false;
    const int count = qEnvironmentVariableIntValue("T17K_HISTORY_COUNT");
    tuner::CalibrationHistory history(tuner::readHistorySettings());
    QString notice;
    history.setNoticeHandler([&](const QString& n) { notice = n; });
    for (int i = 0; count < 0 || i < count; ++i) {
        EXPECT_TRUE(history.add(sampleHistoryRecord(serial, i))) << i;
        EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
        if (::testing::Test::HasFailure()) break;
    }
    return true;
}

int halfRecords(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM calibration_record r WHERE (SELECT COUNT(*) FROM "
                               "calibration_value v WHERE v.record_id = r.id) <> 34")) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

int halfRecordsInFile(const QString& path) {
    int half = -1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("half-records"));
        db.setDatabaseName(path);
        if (db.open()) half = halfRecords(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("half-records"));
    return half;
}

}  // namespace tuner_test
