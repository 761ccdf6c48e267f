// The report controls of the tuning window: open, take a typed series, write
// the series into the report (an .xlsx made by LibreOffice for the test).

#include "tuning_window_fixture.h"

#include "common/ini_document.h"
#include "report_fixture.h"
#include "tuner/report/report_workbook.h"
#include "tuner/windows/string_grid.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace tuner;
using namespace tuner_test;

namespace {
// Builds the typed form of a whole parameter set: 34 values of three digits, zero-padded and
// without separators, 102 characters in all. Position p holds (first + p * step) % 256 and
// counting starts at 1, so series(5, 3) begins "008011" and ends with "107".
QString series(int first, int step) {
    QString text;
    for (int p = 1; p <= 34; ++p)
        text += QStringLiteral("%1").arg((first + p * step) % 256, 3, 10, QLatin1Char('0'));
    return text;
}
}  // namespace

// The two rejected texts run before the accepted one, so the checks after the loop see the values
// left by the last case.
TEST(TuningWindowReport, TypedSeriesReplacesTheValues) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    const struct {
        // The second text is one digit short of the full 102. The third has the right length, but
        // its first value, 300, does not fit in a byte.
        QString text;
        const char* message;  // nullptr: taken
    } cases[] = {
        {QStringLiteral("Файл открыт"), "Вы ввели не все цифры"},
        {series(0, 1).left(101), "Вы ввели не все цифры"},
        {QStringLiteral("300") + series(0, 1).mid(3), nullptr},
    };
    for (const auto& c : cases) {
        // Messages pile up in the bench, so each case starts with an empty list and must account
        // for its own.
        bench.dialogs.clear();
        w.Edit20->setText(c.text);
        w.BitBtn23->click();
        settle(w);
        EXPECT_EQ(bench.dialogs.messages,
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
            << c.text.toStdString();
    }
    // 300 is not refused but wraps: 300 - 256 = 44. Position 1 of the series lands in the first
    // level cell.
    EXPECT_EQ(w.StringGrid1->cell(1, 1), QStringLiteral("44"));
    EXPECT_EQ(w.Edit19->text(), QStringLiteral("18"));  // position 18
    // The block is indexed by series position, so index 34 holds the last value, which series(0,
    // 1) sets to 34.
    EXPECT_EQ(w.parameterBlock()[34], 34);
    EXPECT_TRUE(bench.station->received().empty()) << "nothing goes to the station";
}

