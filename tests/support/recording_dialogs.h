#pragma once
// UserDialogs for tests: records what would have been shown and answers the
// dialogs from queues the test fills.

#include "common/user_dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class RecordingDialogs : public UserDialogs {
public:
    enum class Event { Message, Question, ErrorBeep, DefaultBeep, SaveDialog, OpenDialog };

    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text) override;
    bool askYesNoDefaultNo(const QString& text) override;
    SaveAnswer askSaveChanges(const QString& text) override;
    void errorBeep() override;
    void defaultBeep() override;
    std::optional<QString> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseOpenFile(const FileDialogRequest& request) override;

    // Answers, taken in order; an empty queue answers Yes / cancels a dialog.
    std::deque<bool> yesNoAnswers;
    // The question before a plan with changes is replaced, kept apart from
    // the messages; an empty queue answers "Не сохранять".
    std::deque<SaveAnswer> saveAnswers;
    QStringList saveQuestions;
    // Questions asked with "Нет" as the default button.
    QStringList noByDefaultQuestions;
    std::deque<std::optional<QString>> fileAnswers;
    // The filter "chosen" in a dialog with several; empty queue: the first.
    std::deque<QString> filterAnswers;

    // What happened, in order.
    std::vector<Event> events;
    QStringList messages;  // message and question texts
    std::vector<FileDialogRequest> fileRequests;
    int errorBeeps = 0;
    int defaultBeeps = 0;

    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }
    void clear();

private:
    void answerFilter(const FileDialogRequest& request);
};
