// "Станция → Журнал станции" against the virtual station: a write from the
// transfer window leaves its backup, write and verify in the workshop
// ledger; the journal lists them newest first for the station just written;
// the plan of the backup opens in the editor as one undoable step, modified
// and not checked. A station whose memory fails the read checks is still
// written, its raw bytes kept.

#include "programmer/transfer_plans.h"
#include "support/recording_dialogs.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/config_folder.h"
#include "programmer/plan/plan_file.h"
#include "programmer/windows/main_windows.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

struct JournalBench {
    QApplication& app = testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    RecordingDialogs dialogs;
    std::unique_ptr<ProgramWindows> windows;

    JournalBench() {
        station.mapToPort(2);
        windows = std::make_unique<ProgramWindows>(dialogs);
        main().show();
    }
    TFormMain& main() { return windows->formMain; }
    TForm1& form() { return windows->form1; }
    StationJournalWindow& journal() { return windows->journal; }
    QAction* item(const char* name) { return main().findChild<QAction*>(QString::fromLatin1(name)); }
    // A checked plan of `count` channels written from the transfer window.
    bool write(int count) {
        item("N2")->trigger();
        main().Edit1->setText(QString::number(count));
        QTest::mouseClick(main().BitBtn1, Qt::LeftButton);
        item("N19")->trigger();
        if (!main().state().DataChecked) return false;
        item("N17")->trigger();
        QTest::mouseClick(form().BitBtn2, Qt::LeftButton);
        QElapsedTimer t;
        t.start();
        while (form().busy() && t.elapsed() < 60000) QTest::qWait(5);
        QCoreApplication::processEvents();
        return !form().busy();
    }
    // "Журнал станции" from the menu, its list once the ledger answered.
    bool openJournal() {
        QSignalSpy listed(&journal(), &StationJournalWindow::listed);
        item("NJournal")->trigger();
        return listed.count() > 0 || listed.wait(20000);
    }
    QString cell(int row, int column) {
        const QTableWidgetItem* it = journal().RecordList->item(row, column);
        return it ? it->text() : QString();
    }
    QStringList column(int c) {
        QStringList texts;
        for (int row = 0; row < journal().RecordList->rowCount(); ++row) texts << cell(row, c);
        return texts;
    }
    QString shownPlanText() {
        main().takeViewIntoState();
        const ProgrammerState& s = main().state();
        return planDocument(s.table, s.generalSettings, s.BandCode, s.ModuleType).toText();
    }
};

constexpr int kActionColumn = 2;
constexpr int kOutcomeColumn = 3;

}  // namespace

TEST(StationJournal, AWriteIsListedAndTheBackupsPlanOpensAsOneUndoableStep) {
    JournalBench b;
    ASSERT_TRUE(b.station.ok());
    ASSERT_TRUE(b.write(7)) << b.form().Memo1->toPlainText().toStdString();
    const QString written = b.shownPlanText();
    ASSERT_TRUE(b.openJournal());
    EXPECT_EQ(b.journal().SerialEdit->text().size(), 6) << "the station just written";
    ASSERT_EQ(b.column(kActionColumn).mid(0, 3), (QStringList{"проверка", "запись", "копия станции"}));
    EXPECT_EQ(b.cell(0, kOutcomeColumn), QStringLiteral("verify passed"));
    EXPECT_TRUE(b.journal().Caption->text().contains(QStringLiteral("записей 3")))
        << b.journal().Caption->text().toStdString();

    // The plan the station held before the write, into the editor.
    b.journal().RecordList->setCurrentCell(2, 0);
    ASSERT_TRUE(b.journal().OpenPlanButton->isEnabled());
    QTest::mouseClick(b.journal().OpenPlanButton, Qt::LeftButton);
    const QString before = b.shownPlanText();
    EXPECT_NE(before, written);
    EXPECT_TRUE(b.main().windowTitle().endsWith(QLatin1Char('*'))) << b.main().windowTitle().toStdString();
    EXPECT_FALSE(b.main().state().DataChecked);
    // The write's own record holds the channels written, to the character
    // (the settings text keeps the serial number line the station's plan
    // brought, as after opening two plan files one after the other).
    b.journal().RecordList->setCurrentCell(1, 0);
    QTest::mouseClick(b.journal().OpenPlanButton, Qt::LeftButton);
    const auto channels = [](const QString& plan) {
        return plan.mid(plan.indexOf(QStringLiteral("\r\n[1]")));
    };
    EXPECT_EQ(channels(b.shownPlanText()), channels(written));

    // Each opening is one step back.
    b.main().findChild<QAction*>(QStringLiteral("UndoItem"))->trigger();
    EXPECT_EQ(b.shownPlanText(), before);
    b.main().findChild<QAction*>(QStringLiteral("UndoItem"))->trigger();
    EXPECT_EQ(b.shownPlanText(), written);
    b.main().findChild<QAction*>(QStringLiteral("RedoItem"))->trigger();
    EXPECT_EQ(b.shownPlanText(), before);
}

TEST(StationJournal, AStationWhoseMemoryFailsTheChecksIsWrittenAndItsBytesKept) {
    JournalBench b;
    ASSERT_TRUE(b.station.ok());
    b.station->setFaults({.badImage = vstation::kDefaultBadImageCount});
    ASSERT_TRUE(b.write(5));
    const QString memo = b.form().Memo1->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("План станции не удалось разобрать"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Запись..."))) << memo.toStdString();
    const QStringList hex =
        QDir(dataFilePath(QStringLiteral("backups"))).entryList({QStringLiteral("*.hex")}, QDir::Files);
    ASSERT_EQ(hex.size(), 1);
    EXPECT_EQ(b.station->memory().channelCount(), 5) << "the plan went in";

    ASSERT_TRUE(b.openJournal());
    const QStringList actions = b.column(kActionColumn);
    const qsizetype backup = actions.indexOf(QStringLiteral("копия станции"));
    ASSERT_GE(backup, 0) << actions.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(b.cell(static_cast<int>(backup), kOutcomeColumn).contains(QStringLiteral("raw bytes kept")));
    EXPECT_TRUE(actions.contains(QStringLiteral("запись")));
    b.journal().RecordList->setCurrentCell(static_cast<int>(backup), 0);
    EXPECT_FALSE(b.journal().OpenPlanButton->isEnabled()) << "raw bytes are no plan";
}
