/*
 * Lists one station's programming and calibration records in a single table and hands the plan of
 * a chosen programming record to the callback given at construction. A request goes from openFor
 * or the button through ask to the ledger, and the answer comes back by the stationListed signal
 * to showRecords. There the records are kept and an index over both kinds is sorted, one entry for
 * each table row. Choosing a row leads back through that index to the record, so the table,
 * entries_ and records_ have to change together.
 */
#include "programmer/windows/station_journal_window.h"

#include "ledger/workshop_ledger.h"
#include "programmer/link/programming_records.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The order must match the header labels set in the constructor. ColumnCount stays last because it
// sizes the table and the array of texts for a row.
enum JournalColumn {
    TimeColumn,
    KindColumn,
    ActionColumn,
    OutcomeColumn,
    PlanColumn,
    ProgramColumn,
    BenchColumn,
    PortColumn,
    ColumnCount
};

// The words a list shows for a programming record's action.
QString actionText(const QString& action) {
    static const QHash<QString, QString> texts = {
        {ledger::kActionBackup, QStringLiteral("копия станции")},
        {ledger::kActionWrite, QStringLiteral("запись")},
        {ledger::kActionVerify, QStringLiteral("проверка")},
        {ledger::kActionRead, QStringLiteral("чтение")},
        {ledger::kActionCompare, QStringLiteral("сравнение")},
    };
    // An action without an entry above is shown by its own name rather than as a blank.
    return texts.value(action, action);
}

QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

StationJournalWindow::StationJournalWindow(ledger::WorkshopLedger& ledger, OpenPlan openPlan, QWidget* parent)
    : QWidget(parent, Qt::Window), ledger_(ledger), openPlan_(std::move(openPlan)) {
    setObjectName(QStringLiteral("StationJournalWindow"));
    setWindowTitle(QStringLiteral("Журнал станции"));
    resize(900, 480);

    SerialEdit = new QLineEdit(this);
    SerialEdit->setObjectName(QStringLiteral("SerialEdit"));
    SerialEdit->setPlaceholderText(QStringLiteral("серийный номер, 6 знаков"));
    // Lets up to six hex digits be typed. Shorter text has to pass while typing, so the full
    // length is checked in ask.
    SerialEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,6}")), SerialEdit));
    ShowButton = new QPushButton(QStringLiteral("Показать"), this);
    ShowButton->setObjectName(QStringLiteral("ShowButton"));
    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setWordWrap(true);

    RecordList = new QTableWidget(0, ColumnCount, this);
    RecordList->setObjectName(QStringLiteral("RecordList"));
    RecordList->setHorizontalHeaderLabels({QStringLiteral("Время (UTC)"), QStringLiteral("Запись"),
                                           QStringLiteral("Действие"), QStringLiteral("Итог"),
                                           QStringLiteral("План"), QStringLiteral("Программа"),
                                           QStringLiteral("Стенд"), QStringLiteral("Порт")});
    RecordList->verticalHeader()->hide();
    RecordList->setSelectionBehavior(QAbstractItemView::SelectRows);
    RecordList->setSelectionMode(QAbstractItemView::SingleSelection);
    RecordList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RecordList->horizontalHeader()->setStretchLastSection(true);

    OpenPlanButton = new QPushButton(QStringLiteral("Открыть план"), this);
    OpenPlanButton->setObjectName(QStringLiteral("OpenPlanButton"));
    OpenPlanButton->setToolTip(
        QStringLiteral("План выбранной записи в редактор; отменяется через «Отменить»"));
    OpenPlanButton->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Станция:"), this));
    top->addWidget(SerialEdit);
    top->addWidget(ShowButton);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(OpenPlanButton);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Caption);
    layout->addWidget(RecordList, 1);
    layout->addLayout(bottom);

    connect(ShowButton, &QPushButton::clicked, this, &StationJournalWindow::ask);
    connect(SerialEdit, &QLineEdit::returnPressed, this, &StationJournalWindow::ask);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(OpenPlanButton, &QPushButton::clicked, this, &StationJournalWindow::openChosen);
    connect(RecordList, &QTableWidget::cellDoubleClicked, this, &StationJournalWindow::openChosen);
    // The button follows the current row: on for a programming record that holds a plan, off for a
    // calibration or no row.
    connect(RecordList, &QTableWidget::currentCellChanged, this, [this] {
        const auto* r = chosenProgramming();
        OpenPlanButton->setEnabled(r && recordHoldsPlan(*r));
    });
    // The answer's serial number is compared with asked_: if A is asked for and then B, a late
    // answer for A is dropped instead of filling the list under B.
    connect(&ledger_, &ledger::WorkshopLedger::stationListed, this,
            [this](const QString& serial, const ledger::StationRecords& records, const QString& note) {
                if (serial == asked_) showRecords(serial, records, note);
            });
}

