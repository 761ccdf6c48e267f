/*
 * Puts the program's questions, messages and file choices on screen as modal Qt dialogs and turns
 * the user's click into a plain answer. Message texts pass through wrappableText first, and the
 * yes/no questions share ask, which differs only in the default button. Both file choosers are set
 * up by prepare and return nothing when the user backs out.
 */
#include "common/widgets/qt_user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

// Counts characters since the last space or break: a word of 45 letters gets a break after the
// 20th and the 40th, and each slash starts the count again. The result holds extra invisible
// characters, so it is for display only and must not be used as a path.
QString wrappableText(const QString& text) {
    constexpr int kLongestRun = 20;
    constexpr QChar kBreakChance(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun + 8);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        out += ch;
        run = ch.isSpace() ? 0 : run + 1;
        const bool pairStarts = ch.isHighSurrogate();
        if (pairStarts) continue;  // never between the halves of a character
        // The test is >= because a break can come one unit late: when the high half of a pair is
        // the 20th unit, the break follows the low half, at 21.
        if (ch == u'/' || ch == u'\\' || run >= kLongestRun) {
            out += kBreakChance;
            run = 0;
        }
    }
    return out;
}

void QtUserDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), wrappableText(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

bool QtUserDialogs::askYesNo(const QString& text) {
    return ask(text, false);
}
bool QtUserDialogs::askYesNoDefaultNo(const QString& text) {
    return ask(text, true);
}

bool QtUserDialogs::ask(const QString& text, bool noByDefault) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), wrappableText(text),
                    QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(noByDefault ? no : yes);
    // Escape or closing the window counts as "no", whichever button is the default.
    box.setEscapeButton(no);
    box.exec();
    // The buttons are added by hand, so the answer is found by comparing pointers, not from the
    // value of exec().
    return box.clickedButton() == yes;
}

UserDialogs::SaveAnswer QtUserDialogs::askSaveChanges(const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), wrappableText(text),
                    QMessageBox::NoButton, parent_);
    QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // A stray Enter or Escape must neither save nor lose the changes, so both lead to Cancel.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return SaveAnswer::Save;
    if (box.clickedButton() == discard) return SaveAnswer::Discard;
    return SaveAnswer::Cancel;
}

void QtUserDialogs::errorBeep() {
    QApplication::beep();
}
void QtUserDialogs::defaultBeep() {
    QApplication::beep();
}

static void prepare(QFileDialog& dialog, const FileDialogRequest& request) {
    if (!request.title.isEmpty()) dialog.setWindowTitle(request.title);
    dialog.setDirectory(request.folder);
    if (!request.filter.isEmpty()) dialog.setNameFilter(request.filter);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::ReadOnly, false);
}

std::optional<QString> QtUserDialogs::chooseSaveFile(const FileDialogRequest& request) {
    QFileDialog dialog(parent_);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    // Written as soon as the dialog is accepted, so it changes even if the user then declines to
    // create the file.
    if (request.chosenFilter) *request.chosenFilter = dialog.selectedNameFilter();
    if (request.confirmCreate && !QFileInfo::exists(path) &&
        !askYesNo(QStringLiteral("Файл %1 не существует.\nСоздать его?").arg(path)))
        return std::nullopt;
    return path;
}

std::optional<QString> QtUserDialogs::chooseOpenFile(const FileDialogRequest& request) {
    QFileDialog dialog(parent_);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    if (request.chosenFilter) *request.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}
