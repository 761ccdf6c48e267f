#pragma once
// The main window of the channel programmer: the menu, the work area with the
// new-table inputs, the general settings memo, the channel grid with its
// pickers and check boxes, and the repeater panel. It owns the program-wide
// state and hands it to the transfer and protocol windows.

#include "programmer/editor/repeater.h"
#include "programmer/editor/undo_plan_snapshot.h"
#include "programmer/plan/channel_plan.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/windows/programmer_shell.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QPointer>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFocusEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QUndoStack;
class UserDialogs;
struct CellBlock;
struct StationProfile;

class TFormMain : public QMainWindow, public ProgrammerShell {
    Q_OBJECT

public:
    explicit TFormMain(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TFormMain() override;

    ProgrammerState& state() { return state_; }
    const ProgrammerState& state() const { return state_; }

    // The transfer and protocol windows are made after this one; main wires
    // their menu commands here.
    void setTransferOpener(std::function<void()> open) { openTransfer_ = std::move(open); }
    void setProtocolOpener(std::function<void()> open) { openProtocol_ = std::move(open); }
    void setJournalOpener(std::function<void()> open) { openJournal_ = std::move(open); }
    // Whether an exchange with the station runs, and how to stop it, for
    // closing the program in the middle of one.
    void setExchangeControl(std::function<bool()> running, std::function<void()> stop) {
        exchangeRunning_ = std::move(running);
        stopExchange_ = std::move(stop);
    }

    // ProgrammerShell
    void minimiseMain() override;
    void restoreMain() override;
    void takeViewIntoState() override;
    void showTableFromState() override;
    void showSettingsFromState() override;
    void applyProfileWindowSteps(const StationProfile& profile) override;
    void tickModuleItem(std::uint8_t moduleType) override;
    void setGridVisible(bool visible) override;
    void setPlanInputEnabled(bool enabled) override;
    bool mayReplacePlan() override;
    void planReadFromStation() override;
    QString planFileName() const override;

    // The plan's changes since it was last saved, loaded or read.
    QUndoStack* undoStack() const { return undoStack_; }
    bool planModified() const;

    // Makes a profile current: the state's steps, then the window's. The
    // items of "Тип радиостанции" call it with their station type's profile.
    void ApplyProfile(const StationProfile& profile);

    // Menu handlers.
    void N2Click();                 // "Создать шаблон"
    void N3Click() { savePlan(); }  // "Запись в файл"
    // "Запись в файл": false when the user cancels or the save fails.
    bool savePlan();
    // "Чтение файла" of that file, with its messages; false when refused.
    bool openPlanFile(const QString& path);
    // A plan kept as text (a ledger record's) replaces the plan shown as one
    // undoable step: modified, not checked, the plan file's name kept.
    bool openPlanText(const QString& planText, const QString& what);
    void N4Click();         // "Чтение файла"
    void N11Click();        // "Ретранслятор"
    void N19Click();        // "Контроль"
    void N20Click();        // "Выход"
    void N17Click();        // "Запись/Чтение данных"
    void N22Click();        // "Создать протокол"
    void journalClick();    // "Журнал станции"
    void importCsvClick();  // "Импорт CSV…"
    void exportCsvClick();  // "Экспорт CSV…"
    void moduleItemClick(std::uint8_t moduleType);

    // Work area handlers.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // Check boxes of the columns 12 ("Скан."), 14 ("Id_Тон") and 17 ("Акт").
    void AddCheckBoxes();
    void AddCheckBoxes_1();
    void AddCheckBoxes_2();
    void clean_previus_buffer();
    void clean_previus_buffer_1();
    void clean_previus_buffer_2();
    void set_checkbox_alignment();
    void set_checkbox_alignment_1();
    void set_checkbox_alignment_2();

    // Grid handlers.
    void StringGrid1SelectCell(int column, int row);
    void StringGrid1KeyDown(int key);
    void comboBoxChange(int picker);  // ComboBox1Change .. ComboBox8Change
    void comboBoxExit(int picker);    // ComboBox1Exit .. ComboBox8Exit

    // Rows and blocks of cells ("Каналы" and the grid's context menu).
    void insertRowClick(bool below);
    void deleteRowsClick();
    void moveRowsClick(int by);
    void renumberClick();
    void copyCellsClick();
    void cutCellsClick();
    void pasteCellsClick();
    void fillDownClick();

    // The cell selected last, row 0 being the header row.
    int selectedRow() const { return selectedRow_; }
    int selectedColumn() const { return selectedColumn_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Shows a plan taken from a file or a record, as one undo step.
    void showChannelPlan(ChannelPlan plan, const QString& what);
    struct BoxColumn {
        Column column;
        bool newBoxTicked;
        std::vector<QPointer<QCheckBox>> boxes;  // index: channel row - 1
    };

    void FormCreate();
    // The plan on the screen changed: an earlier check no longer speaks for it.
    void planChanged() { state_.DataChecked = false; }
    // One undo step for the change the state holds now (kind: a
    // PlanUndoCommand::Kind); nothing while the window shows a plan.
    void recordPlanChange(const QString& what, int kind = -1);
    void recordSettingsTyping();
    void showSnapshot(const PlanSnapshot& snapshot);
    void markPlanSaved(const QString& path);
    void updateTitle();
    bool workAreaShown() const;
    void buildUndo();
    // The selected block of cells, channel rows counted from 0; the current
    // cell when nothing is selected.
    CellBlock selectedBlock() const;
    QString newRowFrequency() const;
    bool tableShown() const;
    void showEditedTable(ChannelTable table, const QString& what, const CellBlock& select);
    // "Каналы": undo and redo, the rows, the clipboard, the plans opened last.
    void buildEditMenu();
    void fillRecentMenu();
    void buildLayout();
    void buildPanel2();
    void buildRepeaterPanel();
    void buildGrid();
    void buildPickers();
    void buildMenu();
    // The station types' radio group: one item per row of kStationTypes.
    void addStationTypeItems(QMenu* menu);
    // Ticks the station type item of profile.
    void tickStationType(const StationProfile& profile);
    void installKeyFilters();

    bool keyPressFiltered(QObject* watched, QKeyEvent* event);
    bool gridKeyPress(QKeyEvent* event);
    bool memoUndoKey(QKeyEvent* event);
    bool pickerFocusOut(QObject* watched, QFocusEvent* event);
    // Keys on a closed picker: arrows move through the grid, Enter chooses,
    // Escape closes; true when the key is used up.
    bool pickerKeyPress(QComboBox* combo, QKeyEvent* event);
    void closePickerKeepingCell();
    void openPickerOver(int column, int row);
    void placePickerOver(QComboBox* combo, int column, int row);
    void keepPickerOverItsCell();  // after the grid has scrolled
    QCheckBox* checkBoxAt(Column column, int row) const;
    void addCheckBoxes(BoxColumn& family);
    void cleanBoxes(BoxColumn& family);
    void alignBoxes(BoxColumn& family);
    void alignAllBoxes();
    bool boxesMissing() const;
    // A cell being typed into counts with the text it shows.
    void commitCellEditor();
    void writeRowToGrid(int row);
    void setCellText(int row, int column, const QString& text);
    QString cellText(int row, int column) const;
    void writeBackPicker(int picker);
    std::array<bool, 6> moduleItemsTicked() const;
    QComboBox* picker(int number) const { return pickers_[static_cast<std::size_t>(number - 1)]; }

    UserDialogs& dialogs_;
    ProgrammerState state_;
    RepeaterMemory repeaterMemory_;
    std::function<void()> openTransfer_;
    std::function<void()> openProtocol_;
    std::function<void()> openJournal_;
    std::function<bool()> exchangeRunning_;
    std::function<void()> stopExchange_;
    QUndoStack* undoStack_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    // The keys of the row and clipboard items: the text fields leave them alone.
    QList<QKeySequence> gridKeys_;
    PlanSnapshot recorded_;  // the plan as the top of the undo stack has it
    bool showingPlan_ = false;
    QString planPath_;
    QString baseTitle_ = QStringLiteral("Сорвел ТМ-17");
    bool centred_ = false;
    bool fillingGrid_ = false;
    int selectedRow_ = 0;
    int selectedColumn_ = 0;
    int openPicker_ = 0;  // the picker shown over a cell, 0 for none
    QPersistentModelIndex currentBeforePress_;

    std::array<BoxColumn, 3> boxColumns_{BoxColumn{Column::Scan, true, {}},
                                         BoxColumn{Column::IdTone, false, {}},
                                         BoxColumn{Column::Active, true, {}}};

public:
    // Components by their design names.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLabel* Label5 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    std::array<QComboBox*, 8> pickers_{};  // ComboBox1 .. ComboBox8

    QActionGroup* moduleGroup = nullptr;
    QActionGroup* stationTypeGroup = nullptr;
    std::array<QAction*, 6> moduleItems_{};  // N10, N31011, N12, N9, N13, N14
};
