/*
 * Routes the keys, presses and focus changes of the watched widgets through one event filter. The
 * watched object and the event type decide who handles an event, and a handler that returns true
 * keeps it from the widget. The four edit fields have each typed character tested, the settings
 * text has its undo keys turned to the plan's undo stack, and grid and picker keys go to their own
 * methods.
 */
#include "programmer/windows/main_window.h"

#include "common/user_dialogs.h"
#include "programmer/editor/key_filters.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QUndoStack>
#include <optional>

namespace {

// The character a key gives an edit field: Enter, Escape and the Ctrl
// shortcuts type control characters; arrows, Delete and the like type none.
std::optional<QChar> typedCharacter(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QChar(13);
        case Qt::Key_Backspace:
            return kBackspace;
        case Qt::Key_Escape:
            return QChar(27);
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab moves the focus, so it must not be judged as a character.
            return std::nullopt;
        default:
            break;
    }
    // Ctrl+A gives character 1 and Ctrl+C gives 3, so shortcuts reach the filter as control
    // characters and not as letters.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return QChar(event->key() - Qt::Key_A + 1);
    const QString text = event->text();
    // Some keys carry a control character as text; 127 is Delete. They count as typing nothing.
    if (!text.isEmpty() && text.at(0) >= QLatin1Char(' ') && text.at(0) != QChar(127)) return text.at(0);
    return std::nullopt;
}

}  // namespace

void TFormMain::installKeyFilters() {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4}) edit->installEventFilter(this);
    Memo1->installEventFilter(this);
}

// Returns true when the key was undo or redo, even if the stack had no step to take, so the text
// field never acts on it. Other keys go on to the field.
bool TFormMain::memoUndoKey(QKeyEvent* event) {
    // The settings text keeps its own undo off: its typing is a step of the plan's.
    const bool redo = event->matches(QKeySequence::Redo) || event->keyCombination() == (Qt::CTRL | Qt::Key_Y);
    if (!redo && !event->matches(QKeySequence::Undo)) return false;
    if (redo)
        undoStack_->redo();
    else
        undoStack_->undo();
    return true;
}

bool TFormMain::keyPressFiltered(QObject* watched, QKeyEvent* event) {
    KeyFilter filter;
    if (watched == Edit1 || watched == Edit4)
        filter = KeyFilter::Digits;
    else if (watched == Edit2 || watched == Edit3)
        filter = KeyFilter::DigitsAndComma;
    else
        return false;
    const std::optional<QChar> typed = typedCharacter(event);
    // A key that types nothing, such as an arrow, is let through without asking the filter.
    if (!typed || keyAdmitted(filter, *typed)) return false;
    dialogs_.defaultBeep();
    dialogs_.showMessage(keyRefusalMessage(filter));
    // The refused character is swallowed and the field's text stays as it was.
    return true;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (watched == StringGrid1) return gridKeyPress(key);
            if (watched == Memo1) return memoUndoKey(key);
            if (auto* combo = qobject_cast<QComboBox*>(watched)) return pickerKeyPress(combo, key);
            return keyPressFiltered(watched, key);
        }
        case QEvent::ShortcutOverride:
            // A text field keeps Ctrl+D, Ctrl+Shift+Up and the like for itself: the
            // grid's items act on the table, never on a text being typed.
            if (watched == Memo1 || qobject_cast<QLineEdit*>(watched)) {
                const auto* key = static_cast<QKeyEvent*>(event);
                // Accepting the override makes Qt send the key to the field as an ordinary key
                // press instead of firing the shortcut.
                for (const QKeySequence& sequence : gridKeys_)
                    if (QKeySequence(key->keyCombination()) == sequence) event->accept();
            }
            break;
        case QEvent::MouseButtonPress:
            // The filter runs before the grid handles the press, so this is still the old current
            // cell. The click handler compares it with the cell clicked.
            if (watched == StringGrid1->viewport()) currentBeforePress_ = StringGrid1->currentIndex();
            break;
        case QEvent::FocusOut:
            if (qobject_cast<QComboBox*>(watched))
                return pickerFocusOut(watched, static_cast<QFocusEvent*>(event));
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}
