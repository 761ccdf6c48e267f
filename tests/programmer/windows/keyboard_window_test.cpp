// The main window by keyboard, and the window grown larger.

#include "programmer/windows/plan_window.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>
#include <QUndoStack>

using plan_window::PlanWindow;

namespace {

// The letter after "&", or none.
QChar mnemonic(const QString& text) {
    // "&File" gives f. Lower case makes two letters that differ only in case count as the same
    // one; an "&" at the very end of the text gives none.
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

TEST(KeyboardWindow, EveryMenuHasItsOwnLetter) {
    PlanWindow w;
    // The null entry stands for the menu bar itself, whose titles need letters of their own too.
    const QList<QMenu*> menus{nullptr, w.item("N1")->menu(), w.item("N16")->menu()};
    for (QMenu* menu : menus) {
        const QList<QAction*> actions = menu ? menu->actions() : w.form.menuBar()->actions();
        // Started anew for each menu: a letter must be unique among the items shown together, and
        // may come back in another menu.
        QSet<QChar> letters;
        for (const QAction* a : actions) {
            if (a->isSeparator()) continue;
            const QChar letter = mnemonic(a->text());
            EXPECT_FALSE(letter.isNull()) << a->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << a->text().toStdString();
            letters.insert(letter);
        }
    }
}

TEST(KeyboardWindow, KeysForOpenSaveAndCheck) {
    PlanWindow w;
    w.ok(2);
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(w.grid(), Qt::Key_O, Qt::ControlModifier);
    // The requests are kept in the order of the keys, so the first belongs to Ctrl+S and the
    // second to Ctrl+O.
    ASSERT_EQ(w.dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(w.dialogs.fileRequests[0].title, QStringLiteral("Сохранение данных радиостанции на диск"));
    EXPECT_TRUE(w.dialogs.fileRequests[1].title.isEmpty());  // "Чтение файла"
    QTest::keyClick(w.grid(), Qt::Key_F5);
    EXPECT_TRUE(w.form.state().DataChecked) << w.dialogs.lastMessage().toStdString();
}

TEST(KeyboardWindow, APickerOpensWithF4AndEscapeLeavesTheCell) {
    PlanWindow w;
    w.ok(3);
    w.click(2, col(Column::PowerMax));
    QComboBox* combo = w.picker(5);
    ASSERT_TRUE(combo->isVisible());
    QTest::keyClick(combo, Qt::Key_F4);
    ASSERT_TRUE(combo->view()->isVisible());
    // Moves only the highlight in the open list. The first Escape then closes the list and the
    // second puts the picker away, and the cell still reads 4.
    QTest::keyClick(combo->view(), Qt::Key_Up);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_FALSE(combo->view()->isVisible());
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(w.cell(2, col(Column::PowerMax)), QStringLiteral("4"));
    // With the focus back on the grid the next arrow key moves between cells.
    EXPECT_EQ(w.focus(), w.grid());
}

TEST(KeyboardWindow, CtrlZInTheSettingsTextTakesBackTheTyping) {
    PlanWindow w;
    w.ok(2);
    const QString before = w.form.Memo1->toPlainText();
    w.form.Memo1->setFocus();
    QTest::keyClicks(w.form.Memo1, QStringLiteral("123"));
    ASSERT_NE(w.form.Memo1->toPlainText(), before);
    QTest::keyClick(w.form.Memo1, Qt::Key_Z, Qt::ControlModifier);
    // Three characters typed and one Ctrl+Z: they have to count as a single step.
    EXPECT_EQ(w.form.Memo1->toPlainText(), before);
    EXPECT_EQ(w.grid()->rowCount(), 2);  // the typing was one step, "Ok" stays
}

TEST(KeyboardWindow, AGrownWindowShowsMoreRowsAndKeepsTheRestInPlace) {
    PlanWindow w;
    w.ok(40);
    const QRect memo = w.form.Memo1->geometry();
    const QRect inputs = w.form.Panel2->geometry();
    // The row under the lowest visible pixel. 40 rows are more than the grid can show, before or
    // after it grows; past the last row rowAt would give -1.
    const int rowsShown = w.grid()->rowAt(w.grid()->viewport()->height() - 1);
    w.form.resize(w.form.width() + 200, w.form.height() + 300);
    QApplication::processEvents();
    EXPECT_EQ(w.grid()->height(), 235 + 300);
    EXPECT_EQ(w.grid()->width(), 787 + 200);
    // 300 more pixels must show over 10 more rows, which holds while a row is less than about 30
    // pixels high.
    EXPECT_GT(w.grid()->rowAt(w.grid()->viewport()->height() - 1), rowsShown + 10);
    EXPECT_EQ(w.form.Memo1->geometry(), memo);
    EXPECT_EQ(w.form.Panel2->geometry(), inputs);
    w.form.resize(100, 100);  // never smaller than designed
    QApplication::processEvents();
    EXPECT_EQ(w.form.centralWidget()->size(), QSize(797, 397));
}

}  // namespace

namespace {

TEST(KeyboardWindow, TheGridsKeysLeaveTheTextFieldsAlone) {
    PlanWindow w;
    w.ok(3);
    // Gives the grid a current cell, so that its keys would have a row to work on if they got
    // through from the text field.
    w.grid()->setCurrentCell(0, col(Column::Rx));
    const QString settings = w.form.Memo1->toPlainText();
    w.form.Memo1->setFocus();
    for (const QKeyCombination key :
         {Qt::CTRL | Qt::Key_D, Qt::CTRL | Qt::SHIFT | Qt::Key_Down, Qt::CTRL | Qt::SHIFT | Qt::Key_Insert})
        QTest::keyClick(w.form.Memo1, key.key(), key.keyboardModifiers());
    EXPECT_EQ(w.grid()->rowCount(), 3);
    // An undo would leave something to redo, and a new change would move the index from 1 to 2, so
    // together the two checks rule out both.
    EXPECT_FALSE(w.form.undoStack()->canRedo());
    EXPECT_EQ(w.form.undoStack()->index(), 1);  // "Ok" only
    EXPECT_EQ(w.form.Memo1->toPlainText(), settings);
}

}  // namespace
