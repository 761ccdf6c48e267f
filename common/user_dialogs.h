#pragma once
// Everything a window shows the user modally goes through this: message boxes,
// beeps and file dialogs. The programs use QtUserDialogs (common/widgets); the tests give the
// windows a recording one that answers for the user.

#include <QString>
#include <optional>

struct FileDialogRequest {
    QString title;                  // empty: the dialog's own title
    QString folder;                 // initial folder
    QString proposedName;           // proposed file name (save)
    QString filter;                 // Qt filter text, e.g. "Файлы(*.ini)" (its pattern in brackets)
    QString defaultSuffix;          // without the dot, e.g. "ini"
    bool confirmOverwrite = false;  // save: ask before replacing a file
    bool confirmCreate = false;     // save: ask before creating a new file
    // With several filters (";;" between them): receives the one the user
    // chose, when set.
    QString* chosenFilter = nullptr;
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // Modal box with the text and one OK button.
    virtual void showMessage(const QString& text) = 0;
    // Modal box with the text and the buttons Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // The same with "Нет" the default button, for a question where Enter
    // pressed by habit must not break anything.
    virtual bool askYesNoDefaultNo(const QString& text) { return askYesNo(text); }
    // A plan with changes is about to be replaced: "Сохранить", "Не сохранять"
    // or "Отмена", "Отмена" the default button.
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual SaveAnswer askSaveChanges(const QString& text) {
        return askYesNo(text) ? SaveAnswer::Discard : SaveAnswer::Cancel;
    }
    // The system's error beep (before some refusals) and the default beep
    // (a key filter dropping a character).
    virtual void errorBeep() = 0;
    virtual void defaultBeep() = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> chooseSaveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> chooseOpenFile(const FileDialogRequest& request) = 0;
};
