// What Qt itself shows in the programs' windows: its standard buttons, file
// dialog and context menus speak Russian whatever the system's language, and
// a long message wraps inside the screen.

#include "common/qt_translations.h"
#include "common/widgets/qt_user_dialogs.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

// One Cyrillic letter is enough, so a text mixed with Latin ones passes; an empty text does not.
bool cyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

TEST(QtDialogTexts, StandardButtonsFileDialogAndMenusAreRussian) {
    QApplication& app = testApplication();
    // With an English default locale, Russian texts can only come from the translations installed
    // on the next line, not from the locale of the machine the test runs on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // whatever the system says
    ASSERT_TRUE(installQtRussianTranslations(app)) << "run scripts/setup.sh (qt6-translations-l10n)";

    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Yes |
                             QDialogButtonBox::No | QDialogButtonBox::Open);
    // The ampersand marks the shortcut letter and its place depends on the translation, so it is
    // taken out before comparing.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
    // ("OK" stays "OK" in Russian.)
    for (QAbstractButton* button : buttons.buttons())
        EXPECT_TRUE(cyrillic(button->text())) << button->text().toStdString();

    QFileDialog dialog;
    // A native dialog has no Qt widgets to search. With this option Qt builds its own, in which
    // the label is found by its object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_TRUE(cyrillic(lookIn->text())) << lookIn->text().toStdString();

    QLineEdit edit;
    // Qt leaves the deletion of this menu to the caller.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    int texts = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        ++texts;
        EXPECT_TRUE(cyrillic(action->text())) << action->text().toStdString();
    }
    // Without this count an empty menu would pass, as the loop would have checked nothing.
    EXPECT_GT(texts, 3);
}

TEST(QtDialogTexts, ALongUnbrokenPathWrapsInsideTheScreen) {
    testApplication();
    // The file name holds 220 letters and digits in a row with no blank between them, so ordinary
    // word wrapping finds no place to break it.
    const QString text = QStringLiteral("Протокол сохранен: /home/мастер/Документы/Протокол ") +
                         QString(120, u'Ж') + QString(100, u'7') + QStringLiteral(".docx");
    const QString wrappable = wrappableText(text);
    // U+200B is the zero-width space: it allows a line break and shows nothing. Taking it out must
    // give the text back unchanged.
    EXPECT_EQ(QString(wrappable).remove(QChar(0x200B)), text) << "only break chances are added";
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("P_T17K"), wrappable, QMessageBox::Ok);
    box.show();
    const QRect screen = box.screen()->availableGeometry();
    EXPECT_LE(box.width(), screen.width());
    // The second box differs from the first in nothing but the text, so a difference in width
    // comes from the added break chances.
    QMessageBox unwrapped(QMessageBox::NoIcon, QStringLiteral("P_T17K"), text, QMessageBox::Ok);
    unwrapped.show();
    EXPECT_LT(box.width(), unwrapped.width()) << "the break chances are taken";
}

}  // namespace
