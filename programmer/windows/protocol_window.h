#pragma once
// "Создание протокола": the serial number of the protocol and the buttons
// that build it and leave.

#include "common/document_launcher.h"
#include "programmer/protocol/protocol_saving.h"

#include <QString>
#include <QWidget>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class ProgrammerShell;
class UserDialogs;
struct ProgrammerState;

class TFormProtokol : public QWidget {
    Q_OBJECT
public:
    TFormProtokol(ProgrammerState& state, ProgrammerShell& shell, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Menu "Создать протокол" (N22Click).
    void openFromMenu();

    // Where the protocols go; empty means the user's documents folder.
    void setDocumentsFolder(const QString& folder) { documentsFolder_ = folder; }
    // How a written protocol is opened (the desktop's default application).
    void setDocumentOpener(DocumentOpener opener) { opener_ = std::move(opener); }
    // The file the last "Создать" wrote, empty before one succeeded.
    QString lastSavedPath() const { return lastSavedPath_; }

    QLabel* Label1;
    QLabel* Label2;  // where the last protocol went
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    static constexpr int kNoteWidth = 305;
    // Below the buttons: where the last protocol went, and why it did not open.
    void showNote(const QString& text);

    ProgrammerState& state_;
    ProgrammerShell& shell_;
    UserDialogs& dialogs_;
    QString documentsFolder_;
    DocumentOpener opener_ = [](const QString& path) { return openWithLauncher(path); };
    QString lastSavedPath_;
};

inline const QString kProtocolMenuRefusal =
    QStringLiteral("Пока не будет произведена проверка данных, протокол создаваться не будет!!!");
inline const QString kProtocolCreateRefusal =
    QStringLiteral("Пока не будет произведена проверка данных, протокол создаваться не будет");
