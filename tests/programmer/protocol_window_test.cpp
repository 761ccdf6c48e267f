// "Создание протокола" driven like a user: the two refusals, a protocol
// written into a test folder, and the way back to the main window.

#include "programmer/windows/protocol_window.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/windows/programmer_shell.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Only minimise, restore and takeView are noted in calls. The overrides that do nothing stay
// silent, so a test can compare the whole list and catch an extra or misplaced call.
struct FakeShell : ProgrammerShell {
    QStringList calls;
    // Null until SetUp points it at the fixture's state, hence the check in takeViewIntoState.
    ProgrammerState* state = nullptr;
    QString viewRx;  // what the grid shows in channel 1's receive cell
    void minimiseMain() override { calls << "minimise"; }
    void restoreMain() override { calls << "restore"; }
    // Plays the grid's part: an edit lives in viewRx until this call copies it into the first row.
    // With viewRx empty or no rows, just the call is noted and the table stays as it was.
    void takeViewIntoState() override {
        calls << "takeView";
        if (state && !state->table.rows.empty() && !viewRx.isEmpty())
            state->table.rows[0][Column::Rx] = viewRx;
    }
    void showTableFromState() override {}
    void showSettingsFromState() override {}
    void applyProfileWindowSteps(const StationProfile&) override {}
    void tickModuleItem(std::uint8_t) override {}
    void setGridVisible(bool) override {}
};

// Gives what a successful data check leaves: numbered rows, a matching ChannelCount and the flag
// set. Each row has 140000 in both cells, so a different value found later must come from the
// test. The count goes into one byte, so channels has to stay within 0 to 255.
ProgrammerState checkedState(int channels) {
    ProgrammerState s;
    s.generalSettings = {"[Общие установки]", "Id_номер=0001", "СК=1"};
    for (int k = 1; k <= channels; ++k) {
        ChannelRow r;
        r[Column::Number] = QString::number(k);
        r[Column::Rx] = r[Column::Tx] = "140000";
        s.table.rows.push_back(r);
    }
    s.image.ChannelCount = static_cast<std::uint8_t>(channels);
    s.DataChecked = true;
    return s;
}

// QTest::keyClicks knows Latin keys only; a Cyrillic key press carries its text.
void typeText(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        // Key code 0 names no key, so the edit field can take the character only from the event's
        // text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        // sendEvent delivers before it returns and does not take ownership, which is why events on
        // the stack are fine and the text is complete when typeText ends.
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// A label's text without the break chances put in for wrapping.
QString shownText(const QLabel* label) {
    return label->text().remove(QChar(0x200B));
}

// Member order matters. The application comes first because widgets need one, and state, shell and
// dialogs precede the form that works with them, so they also outlive it. Each test gets its own
// temporary documents folder.
class ProtocolWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(docs.isValid());
        shell.state = &state;
        form.setDocumentsFolder(docs.path());
        // The path is noted before the result is chosen, so a failed opening counts as an attempt
        // too. openerWorks is read at the time of the call, which lets a test switch it after
        // SetUp.
        form.setDocumentOpener([this](const QString& path) -> Result<> {
            opened << path;
            if (openerWorks) return {};
            return Failure{QStringLiteral("нет программы")};
        });
    }
    // Hidden files are listed as well, so a temporary left by a save would break the exact
    // comparisons.
    QStringList files() const { return QDir(docs.path()).entryList(QDir::Files | QDir::Hidden); }

    QApplication& app = testApplication();  // before the window is made
    QTemporaryDir docs;
    ProgrammerState state = checkedState(3);
    FakeShell shell;
    RecordingDialogs dialogs;
    TFormProtokol form{state, shell, dialogs};
    QStringList opened;
    bool openerWorks = true;
};

