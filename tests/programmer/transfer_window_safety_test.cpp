// The promises of the transfer window, tried as a user would through the
// program's windows against the virtual station: a read that stops short
// leaves the plan on the screen, a write only sends the plan on the screen
// as checked, backup and verify show in the window, closing in the middle of
// an exchange asks first.

#include "programmer/transfer_plans.h"
#include "support/recording_dialogs.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "common/serial_link.h"
#include "programmer/windows/main_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace transfer_test;

namespace {

// A whole program with its windows, driven through menu items and buttons as a user would. Member
// order matters: the application exists before any widget, and windows, which is built on dialogs,
// is declared last and so destroyed first.
struct Program {
    QApplication& app = testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    RecordingDialogs dialogs;
    std::unique_ptr<ProgramWindows> windows;

    explicit Program(StationFixtureOptions options = {}) : station(options) {
        station.mapToPort(2);
        windows = std::make_unique<ProgramWindows>(dialogs);
        main().show();
    }
    TFormMain& main() { return windows->formMain; }
    TForm1& form() { return windows->form1; }
    // Menu items are found by object name. findChild gives null for an unknown name and callers
    // use the result directly, so names must match the form's.
    QAction* item(const char* name) { return main().findChild<QAction*>(QString::fromLatin1(name)); }
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // "Создать шаблон", count, "Ok".
    void makeTable(int count) {
        item("N2")->trigger();
        main().Edit1->setText(QString::number(count));
        click(main().BitBtn1);
    }
    void check() { item("N19")->trigger(); }
    // False when the exchange is still running after ms. Pending events are handled at the end, so
    // late updates reach the memo and the indicator before a test reads them.
    bool waitIdle(int ms = 60000) {
        const bool idle = QTest::qWaitFor([&] { return !form().busy(); }, ms);
        QCoreApplication::processEvents();
        return idle;
    }
    QString indicator() { return form().StaticText1->text(); }
    QString memo() { return form().Memo1->toPlainText(); }

    // What the user sees of the plan, and the state behind it.
    QStringList screen() {
        main().takeViewIntoState();  // the state behind the screen holds what the screen shows
        QStringList s;
        s << main().windowTitle() << main().Memo1->toPlainText();
        const QTableWidget* grid = main().StringGrid1;
        // The row count is an entry of its own, so a plan of another length shows early in the
        // comparison.
        s << QString::number(grid->rowCount());
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                s << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        // Name and state together, so a failure tells which box changed.
        for (const auto* box : main().findChildren<QCheckBox*>()) s << box->objectName() + QString::number(box->isChecked());
        for (const char* name : {"N3062", "N3063", "N3065", "N10", "N31011", "N12", "N9", "N13", "N14"})
            s << QString::number(item(name)->isChecked());
        const ProgrammerState& st = main().state();
        s << st.generalSettings;
        for (const ChannelRow& row : st.table.rows) s << QStringList(row.cells.begin(), row.cells.end());
        s << QStringLiteral("%1 %2 %3 %4 %5").arg(st.BandCode).arg(st.ModuleType).arg(st.profile.ifOffset)
                 .arg(st.profile.lowerLimit).arg(st.DataChecked);
        QString bytes;
        // The prepared image counts too: it could change while the table and the screen stay the
        // same.
        for (const std::uint8_t b : writeStream(st.image)) bytes += QString::number(b) + QLatin1Char(' ');
        for (const std::uint8_t b : st.image.SerialNumber) bytes += QString::number(b) + QLatin1Char(' ');
        s << bytes;
        return s;
    }
};

}  // namespace

