/*
 * Builds the main window's menu from the table kMenu and routes each choice to its action.
 * buildMenu walks the table once, creating submenus as it meets them and hanging later entries
 * under them by name. Ordinary items call a member handler, module items pass their number to
 * moduleItemClick, and station type items, built from kStationTypes, call ApplyProfile. Object
 * names given here serve as keys for later lookups, among them the one in tickStationType. The
 * last three handlers only forward to callbacks held by the window.
 */
#include "programmer/windows/main_window.h"
#include "programmer/windows/main_window_style.h"

#include "programmer/station/station_profile.h"

#include <QAction>
#include <QActionGroup>
#include <QChildEvent>
#include <QIcon>
#include <QMap>
#include <QMenu>
#include <QMenuBar>

namespace {

// Module: the item is one of the module radio group; StationType: the
// submenu holds the station types' radio group.
enum class Group { None, Module, StationType };

// The trailing defaults describe an ordinary item, so a plain row can stop after its handler. For
// a grouped row buildMenu looks at group first and never reads handler.
struct MenuEntry {
    const char* name;
    const char* caption;  // "-": separator
    const char* under;    // nullptr: the menu bar
    int picture;          // index into kPictures, -1 for none
    const char* hint;
    void (TFormMain::*handler)();
    bool submenu = false;
    Group group = Group::None;
    int moduleType = -1;
    bool enabled = true;
};

// The window's image list, by index, from the desktop's icon theme.
const char* const kPictures[] = {
    "application-exit",           // 0
    "document-new",               // 1
    "document-save",              // 2
    "document-open",              // 3
    "applications-engineering",   // 4
    "network-wireless",           // 5
    "network-transmit-receive",   // 6
    "",                           // 7
    "tools-check-spelling",       // 8
    "",                           // 9
    "",                           // 10
    "document-print",             // 11
    "mail-send-receive",          // 12
    "document-properties",        // 13
};

using F = TFormMain;
// Row order is the order on screen, and a submenu must come before the rows that name it in under.
// The module rows carry moduleType 0 to 5, which must stay unique and below the size of
// moduleItems_.
const MenuEntry kMenu[] = {
    {"N1", "Каналы", nullptr, 13, "Программирование каналов радоистанции", nullptr, true},
    {"N2", "Создать шаблон", "N1", 1, "", &F::N2Click},
    {"N6", "-", "N1", -1, "", nullptr},
    {"N3", "Запись в файл", "N1", 2, "", &F::N3Click},
    {"N4", "Чтение файла", "N1", 3, "", &F::N4Click},
    {"NCsvSeparator", "-", "N1", -1, "", nullptr},
    {"NImportCsv", "Импорт CSV…", "N1", 3, "Таблица каналов из CSV: таблицы или CHIRP", &F::importCsvClick},
    {"NExportCsv", "Экспорт CSV…", "N1", 2, "Таблица каналов в CSV: таблица или CHIRP", &F::exportCsvClick},
    {"N5", "Доп. оборудование", nullptr, 4, "", nullptr, true},
    {"N7", "Модули ", "N5", 1, "", nullptr, true},
    {"N10", "Нет модуля", "N7", -1, "", nullptr, false, Group::Module, 0},
    {"N31011", "Маскиратор КВ-310", "N7", -1, "", nullptr, false, Group::Module, 1},
    {"N12", "Модуль Ловис", "N7", -1, "", nullptr, false, Group::Module, 2},
    {"N9", "Маскиратор Ферон", "N7", -1, "", nullptr, false, Group::Module, 3},
    {"N13", "Маскиратор типа \"Велар\"", "N7", -1, "", nullptr, false, Group::Module, 4},
    {"N14", "Маскиратор КВ-520", "N7", -1, "", nullptr, false, Group::Module, 5},
    {"N11", "Ретранслятор", nullptr, 6, "", &F::N11Click},
    {"N19", "Контроль", nullptr, 8, "Проверка введенных данных", &F::N19Click},
    {"N16", "Станция", nullptr, 5, "", nullptr, true},
    {"N22", "Создать протокол", "N16", 11, "", &F::N22Click},
    {"N21", "-", "N16", -1, "", nullptr},
    {"N17", "Запись/Чтение данных", "N16", 12, "", &F::N17Click},
    {"NJournal", "Журнал станции", "N16", 13, "Записи и чтения станции в журнале мастерской", &F::journalClick},
    {"N8", "Тип радиостанции", "N16", 5, "", nullptr, true, Group::StationType},  // its items: kStationTypes
    {"N20", "Выход", nullptr, 0, "Закрытие программы", &F::N20Click},
};

// A drop-down menu is a window of its own and takes no font from the bar.
// The bar's menus, the overflow list it makes when it lays itself out too,
// get the bar's font as they are polished.
class MenuFontKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Waits for the polish event because at ChildAdded the child may still be under
        // construction, and the cast to QMenu would then fail.
        if (event->type() == QEvent::ChildPolished)
            if (auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child()))
                menu->setFont(qobject_cast<QWidget*>(watched)->font());
        // The event is only observed; returning true would keep it from the menu bar.
        return false;
    }
};