TEST_F(ProtocolWindow, LooksAsDesigned) {
    EXPECT_EQ(form.windowTitle(), "Создание протокола");
    EXPECT_EQ(form.size(), QSize(337, 115));
    // Equal limits mean the user cannot resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.Label1->text(), "Серийный номер протокола");
    EXPECT_EQ(form.Edit1->text(), "Т17К-12345");
    EXPECT_EQ(form.BitBtn1->text(), "Создать");
    EXPECT_EQ(form.BitBtn2->text(), "Выход");
    EXPECT_EQ(form.Label2->text(), "");
    // isVisibleTo asks whether the label would show if the form did. Plain isVisible would be
    // false here anyway, because the form has not been opened.
    EXPECT_FALSE(form.Label2->isVisibleTo(&form)) << "until a protocol is written";
    // Looking each widget up by its own object name shows that the names are set and not shared:
    // findChild returns the first match, which would be another widget if two had the same name.
    for (QObject* o : {static_cast<QObject*>(form.Label1), static_cast<QObject*>(form.Label2),
                       static_cast<QObject*>(form.Edit1), static_cast<QObject*>(form.BitBtn1),
                       static_cast<QObject*>(form.BitBtn2)})
        EXPECT_EQ(form.findChild<QObject*>(o->objectName()), o);
    EXPECT_FALSE(form.isVisible());
}

// The menu and the button refuse with texts of their own (only the menu's has "!!!").
TEST_F(ProtocolWindow, RefusalsWithoutCheckedData) {
    state.DataChecked = false;
    form.openFromMenu();
    EXPECT_EQ(dialogs.messages,
              QStringList{"Пока не будет произведена проверка данных, протокол создаваться не будет!!!"});
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(shell.calls.isEmpty());

    // Opened while checked; then "Ok" makes a new table, which clears the flag.
    state.DataChecked = true;
    // Drops the first refusal, so the next checks see only what opening and clicking bring.
    dialogs.clear();
    form.openFromMenu();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(shell.calls, QStringList{"minimise"});
    EXPECT_TRUE(dialogs.messages.isEmpty());
    state.DataChecked = false;
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages,
              QStringList{"Пока не будет произведена проверка данных, протокол создаваться не будет"});
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // Still just the minimise from opening: the refusal comes before the grid is read, and the
    // main window is not brought back.
    EXPECT_EQ(shell.calls, QStringList{"minimise"});
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ProtocolWindow, CreateWritesANewProtocolOfWhatTheGridShowsAndOpensIt) {
    form.openFromMenu();
    // Set between opening and clicking, so the value can reach the document only if the button
    // itself asks the shell for the current view.
    shell.viewRx = "140012,5";  // edited in the grid after the check
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(files(), QStringList{"Протокол Т17К-12345.docx"});
    const QString first = QDir(docs.path()).filePath("Протокол Т17К-12345.docx");
    EXPECT_EQ(opened, QStringList{first});
    EXPECT_EQ(form.lastSavedPath(), first);
    EXPECT_EQ(shownText(form.Label2), "Протокол сохранен: " + first);
    EXPECT_EQ(shell.calls, (QStringList{"minimise", "takeView"}));

    // The file is read back as JSON. Paragraph 1 holds the serial number, and three channels give
    // four table rows, so rows[1] is channel 1 and its text 1 the receive frequency.
    const QJsonObject doc = readDocx(first);
    EXPECT_EQ(doc["paragraphs"].toArray()[1].toObject()["text"].toString(), "Т17К-12345");
    const QJsonArray rows = doc["tables"].toArray()[0].toObject()["rows"].toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].toObject()["texts"].toArray()[1].toString(), "140012,5");

    // Pressed again with another number, and again with the same: new files each time.
    form.Edit1->clear();
    // The field starts with a preset number, so it is cleared first; otherwise the typed text
    // would be added to it.
    typeText(form.Edit1, "Т17К-777");
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The listing is sorted by name, and the space before "(2)" sorts ahead of the dot in ".docx",
    // so the second file comes first.
    EXPECT_EQ(files(), (QStringList{"Протокол Т17К-12345.docx", "Протокол Т17К-777 (2).docx",
                                    "Протокол Т17К-777.docx"}));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ProtocolWindow, NoApplicationToOpenItSaysWhereTheFileIs) {
    openerWorks = false;
    form.openFromMenu();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString path = QDir::toNativeSeparators(QDir(docs.path()).filePath("Протокол Т17К-12345.docx"));
    EXPECT_TRUE(dialogs.lastMessage().contains(path)) << dialogs.lastMessage().toStdString();
    // A failed opening does not undo the save.
    EXPECT_TRUE(QFile::exists(path));
}

