#include "programmer/windows/main_window.h"

#include "common/user_dialogs.h"
#include "common/widgets/user_guide.h"
#include "programmer/station/station_profile.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTableWidget>
#include <QUndoStack>

namespace {

// The client area of the design; the menu bar lies above it.
constexpr QSize kClientSize{797, 397};

}  // namespace

TFormMain::TFormMain(UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowCloseButtonHint),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Сорвел ТМ-17"));
    buildMenu();  // first: it settles where the pictures come from
    buildLayout();
    setWindowIcon(QIcon::fromTheme(QStringLiteral("network-wireless")));
    installKeyFilters();
    installUserGuideKey(this, dialogs_);
    setAcceptDrops(true);
    // Tab goes through the work area in reading order.
    Memo1->setTabChangesFocus(true);
    QWidget* const order[] = {Edit1, Edit2,        Edit3,   BitBtn1, Memo1,
                              Edit4, RadioButton1, BitBtn2, BitBtn3, StringGrid1};
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    // The client area starts at its designed size and never gets smaller; the
    // menu bar comes on top. A larger window gives the grid more rows.
    centralWidget()->setMinimumSize(kClientSize);
    resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    FormCreate();
    buildUndo();
    buildEditMenu();
    // The window's undo takes the settings text's typing too.
    Memo1->setUndoRedoEnabled(false);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        planChanged();
        recordSettingsTyping();
    });
}

TFormMain::~TFormMain() {
    // The stack's last signals must not reach a window half taken down.
    undoStack_->disconnect(this);
    delete undoStack_;
}

void TFormMain::FormCreate() {
    state_.DataChecked = false;
    state_.PortNumber = 0;
    state_.BandCode = 0;
    state_.ModuleType = 0;
    tickStationType(kProfile144to174);
    state_.profile = kProfile144to174;
    Edit2->setText(QStringLiteral("140000"));
}

void TFormMain::ApplyProfile(const StationProfile& profile) {
    planChanged();
    ApplyProfileState(state_, profile);
    applyProfileWindowSteps(profile);
    recordPlanChange(QStringLiteral("тип радиостанции"));
}

void TFormMain::applyProfileWindowSteps(const StationProfile& profile) {
    baseTitle_ = QString::fromUtf8(profile.caption);
    updateTitle();
    Panel1->hide();
    tickStationType(profile);
    Edit2->setText(QString::number(profile.lowerLimit));
    Memo1->hide();
    StringGrid1->hide();
    clean_previus_buffer();
    clean_previus_buffer_1();
    clean_previus_buffer_2();
}

void TFormMain::moduleItemClick(std::uint8_t moduleType) {
    planChanged();
    state_.ModuleType = moduleType;
    tickModuleItem(moduleType);
    recordPlanChange(QStringLiteral("модуль"));
}

void TFormMain::tickModuleItem(std::uint8_t moduleType) {
    if (moduleType < moduleItems_.size()) moduleItems_[moduleType]->setChecked(true);
}

std::array<bool, 6> TFormMain::moduleItemsTicked() const {
    std::array<bool, 6> ticked{};
    for (std::size_t i = 0; i < moduleItems_.size(); ++i) ticked[i] = moduleItems_[i]->isChecked();
    return ticked;
}

void TFormMain::N2Click() {
    Panel1->show();
    Edit1->setFocus();
    Edit2->setText(QString::number(state_.profile.lowerLimit));
}

void TFormMain::N20Click() {
    close();
}

void TFormMain::minimiseMain() {
    showMinimized();
}

void TFormMain::restoreMain() {
    showNormal();
    Panel1->show();
    Memo1->show();
    setGridVisible(true);
}

void TFormMain::setPlanInputEnabled(bool enabled) {
    menuBar()->setEnabled(enabled);
    Panel1->setEnabled(enabled);
    // Their keys too: no key changes the plan while the station is written or read.
    for (QAction* item : findChild<QMenu*>(QStringLiteral("N1Menu"))->actions())
        if (!item->isSeparator() && item != undoAction_ && item != redoAction_) item->setEnabled(enabled);
    for (const char* name : {"N19", "N11"})
        findChild<QAction*>(QString::fromLatin1(name))->setEnabled(enabled);
    undoAction_->setEnabled(enabled && undoStack_->canUndo());
    redoAction_->setEnabled(enabled && undoStack_->canRedo());
}

void TFormMain::setGridVisible(bool visible) {
    StringGrid1->setVisible(visible);
    // A profile change took the boxes away; the grid never shows its rows
    // without them, or the flags could not be seen or changed.
    if (visible && boxesMissing()) {
        AddCheckBoxes();
        AddCheckBoxes_1();
        AddCheckBoxes_2();
        for (int row = 1; row <= static_cast<int>(state_.table.rows.size()); ++row) writeRowToGrid(row);
    }
    if (visible) alignAllBoxes();
}

void TFormMain::showSettingsFromState() {
    const QScopedValueRollback showing(showingPlan_, true);
    Memo1->setPlainText(state_.generalSettings.join(QLatin1Char('\n')));
}

void TFormMain::takeViewIntoState() {
    commitCellEditor();
    state_.generalSettings = Memo1->toPlainText().split(QLatin1Char('\n'));
    for (int c = 0; c < kColumnCount; ++c) {
        const QTableWidgetItem* header = StringGrid1->horizontalHeaderItem(c);
        state_.table.headers[static_cast<std::size_t>(c)] = header ? header->text() : QString();
    }
    state_.table.rows.resize(static_cast<std::size_t>(StringGrid1->rowCount()));
    for (int row = 1; row <= StringGrid1->rowCount(); ++row) {
        ChannelRow& channel = state_.table.rows[static_cast<std::size_t>(row - 1)];
        for (int c = 0; c < kColumnCount; ++c) channel.cells[static_cast<std::size_t>(c)] = cellText(row, c);
        // The box states follow every click into the state already; rows
        // without boxes keep the flags they had.
    }
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFormMain::closeEvent(QCloseEvent* event) {
    const bool exchange = exchangeRunning_ && exchangeRunning_();
    // The exchange's question first; "Отмена" of the plan's leaves the exchange running.
    if ((exchange &&
         !dialogs_.askYesNoDefaultNo(QStringLiteral("Идет обмен со станцией. Прервать и выйти?"))) ||
        !mayReplacePlan()) {
        event->ignore();
        return;
    }
    if (exchange && stopExchange_) stopExchange_();
    event->accept();
    // The transfer and protocol windows end with the program.
    QCoreApplication::quit();
}