// Gives a null icon for -1, for an index past the table and for an empty name, so callers need no
// check of their own.
QIcon picture(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kPictures)) || !*kPictures[index]) return {};
    return QIcon::fromTheme(QString::fromLatin1(kPictures[index]));
}

}  // namespace

void TFormMain::buildMenu() {
    // Adwaita carries the pictures where the desktop's own theme lacks them.
    const QString fallback = QIcon::fallbackThemeName();
    // Only an empty or hicolor fallback is replaced; a different one already set is kept.
    if (fallback.isEmpty() || fallback == QLatin1String("hicolor")) QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    // An action group is exclusive by default, so ticking one item unticks the others in it.
    moduleGroup = new QActionGroup(this);
    moduleGroup->setObjectName(QStringLiteral("ModuleGroup"));
    stationTypeGroup = new QActionGroup(this);
    stationTypeGroup->setObjectName(QStringLiteral("StationTypeGroup"));

    menuBar()->setFont(windowFont());
    QMap<QString, QMenu*> menus;
    for (const MenuEntry& entry : kMenu) {
        // Looks only among submenus already created. A misspelt or later parent gives nullptr,
        // which would put an item on the menu bar and make the separator branch dereference null.
        QMenu* under = entry.under ? menus.value(QString::fromLatin1(entry.under)) : nullptr;
        const QString caption = QString::fromUtf8(entry.caption);
        QAction* action = nullptr;
        if (caption == QLatin1String("-")) {
            action = under->addSeparator();
        } else if (entry.submenu) {
            QMenu* menu = under ? under->addMenu(caption) : menuBar()->addMenu(caption);
            menu->setObjectName(QString::fromLatin1(entry.name) + QStringLiteral("Menu"));
            menus.insert(QString::fromLatin1(entry.name), menu);
            // A submenu is represented by its menuAction, so the name, icon, hint and enabled
            // state below apply to it like to any item.
            action = menu->menuAction();
        } else {
            action = under ? under->addAction(caption) : menuBar()->addAction(caption);
        }
        action->setObjectName(QString::fromLatin1(entry.name));
        // A menu bar shows a picture in place of the caption: pictures go
        // only to the items of the drop-down menus.
        if (under) action->setIcon(picture(entry.picture));
        action->setToolTip(QString::fromUtf8(entry.hint));
        action->setStatusTip(QString::fromUtf8(entry.hint));
        action->setEnabled(entry.enabled);
        if (entry.group == Group::Module) {
            action->setCheckable(true);
            moduleGroup->addAction(action);
            const auto moduleType = static_cast<std::uint8_t>(entry.moduleType);
            // Indexed by module number, not by menu position, so tickModuleItem can find the item
            // directly. The row N9, for example, lands in slot 3.
            moduleItems_[moduleType] = action;
            // triggered comes from a user's choice and not from setChecked, so ticking an item
            // from code does not run moduleItemClick.
            connect(action, &QAction::triggered, this, [this, moduleType] { moduleItemClick(moduleType); });
        } else if (entry.group == Group::StationType) {
            addStationTypeItems(action->menu());
        } else if (entry.handler) {
            connect(action, &QAction::triggered, this, entry.handler);
        }
    }
    // Slot 0 is N10, matching the ModuleType of 0 that FormCreate sets. The table must therefore
    // contain a row for module 0.
    moduleItems_[0]->setChecked(true);
    // The search is recursive, so nested menus such as N7 and N8 get the font too. The filter
    // installed next sees only direct children of the bar that are polished later.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) menu->setFont(windowFont());
    menuBar()->installEventFilter(new MenuFontKeeper(menuBar()));
}

// Needs stationTypeGroup to exist already. An item without a profile, here N3064, is disabled and
// gets no connection.
void TFormMain::addStationTypeItems(QMenu* menu) {
    for (const StationType& type : kStationTypes) {
        QAction* action = menu->addAction(QString::fromUtf8(type.menuCaption));
        action->setObjectName(QString::fromLatin1(type.menuItem));
        action->setCheckable(true);
        action->setEnabled(type.profile != nullptr);
        stationTypeGroup->addAction(action);
        // Capturing the pointer is enough, since the profiles are constants that live as long as
        // the program.
        if (const StationProfile* profile = type.profile)
            connect(action, &QAction::triggered, this, [this, profile] { ApplyProfile(*profile); });
    }
}

// Finds the item by band code: a profile with code 3 leads to N3065, whose tick clears the
// previous one. With no matching type the ticks stay as they were. As setChecked does not emit
// triggered, ApplyProfile can reach this function without being called again.
void TFormMain::tickStationType(const StationProfile& profile) {
    const StationType* type = stationTypeOf(profile);
    for (QAction* item : stationTypeGroup->actions())
        if (type && item->objectName() == QLatin1String(type->menuItem)) item->setChecked(true);
}

// Calling an empty std::function throws, so until an opener is set the menu item does nothing. The
// two handlers below follow the same rule.
void TFormMain::N17Click() {
    if (openTransfer_) openTransfer_();
}

void TFormMain::N22Click() {
    if (openProtocol_) openProtocol_();
}

void TFormMain::journalClick() {
    if (openJournal_) openJournal_();
}
