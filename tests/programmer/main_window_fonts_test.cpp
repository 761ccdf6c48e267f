// What the user reads in the main window: a closed picker over its narrow
// column shows its whole value, and the menu bar and its menus share a font.

#include "programmer/windows/main_window.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>

namespace {

class FontsWindow : public ::testing::Test {
protected:
    FontsWindow() {
        form.show();
        // Pickers depend on focus, so the window is made active first. The result of the wait is
        // dropped on purpose: a window that stays inactive does not stop the test here.
        QApplication::setActiveWindow(&form);
        (void)QTest::qWaitForWindowActive(&form);
    }
    void menu(const char* name) { form.findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    QApplication& app = testApplication();
    ScopedConfigFolder config;
    RecordingDialogs dialogs;
    TFormMain form{dialogs};
};

// The picker's text field, as its style lays it out.
QRect textField(QComboBox* combo) {
    // The combo's own initStyleOption() is protected, so the option is filled by hand. initFrom()
    // supplies the widget's rectangle, font and state; without the rectangle the style would have
    // nothing to lay the field out in.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
}

// The pictures go under the build folder so that they outlive the run; mkpath() also succeeds when
// the folder is already there.
QString keepFolder() {
    const QString keep = QStringLiteral(T17K_BINARY_DIR "/test-tmp");
    QDir().mkpath(keep);
    return keep;
}

}  // namespace

TEST_F(FontsWindow, AClosedPickerShowsItsWholeValueOverEveryColumn) {
    menu("N2");
    form.Edit1->setText(QStringLiteral("2"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // Starts at 3 because the first three columns have no picker. The table below has 18 entries,
    // so kColumnCount must not grow past 18 without extending it.
    for (int column = 3; column < kColumnCount; ++column) {
        // Making a cell current is enough to open its picker, without a click.
        form.StringGrid1->setCurrentCell(0, column);
        // Turns a column into its picker's number: column 15 gives 8, hence "ComboBox8". A 0 marks
        // a column without a picker; "ComboBox0" finds nothing and the column is skipped.
        auto* combo = form.findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg([&] {
            const int pickers[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 0, 6, 0, 8, 7, 0};
            return pickers[column];
        }()));
        if (!combo) continue;
        ASSERT_TRUE(combo->isVisible()) << column;
        const QFontMetrics metrics(combo->font());
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            // The field excludes the arrow button, so this compares the room really left for text
            // with the item's width in the picker's own font.
            EXPECT_GE(textField(combo).width(), metrics.horizontalAdvance(combo->itemText(i)))
                << "column " << column << " \"" << combo->itemText(i).toStdString() << "\" in a picker "
                << combo->width() << " wide";
        }
        // The loop above ends on the last item, so the first is selected again for the picture.
        // Nothing compares the image; it is there to be looked at.
        if (column == 15) {
            combo->setCurrentIndex(0);  // "Норм"
            form.grab().save(keepFolder() + "/picker-closed-txoff.png");
        }
    }
}

TEST_F(FontsWindow, MenuBarAndItsMenusShareOneFont) {
    // QFontInfo reports the font actually used rather than the one requested, so sizes given in
    // points and in pixels can be compared.
    const QFontInfo bar(form.menuBar()->font());
    const QList<QMenu*> menus = form.findChildren<QMenu*>();
    // Without this an empty list would let the loop pass with nothing checked.
    ASSERT_FALSE(menus.isEmpty());
    for (QMenu* m : menus) {
        const QFontInfo info(m->font());
        EXPECT_EQ(info.pixelSize(), bar.pixelSize())
            << m->objectName().toStdString() << " under " << m->parent()->metaObject()->className() << " "
            << m->parent()->objectName().toStdString() << " title " << m->title().toStdString() << " actions "
            << m->actions().size();
        EXPECT_EQ(info.family(), bar.family()) << m->objectName().toStdString();
    }
    // A look at both: the bar and the open "Каналы" menu.
    QMenu* channels = form.findChild<QMenu*>(QStringLiteral("N1Menu"));
    ASSERT_TRUE(channels);
    // popup() returns at once, where exec() would block the test until the menu closed.
    channels->popup(form.mapToGlobal(QPoint(0, form.menuBar()->height())));
    // Runs the event loop so that the menu is painted before it is grabbed.
    QTest::qWait(50);
    form.menuBar()->grab().save(keepFolder() + "/menu-bar.png");
    channels->grab().save(keepFolder() + "/menu-channels.png");
    channels->hide();
}
