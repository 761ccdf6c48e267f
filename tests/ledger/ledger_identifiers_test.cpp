// Fleet identifiers from the ledger: programs taking numbers at once, on one
// SQLite file and against one PostgreSQL server, never get the same one; a
// number given back is the next one handed out; a ledger that cannot be
// reached hands out none.

#include "ledger/fleet_identifiers.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "support/postgres_server.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <cstdio>
#include <memory>

using namespace ledger;

namespace {

// Shared by the taker and the tests that count its output: four programs must print 4 * 12 = 48
// numbers.
constexpr int kEach = 12;

// This program again, taking kEach identifiers from 1 and printing them.
QProcess* startTaker(QObject* owner, const QString& optionsText) {
    auto* p = new QProcess(owner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty variable would look like an unset one and make TakerProcess skip itself, so "-"
    // stands for empty options and is turned back there.
    env.insert(QStringLiteral("T17K_IDENTIFIER_TAKER"),
               optionsText.isEmpty() ? QStringLiteral("-") : optionsText);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=*.TakerProcess")});
    return p;
}

LedgerSettings settingsFrom(const QString& optionsText) {
    return readLedgerSettings(IniDocument::fromText(optionsText));
}

// Every identifier the programs printed; false when one failed.
bool takeAtOnce(const QString& optionsText, int programs, QList<int>& taken) {
    testApplication();
    QObject owner;
    std::vector<QProcess*> takers;
    // All programs are started before the first is waited for; otherwise they would take their
    // numbers one after another and never compete.
    for (int i = 0; i < programs; ++i) takers.push_back(startTaker(&owner, optionsText));
    bool ok = true;
    for (QProcess* p : takers) {
        // ok comes last so that a failure does not cut the waiting short: the remaining programs
        // are still waited for and their output read. The exit code means something only once the
        // program has finished.
        ok = p->waitForFinished(120000) && p->exitCode() == 0 && ok;
        // The prefix is 11 characters long, so "identifier 7" gives 7; the test framework's own
        // lines are passed over.
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("identifier ")) taken << line.mid(11).toInt();
    }
    return ok;
}

}  // namespace

TEST(LedgerIdentifiers, TakerProcess) {
    const QString options = qEnvironmentVariable("T17K_IDENTIFIER_TAKER");
    if (options.isEmpty()) GTEST_SKIP() << "the second program of the other tests";
    FleetIdentifiers identifiers(settingsFrom(options == QLatin1String("-") ? QString() : options));
    for (int i = 0; i < kEach; ++i) {
        const auto id = identifiers.reserve(1, 9999);
        // Leaves at the first refusal, and the failed test is what the parent sees as a non-zero
        // exit code.
        ASSERT_TRUE(id) << id.error().toStdString();
        std::printf("identifier %d\n", *id);
        std::fflush(stdout);
    }
}

TEST(LedgerIdentifiers, ProgramsOnOneFileNeverShareANumber) {
    ScopedConfigFolder config;
    QList<int> taken;
    ASSERT_TRUE(takeAtOnce(QString(), 4, taken));
    ASSERT_EQ(taken.size(), 4 * kEach);
    // A set drops duplicates, so it is as large as the list only when no number was handed out
    // twice.
    const QSet<int> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), taken.size());
    EXPECT_TRUE(distinct.contains(1) && distinct.contains(4 * kEach)) << "no gaps: 1.." << 4 * kEach;
}

TEST(LedgerIdentifiers, BenchesOnOneServerNeverShareANumber) {
    ScopedConfigFolder config;
    PostgresServer server;
    if (!server.ok()) GTEST_SKIP() << server.whyNot().toStdString();
    QList<int> taken;
    // The server's settings travel to the takers as ini text in the environment. Here only 2 * 12
    // = 24 different numbers are asked for, not that they have no gaps.
    ASSERT_TRUE(takeAtOnce(server.optionsSection(), 2, taken));
    ASSERT_EQ(taken.size(), 2 * kEach);
    EXPECT_EQ(QSet<int>(taken.begin(), taken.end()).size(), taken.size());
}

TEST(LedgerIdentifiers, ANumberGivenBackIsTheNextHandedOut) {
    ScopedConfigFolder config;
    // Empty options name no server, so the numbers come from the local file.
    FleetIdentifiers identifiers(settingsFrom(QString()));
    EXPECT_EQ(*identifiers.reserve(170, 9999), 170);
    EXPECT_EQ(*identifiers.reserve(170, 9999), 171);
    EXPECT_EQ(*identifiers.reserve(170, 9999), 172);
    ASSERT_TRUE(identifiers.giveBack(171));
    EXPECT_EQ(*identifiers.reserve(170, 9999), 171) << "no byte reached its station";
    EXPECT_EQ(*identifiers.reserve(170, 9999), 173);
    // The search starts at the lower bound asked for, not after the last number given: 170 to 173
    // are held, yet 1 is free.
    EXPECT_EQ(*identifiers.reserve(1, 9999), 1);
    // Both numbers of this range are held by now, 172 from the third call and 173 from the fifth,
    // so there is nothing left to give, and the error must name the upper bound.
    const auto full = identifiers.reserve(172, 173);
    ASSERT_FALSE(full);
    EXPECT_TRUE(full.error().contains(QStringLiteral("свободных идентификаторов до 173 нет")))
        << full.error().toStdString();
}

TEST(LedgerIdentifiers, ALedgerThatCannotBeReachedHandsOutNone) {
    ScopedConfigFolder config;
    // libpq takes a host that begins with a slash for a socket folder. This one does not exist
    // under the test's own folder, so connecting fails without any network.
    FleetIdentifiers identifiers(settingsFrom(QStringLiteral("[History]\r\nDriver=QPSQL\r\nHost=") +
                                              config.root() +
                                              QStringLiteral("/no-server\r\nDatabase=w\r\nUser=t\r\n")));
    const auto id = identifiers.reserve(1, 9999);
    ASSERT_FALSE(id);
    EXPECT_TRUE(id.error().contains(QStringLiteral("нет связи с сервером"))) << id.error().toStdString();
}