// With no serial number given and none typed, the user is asked for one and the ledger is left
// alone. Otherwise the records are requested afresh at each opening.
void StationJournalWindow::openFor(const QString& serialNumber) {
    if (!serialNumber.isEmpty()) SerialEdit->setText(serialNumber);
    show();
    raise();
    activateWindow();
    if (SerialEdit->text().isEmpty()) {
        Caption->setText(QStringLiteral("Станция не подключалась: введите серийный номер."));
        SerialEdit->setFocus();
        return;
    }
    ask();
}

void StationJournalWindow::ask() {
    // Upper case makes 17004a and 17004A one station; it matters because the answer is matched
    // with asked_ exactly.
    const QString serial = SerialEdit->text().trimmed().toUpper();
    if (serial.size() != 6) {
        Caption->setText(QStringLiteral("Серийный номер — 6 знаков (0–9, A–F), например 170042."));
        return;
    }
    // Set before the request, so that an answer arriving during the call is already recognised.
    asked_ = serial;
    Caption->setText(QStringLiteral("Станция %1: записи читаются…").arg(serial));
    ledger_.requestStation(serial);
}

void StationJournalWindow::showRecords(const QString& serialNumber, const ledger::StationRecords& records,
                                       const QString& note) {
    // A copy is kept because entries_ holds positions in these lists and a plan may be opened long
    // after the signal has ended. Both are replaced before the table is touched, as a change of
    // the current cell reads them.
    records_ = records;
    entries_.clear();
    for (std::size_t i = 0; i < records_.programming.size(); ++i)
        entries_.push_back({records_.programming[i].recordedAt, true, i});
    // Positions start again at 0 here, so the flag tells which list an index belongs to.
    // Programming records are added first and the sort is stable, so at equal times they stay
    // above calibrations.
    for (std::size_t i = 0; i < records_.calibration.size(); ++i)
        entries_.push_back({records_.calibration[i].recordedAt, false, i});
    // Both lists come newest first; one list of both, newest first.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.recordedAt > b.recordedAt; });

    RecordList->clearContents();
    RecordList->setRowCount(static_cast<int>(entries_.size()));
    for (int row = 0; row < static_cast<int>(entries_.size()); ++row) {
        const Entry& e = entries_[static_cast<std::size_t>(row)];
        QString texts[ColumnCount];
        texts[TimeColumn] = e.recordedAt;
        if (e.programming) {
            const auto& r = records_.programming[e.index];
            texts[KindColumn] = QStringLiteral("программирование");
            texts[ActionColumn] = actionText(r.action);
            texts[OutcomeColumn] = ledger::outcomeText(r);
            texts[PlanColumn] = r.planName;
            texts[ProgramColumn] = r.program;
            texts[BenchColumn] = r.bench;
            texts[PortColumn] = r.port;
        } else {
            // A calibration has no plan: its model goes into the plan column, and the outcome is
            // the number of values, so 12 values read "значений: 12".
            const auto& r = records_.calibration[e.index];
            texts[KindColumn] = QStringLiteral("калибровка");
            texts[ActionColumn] = r.action;
            texts[OutcomeColumn] = QStringLiteral("значений: %1").arg(r.values.size());
            texts[PlanColumn] = r.model;
            texts[ProgramColumn] = QStringLiteral("P_T17K_Opt");
            texts[BenchColumn] = r.bench;
        }
        // Each column gets an item, so a field the record lacks, such as the port of a
        // calibration, is a blank cell that cannot be edited.
        for (int column = 0; column < ColumnCount; ++column)
            RecordList->setItem(row, column, readOnlyItem(texts[column]));
    }
    RecordList->resizeColumnsToContents();
    QString caption = entries_.empty()
                          ? QStringLiteral("Станция %1: записей нет").arg(serialNumber)
                          : QStringLiteral("Станция %1: записей %2").arg(serialNumber).arg(entries_.size());
    if (!note.isEmpty()) caption += QStringLiteral(" (%1)").arg(note);
    Caption->setText(caption);
    // Off until the first row is selected. Selecting it runs the currentCellChanged handler, which
    // turns the button on if that record holds a plan.
    OpenPlanButton->setEnabled(false);
    if (!entries_.empty()) RecordList->setCurrentCell(0, 0);
    emit listed();
}

// Null when no row is current or the row is a calibration. The pointer leads into records_ and
// holds until the next showRecords.
const ledger::ProgrammingRecord* StationJournalWindow::chosenProgramming() const {
    const int row = RecordList->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) return nullptr;
    const Entry& e = entries_[static_cast<std::size_t>(row)];
    return e.programming ? &records_.programming[e.index] : nullptr;
}

void StationJournalWindow::openChosen() {
    const auto* r = chosenProgramming();
    // Checked again because a double click on a row arrives here whatever the state of the button.
    if (!r || !recordHoldsPlan(*r)) return;
    openPlan_(r->planText,
              QStringLiteral("план из журнала (%1, %2)").arg(actionText(r->action), r->recordedAt));
}
