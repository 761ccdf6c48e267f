// "Импорт CSV…" and "Экспорт CSV…" in the main window, as the user runs them.

#include "programmer/plan/plan_csv.h"
#include "programmer/windows/main_window.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// GoogleTest finds PrintTo by argument-dependent lookup, and QString lives in the global
// namespace, so this overload has to stay outside the unnamed namespace to be used in failure
// messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kChirpCases = QStringLiteral(T17K_TESTS_DIR "/programmer/csv/chirp_every_case.csv");

class CsvWindow : public ::testing::Test {
protected:
    CsvWindow() { form.show(); }
    void menu(const char* name) { form.findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
    // Runs the whole new-table dialog, replacing any table already there. With count 3 the
    // channels come out at 150000, 150012,5 and 150025.
    void ok(const char* count) {
        menu("N2");
        form.Edit1->setText(QString::fromLatin1(count));
        form.Edit2->setText(QStringLiteral("150000"));
        form.Edit3->setText(QStringLiteral("12,5"));
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    }
    // Clearing at the end lets the caller's next look at the messages see only what came after the
    // check. A failed ASSERT leaves only this helper, so the calling test still goes on.
    void checkPassed() {
        menu("N19");
        ASSERT_TRUE(form.state().DataChecked) << dialogs.lastMessage().toStdString();
        dialogs.clear();
    }
    // Rows count from 1, like the channel numbers, while the widget's rows count from 0; columns
    // are passed through unchanged.
    QString cell(int row, int column) { return form.StringGrid1->item(row - 1, column)->text(); }
    // A file that cannot be opened reads as empty, so a missing export fails the comparison with
    // its expected content.
    QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members are built in this order and destroyed in reverse: the application must exist before
    // any widget, and dialogs must outlive the form built on it.
    QApplication& app = testApplication();
    ScopedConfigFolder config;
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    TFormMain form{dialogs};
};

}  // namespace

TEST_F(CsvWindow, ExportedTableComesBackAndClearsTheCheck) {
    ok("3");
    form.StringGrid1->item(1, 3)->setText(QStringLiteral("67,0"));
    const QString path = dir.filePath("plan.csv");
    dialogs.fileAnswers = {path};
    menu("NExportCsv");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].filter, "Таблица (*.csv);;CHIRP (*.csv)");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastMessage().toStdString();
    // Compared before the next ok() call, while the state still holds the exported table.
    EXPECT_EQ(bytes(path), planCsvBytes(form.state().table));

    // A one-channel table that has passed the check gives the import something to undo: both the
    // row count and DataChecked must change.
    ok("1");
    checkPassed();
    dialogs.fileAnswers = {path};
    menu("NImportCsv");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastMessage().toStdString();  // nothing to ask
    EXPECT_FALSE(form.state().DataChecked);
    ASSERT_EQ(form.StringGrid1->rowCount(), 3);
    EXPECT_EQ(cell(2, 3), "67,0");
    EXPECT_EQ(cell(3, 1), "150025");
    // Three boxes for each of the three imported channels; boxes left over from the one-channel
    // table would make it 12.
    EXPECT_EQ(form.findChildren<QCheckBox*>().size(), 9);
    checkPassed();
}

TEST_F(CsvWindow, ChirpImportSaysWhatItSkippedAndTheUserMayKeepTheTable) {
    ok("2");
    dialogs.fileAnswers = {kChirpCases};
    dialogs.filterAnswers = {QStringLiteral("CHIRP (*.csv)")};
    dialogs.yesNoAnswers = {false};
    menu("NImportCsv");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(
        dialogs.messages[0].startsWith("Не всё из файла подошло станции:\nстрока 5: обратное подавление"));
    EXPECT_TRUE(dialogs.messages[0].contains(
        "строка 20: частота 446,00625 МГц вне диапазона 140-174 МГц — строка пропущена"));
    // The number in brackets is the channel count the import would bring, the same 18 rows that
    // appear once it is accepted below.
    EXPECT_TRUE(dialogs.messages[0].endsWith("Заменить таблицу каналов (18)?"));
    EXPECT_EQ(form.StringGrid1->rowCount(), 2);  // "No" keeps the table

    // The second run queues no yes/no answer, and the replacement goes ahead.
    dialogs.clear();
    dialogs.fileAnswers = {kChirpCases};
    dialogs.filterAnswers = {QStringLiteral("CHIRP (*.csv)")};
    menu("NImportCsv");
    ASSERT_EQ(form.StringGrid1->rowCount(), 18);
    // DCS codes are kept as text, so the leading zero must survive the import.
    EXPECT_EQ(cell(7, 6), "047");
    EXPECT_EQ(cell(16, 13), "12,5");
    checkPassed();

    // Export to CHIRP: everything the station has goes, nothing to say.
    const QString path = dir.filePath("chirp.csv");
    dialogs.fileAnswers = {path};
    dialogs.filterAnswers = {QStringLiteral("CHIRP (*.csv)")};
    menu("NExportCsv");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(bytes(path).startsWith("Location,Name,Frequency,"));
}

TEST_F(CsvWindow, AFileThatIsNoTableIsRefusedWithItsReason) {
    ok("2");
    dialogs.fileAnswers = {kChirpCases};  // CHIRP's file under "Таблица"
    menu("NImportCsv");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains("В файле нет строки заголовков таблицы каналов"));
    // A refused file leaves the two-channel table in place.
    EXPECT_EQ(form.StringGrid1->rowCount(), 2);
}