TEST(TransferWindowSafety, ReadThatStopsShortLeavesThePlanOnTheScreen) {
    // Four channels against the 99 on the screen, so a partly applied read would show. The stream
    // is 28 + 18 * 4 = 100 bytes.
    const auto station4 = vstation::readStream(stationOf(4, kProfile400to486, 2));
    struct Case {
        const char* name;
        int bytes;  // of the station's stream; -1: silent
        const char* memo;
    };
    // A silent station gives no channel count, so the memo can name just the least length, 28.
    // After 14 bytes the total of 100 is known. The last case stops 7 bytes into the third record:
    // 28 + 36 + 7 = 71.
    const Case cases[] = {
        {"silent station", -1, "Чтение прервано: принято 0 байт из не менее 28, план не изменен."},
        {"inside the general block", 14, "Чтение прервано: принято 14 байт из 100, план не изменен."},
        {"inside the records", 28 + 18 * 2 + 7, "Чтение прервано: принято 71 байт из 100, план не изменен."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        ASSERT_TRUE(p.station.ok());
        p.makeTable(99);
        p.check();
        ASSERT_TRUE(p.main().state().DataChecked);
        // It also clears the mark of the check, which is why the write at the end is refused.
        p.main().StringGrid1->item(4, 1)->setText(QStringLiteral("150000"));  // an edit not saved anywhere
        p.main().Memo1->appendPlainText(QStringLiteral("Громкость=3"));
        const QStringList before = p.screen();
        // Drops the message the check left, so the list can be tested for emptiness after the
        // read.
        p.dialogs.clear();
        if (c.bytes < 0) {
            vstation::Faults silent;
            silent.silent = true;
            p.station->setFaults(silent);
        } else {
            // The station's stream ends after its first c.bytes bytes.
            p.station->setReadStreamOverride(std::vector<std::uint8_t>(station4.begin(), station4.begin() + c.bytes));
        }
        p.item("N17")->trigger();
        p.click(p.form().BitBtn3);
        ASSERT_TRUE(p.waitIdle());
        EXPECT_EQ(p.indicator(), QStringLiteral("AK"));
        EXPECT_TRUE(p.memo().contains(QString::fromUtf8(c.memo))) << p.memo().toStdString();
        const QStringList after = p.screen();
        EXPECT_EQ(after.size(), before.size());
        // Compared one by one so that a failure names the entry; the smaller size keeps the index
        // in range when the lists differ in length.
        for (qsizetype i = 0; i < std::min(after.size(), before.size()); ++i)
            EXPECT_EQ(after[i].toStdString(), before[i].toStdString()) << "item " << i;
        EXPECT_TRUE(p.dialogs.messages.isEmpty()) << p.dialogs.lastMessage().toStdString();
        // The write after it sends the plan on the screen, once checked, not a mix.
        p.click(p.form().BitBtn2);
        EXPECT_EQ(p.dialogs.lastMessage(), QStringLiteral("Введенные данные не будут переданы, так как они не проверены."));
    }
}

// A write must send what was checked. Each case starts from a fresh program with a checked plan,
// makes one change through the window and expects the mark cleared and the write refused.
TEST(TransferWindowSafety, EveryChangeAfterACheckClearsIt) {
    struct Case {
        const char* name;
        std::function<void(Program&)> change;
    };
    const Case cases[] = {
        {"a cell edited", [](Program& p) { p.main().StringGrid1->item(1, 1)->setText(QStringLiteral("150000")); }},
        {"a box ticked", [](Program& p) {
             auto* box = p.main().findChild<QCheckBox*>(QStringLiteral("CheckBox12_2"));
             // ASSERT returns from this lambda alone; the test goes on after the call.
             ASSERT_NE(box, nullptr);
             box->click();
         }},
        {"the settings text typed into", [](Program& p) {
             p.main().Memo1->setFocus();
             QTest::keyClicks(p.main().Memo1, QStringLiteral("5"));
         }},
        {"the station type", [](Program& p) { p.item("N3065")->trigger(); }},
        {"the module", [](Program& p) { p.item("N9")->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        ASSERT_TRUE(p.station.ok());
        p.makeTable(3);
        p.check();
        ASSERT_TRUE(p.main().state().DataChecked) << p.dialogs.lastMessage().toStdString();
        c.change(p);
        EXPECT_FALSE(p.main().state().DataChecked);
        p.item("N17")->trigger();
        p.dialogs.clear();
        p.click(p.form().BitBtn2);
        EXPECT_EQ(p.dialogs.lastMessage(), QStringLiteral("Введенные данные не будут переданы, так как они не проверены."));
        EXPECT_FALSE(p.form().busy());
        // No byte went out, not even the read command of a backup.
        EXPECT_TRUE(p.station->received().empty());
    }
}

// Two writes of the same checked plan: the first is verified, the second meets a station that
// changes a byte.
TEST(TransferWindowSafety, WriteShowsBackupWriteAndVerifyAndFindsADifference) {
    Program p;
    ASSERT_TRUE(p.station.ok());
    p.makeTable(12);
    p.check();
    ASSERT_TRUE(p.main().state().DataChecked);
    p.item("N17")->trigger();
    EXPECT_TRUE(p.form().CheckBox1->isChecked());
    EXPECT_TRUE(p.form().CheckBox2->isChecked());
    EXPECT_EQ(p.form().Label1->text(), QStringLiteral("Сохранять копию станции перед записью"));
    EXPECT_EQ(p.form().Label2->text(), QStringLiteral("Проверять запись чтением"));
    // The text lies in a separate label, so the box needs an accessible name of its own for screen
    // readers.
    EXPECT_EQ(p.form().CheckBox1->accessibleName(), p.form().Label1->text());
    p.click(p.form().BitBtn2);
    ASSERT_TRUE(p.waitIdle());
    const QStringList lines = p.memo().split(QLatin1Char('\n'));
    // Three phase lines, the backup's path and the verdict. The test must stop on another count,
    // as the lines are read by index.
    ASSERT_EQ(lines.size(), 5) << p.memo().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Копия станции..."));
    EXPECT_EQ(lines[1], QStringLiteral("Запись..."));
    EXPECT_EQ(lines[2], QStringLiteral("Проверка..."));
    ASSERT_TRUE(lines[3].startsWith(QStringLiteral("Копия станции: ")));
    // The prefix "Копия станции: " is 15 characters long, so the rest is the path.
    const QString backup = lines[3].mid(15);
    EXPECT_EQ(QFileInfo(backup).dir().path(), dataFilePath(QStringLiteral("backups")));
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(lines[4], QStringLiteral("Проверено: записанное совпадает со станцией"));
    EXPECT_EQ(p.indicator(), QStringLiteral("- -"));
    EXPECT_TRUE(p.dialogs.messages.size() == 1) << p.dialogs.lastMessage().toStdString();  // the check's own

    // The station keeps a byte of channel 5 changed: the window says which.
    vstation::Faults corrupt;
    // Channel 5's record starts at 26 + 18 * 4 = 98. Its number 5 comes back as 4, the lowest bit
    // changed.
    corrupt.corrupt = 26 + 18 * 4 + record::ChannelNumber;
    p.station->setFaults(corrupt);
    p.dialogs.clear();
    // No new check is needed: the first write left the plan checked.
    p.click(p.form().BitBtn2);
    ASSERT_TRUE(p.waitIdle());
    EXPECT_EQ(p.dialogs.lastMessage(),
              QStringLiteral("Запись не подтверждена: Канал 5, № кан.: записано 5, в станции 4. Повторите запись."));
    EXPECT_TRUE(p.memo().contains(QStringLiteral("Записанное не совпадает со станцией:\nКанал 5, № кан.: записано 5, в станции 4")))
        << p.memo().toStdString();
}

TEST(TransferWindowSafety, TheWritesBoxesAreKeptInTheOptionsFile) {
    testApplication();
    ScopedConfigFolder config;
    // An unrelated option, written first to show that saving the boxes keeps what else the file
    // holds.
    writeOption(QStringLiteral("All"), QStringLiteral("Port"), QStringLiteral("1"));
    {
        // The inner scope ends these windows before the file is read and a second set is made.
        RecordingDialogs dialogs;
        ProgramWindows windows(dialogs);
        EXPECT_TRUE(windows.form1.CheckBox1->isChecked());
        EXPECT_TRUE(windows.form1.CheckBox2->isChecked());
        QTest::mouseClick(windows.form1.Label2, Qt::LeftButton);  // a click on the text ticks the box
        // Two clicks bring the box back to ticked, so its stored value must be 1.
        windows.form1.CheckBox1->click();
        windows.form1.CheckBox1->click();
    }
    const auto options = loadIniFile(configFilePath(QString::fromLatin1(kOptionsFileName)));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->readString(QStringLiteral("All"), QStringLiteral("VerifyAfterWrite"), {}), QStringLiteral("0"));
    EXPECT_EQ(options->readString(QStringLiteral("All"), QStringLiteral("BackupBeforeWrite"), {}), QStringLiteral("1"));
    EXPECT_EQ(options->readInteger(QStringLiteral("All"), QStringLiteral("Port"), 0), 1);  // the rest stays
    RecordingDialogs dialogs;
    ProgramWindows windows(dialogs);
    // New windows take both values from the file: the first box on, the second off although it
    // starts ticked without a stored value.
    EXPECT_TRUE(windows.form1.CheckBox1->isChecked());
    EXPECT_FALSE(windows.form1.CheckBox2->isChecked());
}

TEST(TransferWindowSafety, ItsCloseButtonIsExit) {
    Program p;
    p.makeTable(3);
    p.item("N17")->trigger();
    ASSERT_TRUE(p.form().isVisible());
    // Opening the transfer window minimised the main one; closing it must undo that.
    ASSERT_TRUE(p.main().isMinimized());
    p.form().close();  // the window manager's close button, Alt+F4
    EXPECT_FALSE(p.form().isVisible());
    EXPECT_FALSE(p.main().isMinimized());
    // isVisibleTo asks whether the widget is hidden within the main window, whatever the state of
    // that window itself.
    EXPECT_TRUE(p.main().Panel1->isVisibleTo(&p.main()));
    EXPECT_TRUE(p.main().Memo1->isVisibleTo(&p.main()));
    EXPECT_TRUE(p.main().StringGrid1->isVisibleTo(&p.main()));
}

// One write is used for both answers, so it must still be running when the second question comes;
// the paced station makes it last long enough.
TEST(TransferWindowSafety, ClosingTheProgramInAnExchangeAsksAndEndsIt) {
    StationFixtureOptions paced;
    paced.paced = true;  // a 99-channel write takes about 30 s
    Program p(paced);
    ASSERT_TRUE(p.station.ok());
    p.makeTable(99);
    p.check();
    ASSERT_TRUE(p.main().state().DataChecked);
    p.item("N17")->trigger();
    p.form().CheckBox1->setChecked(false);  // straight into the write
    p.dialogs.clear();
    p.click(p.form().BitBtn2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.station->received().size() > 5; }, 60000))
        << "the write never got under way";
    ASSERT_TRUE(p.form().busy());

    // "Нет": the exchange goes on.
    p.dialogs.yesNoAnswers = {false};
    p.main().close();
    EXPECT_EQ(p.dialogs.messages, QStringList{"Идет обмен со станцией. Прервать и выйти?"});
    EXPECT_TRUE(p.form().busy());
    EXPECT_TRUE(p.main().isVisible());

    // "Да": stopped inside the write, the port closed, the event loop ended.
    p.dialogs.clear();
    p.dialogs.yesNoAnswers = {true};
    // The close is queued to run inside exec(); a quit before the loop starts would be lost and
    // exec() would not return.
    QTimer::singleShot(0, &p.main(), [&] { p.main().close(); });
    QTimer guard;
    // Ends a hung loop after 60 s with 99, so a failure shows in the status instead of blocking
    // the run.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(60000);
    const int status = p.app.exec();
    guard.stop();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p.dialogs.messages, QStringList{"Идет обмен со станцией. Прервать и выйти?"});
    EXPECT_FALSE(p.form().busy());
    const auto received = p.station->received().size();
    // A full write is 26 + 18 * 99 = 1808 bytes.
    EXPECT_LT(received, 26u + 18 * 99) << "the write did not run to its end";
    EXPECT_EQ(p.station->completedWrites(), 0);
    QThread::msleep(100);  // nothing more comes in
    EXPECT_EQ(p.station->received().size(), received);
    // Opening the same port again shows that the program released it.
    auto probe = makeSerialLink();
    EXPECT_TRUE(probe->open(p.station.link(), SerialSettings{})) << probe->error().toStdString();
}

