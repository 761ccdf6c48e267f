// The editing items of "Каналы", with their keys.

#include "programmer/windows/main_window.h"
#include "programmer/windows/main_window_style.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTableWidget>
#include <QUndoStack>
#include <functional>

namespace {

// Alt and a letter for every menu: the designed captions with their mnemonics.
const std::pair<const char*, const char*> kMnemonics[] = {
    {"N1", "&Каналы"},
    {"N5", "Доп. &оборудование"},
    {"N11", "&Ретранслятор"},
    {"N19", "Ко&нтроль"},
    {"N16", "&Станция"},
    {"N20", "&Выход"},
    {"N2", "Создать &шаблон"},
    {"N3", "&Запись в файл"},
    {"N4", "&Чтение файла"},
    {"NImportCsv", "&Импорт CSV…"},
    {"NExportCsv", "&Экспорт CSV…"},
    {"N22", "Создать &протокол"},
    {"N17", "&Запись/Чтение данных"},
    {"NJournal", "&Журнал станции"},
    {"N8", "&Тип радиостанции"},
    {"N7", "&Модули "},
};

}  // namespace

void TFormMain::buildEditMenu() {
    // Items are found by object name, so the menus must exist before this runs. A name that is not
    // found is passed over and the other captions are still set.
    for (const auto& [name, caption] : kMnemonics)
        if (QAction* item = findChild<QAction*>(QString::fromLatin1(name)))
            item->setText(QString::fromUtf8(caption));
    QMenu* channels = findChild<QMenu*>(QStringLiteral("N1Menu"));
    QAction* open = findChild<QAction*>(QStringLiteral("N4"));
    // Unlike the captions above, N1Menu, N3, N4 and N19 are used without a test, so they must be
    // there; so must undoStack_.
    findChild<QAction*>(QStringLiteral("N3"))->setShortcut(QKeySequence::Save);
    open->setShortcut(QKeySequence::Open);
    findChild<QAction*>(QStringLiteral("N19"))->setShortcut(Qt::Key_F5);
    channels->addSeparator();
    // The stack's own actions enable and disable themselves as steps come and go, and add the
    // step's text to the prefix given here.
    QAction* undo = undoAction_ = undoStack_->createUndoAction(this, QStringLiteral("&Отменить"));
    undo->setObjectName(QStringLiteral("UndoItem"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = redoAction_ = undoStack_->createRedoAction(this, QStringLiteral("&Повторить"));
    redo->setObjectName(QStringLiteral("RedoItem"));
    // Two key pairs work for redo: Ctrl+Shift+Z and Ctrl+Y.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setIcon(
            QIcon::fromTheme(action == undo ? QStringLiteral("edit-undo") : QStringLiteral("edit-redo")));
        channels->addAction(action);
    }

    // One row of the table below: name is the object name for later lookup, keys may be empty, and
    // run is called when the item is triggered.
    struct Item {
        const char* name;
        const char* caption;  // "-": separator
        QList<QKeySequence> keys;
        std::function<void()> run;
    };
    // This order is the order in both the "Каналы" menu and the grid's context menu. Undo and redo
    // are added above and not listed here, so they appear in the menu bar alone and their keys
    // stay out of gridKeys_.
    const Item items[] = {
        {"-", "-", {}, {}},
        {"InsertAboveItem",
         "Добавить канал &выше",
         {Qt::CTRL | Qt::Key_Insert},
         [this] { insertRowClick(false); }},
        {"InsertBelowItem",
         "Добавить канал &ниже",
         {Qt::CTRL | Qt::SHIFT | Qt::Key_Insert},
         [this] { insertRowClick(true); }},
        {"DeleteRowsItem", "&Удалить каналы", {Qt::CTRL | Qt::Key_Delete}, [this] { deleteRowsClick(); }},
        // Alt+Down stays the picker's: it opens the list.
        {"MoveUpItem",
         "Переместить вв&ерх",
         {Qt::CTRL | Qt::SHIFT | Qt::Key_Up},
         [this] { moveRowsClick(-1); }},
        {"MoveDownItem",
         "Переме&стить вниз",
         {Qt::CTRL | Qt::SHIFT | Qt::Key_Down},
         [this] { moveRowsClick(1); }},
        {"RenumberItem", "Перену&меровать каналы", {}, [this] { renumberClick(); }},
        {"-", "-", {}, {}},
        {"CopyItem", "&Копировать", {Qt::CTRL | Qt::Key_C}, [this] { copyCellsClick(); }},
        {"CutItem", "Вы&резать", {Qt::CTRL | Qt::Key_X}, [this] { cutCellsClick(); }},
        {"PasteItem", "Вс&тавить", {Qt::CTRL | Qt::Key_V}, [this] { pasteCellsClick(); }},
        {"FillDownItem", "Запо&лнить вниз", {Qt::CTRL | Qt::Key_D}, [this] { fillDownClick(); }},
    };
    // With this policy the grid builds its context menu from the actions added to it, which is why
    // the loop adds every action twice, once to the menu and once to the grid.
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const Item& item : items) {
        QAction* action = nullptr;
        // The separator is an action too, so the same one divides both menus.
        if (QLatin1String(item.caption) == QLatin1String("-")) {
            action = channels->addSeparator();
        } else {
            action = channels->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            // An empty list, as for renumbering, leaves the item without a shortcut.
            action->setShortcuts(item.keys);
            action->setShortcutContext(Qt::WindowShortcut);
            connect(action, &QAction::triggered, this, item.run);
        }
        StringGrid1->addAction(action);
        // The event filter reads gridKeys_ to leave these keys to a text field that has the focus.
        // A shortcut added to the grid by another way would not be held back there.
        if (!item.keys.isEmpty()) gridKeys_ << item.keys;
    }

    channels->addSeparator();
    recentMenu_ = channels->addMenu(QStringLiteral("Недавние пл&аны"));
    recentMenu_->setObjectName(QStringLiteral("RecentMenu"));
    recentMenu_->setFont(windowFont());
    // Filled each time it is about to open, so the list is current without being updated on every
    // save.
    connect(recentMenu_, &QMenu::aboutToShow, this, &TFormMain::fillRecentMenu);
}