TEST(TuningWindowReport, OpenAndWriteTheSeries) {
    if (report_test::officeProgram().isEmpty()) GTEST_SKIP() << report_test::kNoOfficeHint;
    // Declared before the bench, so it is destroyed after it: the folder with the report is still
    // there while the window closes.
    QTemporaryDir folder;
    const QString report = report_test::makeReport(folder.path(), QStringLiteral("xlsx"), true);
    ASSERT_FALSE(report.isEmpty());

    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    // Cancelled: nothing changes.
    w.Edit20->setText(QStringLiteral("abc"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    settle(w);
    EXPECT_EQ(w.Edit20->text(), QStringLiteral("abc"));
    EXPECT_FALSE(w.BitBtn24->isEnabled());
    // An assertion, because the next lines index the first request.
    ASSERT_EQ(bench.dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(bench.dialogs.fileRequests[0].folder, QDir::homePath());
    EXPECT_TRUE(bench.dialogs.fileRequests[0].filter.contains(QStringLiteral("*.xls")));
    EXPECT_TRUE(bench.dialogs.fileRequests[0].filter.contains(QStringLiteral("*.xlsx")));

    // Queues the answer for the next file request; the click above had none queued and therefore
    // counted as cancelled.
    bench.dialogs.fileAnswers.push_back(report);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    settle(w);
    // The series field doubles as the status display, so opening a report overwrites the "abc"
    // typed before.
    EXPECT_EQ(w.Edit20->text(), QStringLiteral("Файл открыт"));
    EXPECT_TRUE(w.BitBtn24->isEnabled());

    // "Обновить" straight after opening takes the 11 letters of "Файл открыт".
    const ParameterBlock before = w.parameterBlock();
    // Both the block and a visible field are remembered, so a refused series can be shown to
    // change neither the data nor the screen.
    const QString shownBefore = w.Edit19->text();
    EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << bench.dialogs.lastMessage().toStdString();
    QTest::mouseClick(w.BitBtn23, Qt::LeftButton);
    settle(w);
    EXPECT_EQ(bench.dialogs.messages, QStringList{QStringLiteral("Вы ввели не все цифры")});
    EXPECT_EQ(w.parameterBlock(), before);
    EXPECT_EQ(w.Edit19->text(), shownBefore);
    // Drops the expected refusal, so the later check for no messages covers only the accepted
    // series and the write.
    bench.dialogs.clear();

    w.Edit20->setText(series(5, 3));
    w.BitBtn23->click();
    settle(w);
    w.BitBtn24->click();
    settle(w);
    EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << bench.dialogs.lastMessage().toStdString();
    EXPECT_TRUE(
        w.Memo1->toPlainText().contains(QStringLiteral("Числовой ряд записан в отчет «%1»: строки 21 и 22.")
                                            .arg(QFileInfo(report).fileName())))
        << w.Memo1->toPlainText().toStdString();
    // Reads the file back from disk, so the result does not rest on what the window says about the
    // write.
    auto opened = openReportWorkbook(report);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    const QString digits = series(5, 3);
    // The 102 digits are split in half, 51 digits or 17 values per row, each row led by "K". For
    // series(5, 3) the first row ends with "056" (position 17) and the second starts with "059".
    EXPECT_EQ((*opened)->cellText(report_test::kEndOfTestRow + 1), QStringLiteral("K") + digits.left(51));
    EXPECT_EQ((*opened)->cellText(report_test::kEndOfTestRow + 2), QStringLiteral("K") + digits.mid(51));
    (*opened)->close();
    EXPECT_TRUE(w.BitBtn24->isEnabled()) << "stays enabled";
}

// A .xls report takes seconds to convert: the window keeps running its event
// loop meanwhile, with the report controls disabled, and restores them after.
TEST(TuningWindowReport, WritingAnXlsRunsOffTheWindowThread) {
    const QString office = report_test::officeProgram();
    if (office.isEmpty()) GTEST_SKIP() << report_test::kNoOfficeHint;
    QTemporaryDir folder;
    const QString report = report_test::makeReport(folder.path(), QStringLiteral("xls"), true);
    ASSERT_FALSE(report.isEmpty());
    const QString slowOffice = folder.filePath(QStringLiteral("slow-office.sh"));
    QFile script(slowOffice);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The wrapper waits one second and then becomes the real program through exec, with its
    // arguments passed on unchanged. The delay gives the 50 ms timer below time for about 20
    // ticks, however fast the conversion is.
    script.write(QStringLiteral("#!/bin/sh\nsleep 1\nexec \"%1\" \"$@\"\n").arg(office).toUtf8());
    // Closing flushes the text and releases the file; Linux refuses to execute a file that is
    // still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    // Loads the options, changes one entry and saves them back, all before connect(), so the slow
    // program is already configured when the report is opened.
    auto options = loadIniFile(optionsFilePath());
    ASSERT_TRUE(options);
    options->writeString(QStringLiteral("All"), QStringLiteral("SpreadsheetProgram"), slowOffice);
    ASSERT_TRUE(saveIniFile(optionsFilePath(), *options).ok());
    TForm1& w = bench.connect();

    int ticks = 0;
    int enabledTicks = 0;
    QTimer watch;
    // The timer fires from the event loop of the window thread, so a blocked thread yields no
    // ticks. Each tick also adds one for every report control found enabled.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* control :
             std::initializer_list<QWidget*>{w.SpeedButton1, w.BitBtn23, w.BitBtn24, w.Edit20})
            enabledTicks += control->isEnabled();
    });
    watch.start(50);

    bench.dialogs.fileAnswers.push_back(report);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    settle(w);
    EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << bench.dialogs.lastMessage().toStdString();
    EXPECT_GT(ticks, 5) << "the window thread was blocked while the report opened";
    EXPECT_EQ(enabledTicks, 0);
    EXPECT_TRUE(w.BitBtn24->isEnabled());

    // Only ticks starts again. enabledTicks runs on, so its second check covers the opening and
    // the writing together.
    ticks = 0;
    w.Edit20->setText(series(7, 5));
    w.BitBtn23->click();
    settle(w);
    w.BitBtn24->click();
    settle(w);
    // Stopped before the controls are checked as enabled again, so no late tick can count them.
    watch.stop();
    EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << bench.dialogs.lastMessage().toStdString();
    EXPECT_GT(ticks, 5) << "the window thread was blocked while the report was written";
    EXPECT_EQ(enabledTicks, 0);
    for (QWidget* control : std::initializer_list<QWidget*>{w.SpeedButton1, w.BitBtn23, w.BitBtn24, w.Edit20})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(w.Memo1->toPlainText().contains(QStringLiteral("строки 21 и 22")))
        << w.Memo1->toPlainText().toStdString();
}
