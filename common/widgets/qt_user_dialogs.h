#pragma once

#include "common/user_dialogs.h"

class QWidget;

// The real dialogs: QMessageBox, QFileDialog, QApplication::beep().
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text) override;
    void errorBeep() override;
    void defaultBeep() override;
    std::optional<QString> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseOpenFile(const FileDialogRequest& request) override;

private:
    QWidget* parent_;
};
