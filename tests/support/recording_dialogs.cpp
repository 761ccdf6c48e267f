/*
 * Stands in for the user: each call writes down what it was asked and takes the next answer from
 * the queue of its kind, or a fixed default when the queue is empty. Beeps, messages, yes/no
 * questions and file dialogs also go into events, which keeps their order across kinds.
 */
#include "recording_dialogs.h"

void RecordingDialogs::showMessage(const QString& text) {
    events.push_back(Event::Message);
    messages << text;
}

bool RecordingDialogs::askYesNo(const QString& text) {
    events.push_back(Event::Question);
    messages << text;
    if (yesNoAnswers.empty()) return true;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

// Shares the queue and records of askYesNo, so the text lands in both lists and an empty queue
// still answers Yes.
bool RecordingDialogs::askYesNoDefaultNo(const QString& text) {
    noByDefaultQuestions << text;
    return askYesNo(text);
}

// Leaves no entry in events or messages.
UserDialogs::SaveAnswer RecordingDialogs::askSaveChanges(const QString& text) {
    saveQuestions << text;
    if (saveAnswers.empty()) return SaveAnswer::Discard;
    const SaveAnswer answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

void RecordingDialogs::errorBeep() {
    events.push_back(Event::ErrorBeep);
    ++errorBeeps;
}

void RecordingDialogs::defaultBeep() {
    events.push_back(Event::DefaultBeep);
    ++defaultBeeps;
}

// An empty queue and a queued nullopt both cancel, but the latter uses up its place in the queue.
static std::optional<QString> takeAnswer(std::deque<std::optional<QString>>& answers) {
    if (answers.empty()) return std::nullopt;
    const QString path = answers.front().value_or(QString());
    const bool chosen = answers.front().has_value();
    answers.pop_front();
    if (!chosen) return std::nullopt;
    return path;
}

// Runs even when the dialog is then cancelled. By default "A (*.a);;B (*.b)" gives "A (*.a)";
// without chosenFilter no queued answer is used.
void RecordingDialogs::answerFilter(const FileDialogRequest& request) {
    if (!request.chosenFilter) return;
    if (filterAnswers.empty()) {
        *request.chosenFilter = request.filter.section(QStringLiteral(";;"), 0, 0);
        return;
    }
    *request.chosenFilter = filterAnswers.front();
    filterAnswers.pop_front();
}

std::optional<QString> RecordingDialogs::chooseSaveFile(const FileDialogRequest& request) {
    events.push_back(Event::SaveDialog);
    fileRequests.push_back(request);
    answerFilter(request);
    return takeAnswer(fileAnswers);
}

std::optional<QString> RecordingDialogs::chooseOpenFile(const FileDialogRequest& request) {
    events.push_back(Event::OpenDialog);
    fileRequests.push_back(request);
    answerFilter(request);
    return takeAnswer(fileAnswers);
}

// Clears the records alone; answers still queued stay for the next dialogs.
void RecordingDialogs::clear() {
    events.clear();
    messages.clear();
    fileRequests.clear();
    saveQuestions.clear();
    noByDefaultQuestions.clear();
    errorBeeps = 0;
    defaultBeeps = 0;
}
