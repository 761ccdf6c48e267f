#pragma once

#include "common/user_dialogs.h"

#include <QString>

class QWidget;

// The text with a break chance (U+200B) after each "/" and "\\" and inside
// any run of more than 40 characters without a space, so that a long path or
// serial number wraps inside a message box or label instead of widening it
// past the screen.
QString wrappableText(const QString& text);

// The real dialogs: QMessageBox, QFileDialog, QApplication::beep().
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text) override;
    bool askYesNoDefaultNo(const QString& text) override;
    SaveAnswer askSaveChanges(const QString& text) override;
    void errorBeep() override;
    void defaultBeep() override;
    std::optional<QString> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseOpenFile(const FileDialogRequest& request) override;

private:
    bool ask(const QString& text, bool noByDefault);
    QWidget* parent_;
};