// The desktop's launcher ends with status 3 when no program takes .docx: the
// window says so, and where the file is.
TEST_F(ProtocolWindow, ALauncherThatFailsIsReportedWithThePath) {
    const QString launcher = docs.filePath("no-docx-program.sh");
    QFile script(launcher);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first argument to a file named launched beside itself, then ends with
    // status 3. That gives the test both the path the launcher received and a known failure code.
    script.write("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/launched\"\nexit 3\n");
    // Closing flushes the script, and Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    form.setDocumentOpener([&](const QString& path) { return openWithLauncher(path, launcher); });
    form.openFromMenu();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    const QString path = QDir::toNativeSeparators(QDir(docs.path()).filePath("Протокол Т17К-12345.docx"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().startsWith("Протокол сохранен: " + path + "\nОткрыть его не удалось: "))
        << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(dialogs.lastMessage().contains("(код 3)")) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(shownText(form.Label2).startsWith("Протокол сохранен: " + path))
        << shownText(form.Label2).toStdString();
    QFile launched(docs.filePath("launched"));
    ASSERT_TRUE(launched.open(QIODevice::ReadOnly));
    // echo adds a newline, so the text is trimmed before it is compared.
    EXPECT_EQ(QString::fromUtf8(launched.readAll()).trimmed(), path);

    // A launcher that opens the document says nothing more than where it is.
    dialogs.clear();
    // /bin/true ends with status 0, the success case. The serial number is unchanged, so this save
    // gets the name with (2).
    form.setDocumentOpener(
        [](const QString& path) { return openWithLauncher(path, QStringLiteral("/bin/true")); });
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(shownText(form.Label2),
              "Протокол сохранен: " + QDir(docs.path()).filePath("Протокол Т17К-12345 (2).docx"));
}

// A serial of 300 characters: the file name is cut to fit, the document keeps
// the whole number, and the window's note wraps inside the window.
TEST_F(ProtocolWindow, AVeryLongSerialNumberStillGivesAProtocol) {
    // In UTF-8 the 150 Cyrillic letters take 300 bytes and the digits 150 more. The letters alone
    // pass the 255-byte limit, so none of the digits can appear in the file name, while the
    // document must still have them all.
    const QString serial = QString(150, u'Ж') + QString(150, u'7');
    form.Edit1->setText(serial);
    form.openFromMenu();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastMessage().toStdString();
    ASSERT_EQ(files().size(), 1);
    EXPECT_LE(files()[0].toUtf8().size(), 255);
    const QJsonObject doc = readDocx(form.lastSavedPath());
    EXPECT_EQ(doc["paragraphs"].toArray()[1].toObject()["text"].toString(), serial);
    // Measures the text wrapped at the label's width, with a height so large that it sets no
    // limit. A stretch without a break chance would make the result wider than the label.
    const QRect needed = form.Label2->fontMetrics().boundingRect(QRect(0, 0, form.Label2->width(), 100000),
                                                                 Qt::TextWordWrap, form.Label2->text());
    EXPECT_LE(needed.width(), form.Label2->width());
    EXPECT_LE(form.Label2->geometry().bottom(), form.height());
    EXPECT_GE(form.Label2->height(), needed.height());
    // The window may grow for the wrapped note, but not without bound.
    EXPECT_LT(form.height(), 400);
    // Kept in the build tree for a look.
    QDir().mkpath(QStringLiteral(T17K_BINARY_DIR "/test-tmp"));
    // Nothing is asserted about the picture. The folder is made first because save does not create
    // missing directories.
    form.grab().save(QStringLiteral(T17K_BINARY_DIR "/test-tmp/protocol-window-long-serial.png"));
}

TEST_F(ProtocolWindow, SaveFailureIsReported) {
    // An ordinary file stands where the folder should be. Unlike a permission check, this stops
    // the save even when the tests run as root.
    QFile blocker(docs.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    form.setDocumentsFolder(blocker.fileName());
    form.openFromMenu();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains("not-a-folder")) << dialogs.lastMessage().toStdString();
    // With nothing saved there is nothing to open, so the opener must not be called.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ProtocolWindow, ExitHidesAndRestoresMain) {
    form.openFromMenu();
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // Leaving does not read the grid: there is no takeView between the two calls.
    EXPECT_EQ(shell.calls, (QStringList{"minimise", "restore"}));
}

}  // namespace