TEST(TransferWindowSafety, TheBoxesAndTheMemoFitBelowTheDesign) {
    Program p;
    TForm1& f = p.form();
    for (QLabel* label : {f.Label1, f.Label2}) {
        SCOPED_TRACE(label->text().toStdString());
        // heightForWidth gives the height the wrapped text needs at the label's width; if that
        // exceeded the label's height, the text would be cut off.
        EXPECT_LE(label->heightForWidth(label->width()), label->height());  // the whole text shows
        EXPECT_GE(label->y(), 194);  // the design above stays as it was
        EXPECT_LE(label->geometry().right(), f.width());
    }
    EXPECT_TRUE(f.Memo1->isReadOnly());
    EXPECT_LE(f.Memo1->geometry().bottom(), f.height());
    EXPECT_GT(f.Memo1->y(), f.Label2->geometry().bottom());
    // The picture is made on request, when the variable names a file; the sample text fills the
    // memo as after a verified write.
    if (const QByteArray shot = qgetenv("T17K_SCREENSHOT"); !shot.isEmpty()) {
        f.show();
        f.Memo1->setPlainText(QStringLiteral("Копия станции...\nЗапись...\nПроверка...\nКопия станции: /home/user/.local/share/sorvel-t17k/backups/170001 2026-12-24 05-01-09.ini\nПроверено: записанное совпадает со станцией"));
        // Gives the window time to paint before it is grabbed.
        QTest::qWait(50);
        f.grab().save(QString::fromLocal8Bit(shot));
    }
}
