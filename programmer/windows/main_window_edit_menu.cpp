// The editing items of "Каналы", with their keys.

#include "programmer/windows/main_window.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QUndoStack>

void TFormMain::buildEditMenu() {
    QMenu* channels = findChild<QMenu*>(QStringLiteral("N1Menu"));
    channels->addSeparator();
    QAction* undo = undoStack_->createUndoAction(this, QStringLiteral("Отменить"));
    undo->setObjectName(QStringLiteral("UndoItem"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = undoStack_->createRedoAction(this, QStringLiteral("Повторить"));
    redo->setObjectName(QStringLiteral("RedoItem"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setIcon(
            QIcon::fromTheme(action == undo ? QStringLiteral("edit-undo") : QStringLiteral("edit-redo")));
        channels->addAction(action);
    }
}
