/*
 * Shows one station's records in a dialog that fills itself from signals. The constructor builds
 * the widgets, connects to the ledger and asks for the station; the answer arrives in showStation,
 * which stores the calibration records and fills the lists and the drift page. Choosing a row
 * leads to showRecord, which compares it with the next row, and the load button passes the chosen
 * record's values to the handler given by the caller. Row numbers of RecordList are indexes into
 * records_, so the two must change together and the list must not be sorted on its own.
 */
#include "tuner/windows/history_window.h"

#include "tuner/windows/drift_view.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace tuner {
namespace {

// The order is that of the headers and of the texts array in showStation; the last enumerator is
// the number of columns, so a new column goes before it.
enum RecordColumn { TimeColumn, BenchColumn, ActionColumn, ModelColumn, DateColumn, RecordColumnCount };
// Indexes the items array in showRecord as well as the table's columns.
enum ValueColumn { NameColumn, ValueColumn, BeforeColumn, ValueColumnCount };

const QColor kChangedBackground(0xFF, 0xF0, 0xA0);

// Leaving out the editable flag keeps the cell read-only by itself, whatever edit triggers its
// table has.
QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// The header list fixes the number of columns; rows are added when data comes. Whole rows are
// selected, one at a time, because a row stands for one record or one value.
QTableWidget* table(QWidget* parent, const char* name, const QStringList& headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    return t;
}

// An empty serial number means that it was not read, and the caption then says so instead of
// naming a station with no number.
QString stationText(const QString& serialNumber) {
    return serialNumber.isEmpty() ? kSerialNotReadText : QStringLiteral("станция %1").arg(serialNumber);
}

}  // namespace

// The ledger is used only inside this constructor, for its settings, signals and the request; the
// window keeps a copy of the settings and no reference to the ledger.
HistoryWindow::HistoryWindow(const QString& serialNumber, ledger::WorkshopLedger& ledger, LoadHandler load,
                             QWidget* parent)
    : QDialog(parent), serialNumber_(serialNumber), settings_(ledger.settings()), load_(std::move(load)) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(kHistoryWindowTitle);
    resize(1100, 760);

    Caption = new QLabel(QStringLiteral("%1: записи читаются…").arg(stationText(serialNumber_)), this);
    Caption->setObjectName(QStringLiteral("Caption"));
    LedgerState = new QLabel(this);
    LedgerState->setObjectName(QStringLiteral("LedgerState"));

    RecordList = table(this, "RecordList",
                       {QStringLiteral("Время (UTC)"), QStringLiteral("Стенд"), QStringLiteral("Действие"),
                        QStringLiteral("Модель"), QStringLiteral("Дата процессора")});
    RecordList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    ValueTable = table(this, "ValueTable",
                       {QStringLiteral("Параметр"), QStringLiteral("Значение"), QStringLiteral("Было")});
    // The rows and their names are made once, one per parameter, with position 1 in row 0.
    // showRecord later replaces only the other two columns.
    ValueTable->setRowCount(kParameterCount);
    for (int position = 1; position <= kParameterCount; ++position)
        ValueTable->setItem(position - 1, NameColumn, readOnlyItem(historyValueName(position)));
    ValueTable->resizeColumnToContents(NameColumn);
    // Room for the names drawn bold when changed.
    ValueTable->setColumnWidth(NameColumn, ValueTable->columnWidth(NameColumn) * 5 / 4);

    LoadButton = new QPushButton(QStringLiteral("Загрузить"), this);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    LoadButton->setToolTip(
        QStringLiteral("Значения выбранной записи в окно настройки; в станцию их занесет \"Запись\""));
    // Stays disabled until a record is chosen; showRecord switches it from then on.
    LoadButton->setEnabled(false);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    auto* recordsPage = new QWidget(this);
    auto* tables = new QHBoxLayout(recordsPage);
    tables->setContentsMargins(0, 0, 0, 0);
    tables->addWidget(RecordList, 3);
    tables->addWidget(ValueTable, 2);
    Drift = new DriftView(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(recordsPage, QStringLiteral("Записи"));
    Pages->addTab(Drift, QStringLiteral("Дрейф"));

    ProgrammingList = table(
        this, "ProgrammingList",
        {QStringLiteral("Время (UTC)"), QStringLiteral("Стенд"), QStringLiteral("Программа"),
         QStringLiteral("Действие"), QStringLiteral("Порт"), QStringLiteral("Итог"), QStringLiteral("План")});
    // Caps the list at about six row heights, header included, so that the pages above get the
    // rest of the window; longer lists scroll.
    ProgrammingList->setMaximumHeight(ProgrammingList->verticalHeader()->defaultSectionSize() * 6);
    auto* programmingCaption = new QLabel(QStringLiteral("Программирование станции"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(LoadButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Caption);
    layout->addWidget(LedgerState);
    layout->addWidget(Pages, 1);
    layout->addWidget(programmingCaption);
    layout->addWidget(ProgrammingList);
    layout->addLayout(buttons);

    // The signal also fires with row -1 when no cell is current, which showRecord takes as
    // "nothing chosen".
    connect(RecordList, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { showRecord(row); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { loadChosen(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    // The signal is not tied to one request, so an answer for another serial number is dropped
    // here. With this window as the context object, the connection ends when the window is
    // destroyed.
    connect(&ledger, &ledger::WorkshopLedger::stationListed, this,
            [this](const QString& serial, const ledger::StationRecords& records, const QString& note) {
                if (serial == serialNumber_) showStation(records, note);
            });
    connect(&ledger, &ledger::WorkshopLedger::serverStateChanged, this,
            [this](const ledger::ServerState& state) { showLedgerState(state); });
    // The signal reports only later changes, so the present state is shown once by hand.
    showLedgerState(ledger.serverState());
    // Comes last: the connections and widgets are ready by now, so even an answer given during
    // this call would be shown.
    ledger.requestStation(serialNumber_);
}

void HistoryWindow::showStation(const ledger::StationRecords& records, const QString& note) {
    // Set for an empty answer too, so listed() tells "no records" from "no answer yet".
    listed_ = true;
    // Must be stored before the list is touched: changing the rows or the current cell can call
    // showRecord, which reads records_.
    records_ = records.calibration;
    QString caption =
        records_.empty()
            ? QStringLiteral("%1: записей нет").arg(stationText(serialNumber_))
            : QStringLiteral("%1: записей %2").arg(stationText(serialNumber_)).arg(records_.size());
    if (!note.isEmpty()) caption += QStringLiteral(" (%1)").arg(note);
    Caption->setText(caption);
    RecordList->setRowCount(static_cast<int>(records_.size()));
    for (int row = 0; row < static_cast<int>(records_.size()); ++row) {
        const CalibrationRecord& r = records_[static_cast<std::size_t>(row)];
        const QString texts[RecordColumnCount] = {r.recordedAt, r.bench, r.action, r.model, r.processorDate};
        for (int column = 0; column < RecordColumnCount; ++column)
            RecordList->setItem(row, column, readOnlyItem(texts[column]));
    }
    RecordList->resizeColumnsToContents();
    // Makes the newest record current. The resulting currentCellChanged runs showRecord, which
    // fills ValueTable and enables the load button, so nothing else has to be done for the first
    // view.
    if (!records_.empty()) RecordList->setCurrentCell(0, 0);
    Drift->setRecords(records_);

    ProgrammingList->setRowCount(static_cast<int>(records.programming.size()));
    for (int row = 0; row < static_cast<int>(records.programming.size()); ++row) {
        const ledger::ProgrammingRecord& r = records.programming[static_cast<std::size_t>(row)];
        // The texts follow the order of the seven headers given in the constructor; a column added
        // there needs its text here.
        const QString texts[] = {r.recordedAt,           r.bench,   r.program, r.action, r.port,
                                 ledger::outcomeText(r), r.planName};
        for (int column = 0; column < static_cast<int>(std::size(texts)); ++column)
            ProgrammingList->setItem(row, column, readOnlyItem(texts[column]));
    }
    ProgrammingList->resizeColumnsToContents();
}

void HistoryWindow::showLedgerState(const ledger::ServerState& state) {
    // Without a server only the local file matters, so encryption and waiting records are not
    // mentioned.
    if (!state.configured) {
        LedgerState->setText(QStringLiteral("Журнал мастерской: файл %1").arg(settings_.localPath));
        return;
    }
    const QString server =
        QStringLiteral("PostgreSQL %1:%2/%3").arg(settings_.host).arg(settings_.port).arg(settings_.database);
    // The order of the tests matters: before the first attempt "not reachable" would be reported
    // as a silent server, and encryption means something only once the server has answered. A
    // state that is tried and reachable but not encrypted gives the last text.
    const QString connection = !state.tried ? QStringLiteral("связь с сервером проверяется")
                               : !state.reachable ? QStringLiteral("сервер не отвечает")
                               : state.encrypted ? QStringLiteral("соединение зашифровано")
                                                 : QStringLiteral("соединение не зашифровано");
    // The two-argument arg fills %1 and %2 in one pass and leaves %3 for the count.
    LedgerState->setText(QStringLiteral("Журнал мастерской: %1, %2; ждут передачи на сервер: %3")
                             .arg(server, connection)
                             .arg(state.pending));
}

// Fills the value and before columns for one row of RecordList. With no valid row it only disables
// the load button and leaves the values on screen as they were.
void HistoryWindow::showRecord(int row) {
    const bool valid = row >= 0 && row < static_cast<int>(records_.size());
    LoadButton->setEnabled(valid);
    if (!valid) return;
    const ParameterBlock record = parameterBlockOf(records_[static_cast<std::size_t>(row)]);
    // The records run from newest to oldest, so the one before in time is at row + 1. Of three
    // records, row 0 is compared with row 1, while row 2 has nothing older: its before column
    // stays empty and no value is marked.
    const bool hasBefore = row + 1 < static_cast<int>(records_.size());
    const std::optional<ParameterBlock> before =
        hasBefore ? std::optional(parameterBlockOf(records_[static_cast<std::size_t>(row + 1)]))
                  : std::nullopt;
    for (int position = 1; position <= kParameterCount; ++position) {
        const int value = record[position];
        // An absent older record is not a change. With 118 before and 120 now the row is marked;
        // with 120 in both it is not.
        const bool changed = before && (*before)[position] != value;
        const QString beforeText = before ? QString::number((*before)[position]) : QString();
        // The name item already belongs to the table and is only restyled; the other two are new
        // and are handed over by setItem, which deletes their predecessors.
        QTableWidgetItem* items[ValueColumnCount] = {
            ValueTable->item(position - 1, NameColumn),
            readOnlyItem(QString::number(value)),
            readOnlyItem(beforeText),
        };
        ValueTable->setItem(position - 1, ValueColumn, items[ValueColumn]);
        ValueTable->setItem(position - 1, BeforeColumn, items[BeforeColumn]);
        for (QTableWidgetItem* item : items) {
            QFont font = item->font();
            // Set in both directions, because the name item is reused: a mark from the record
            // shown earlier would otherwise remain on it.
            font.setBold(changed);
            item->setFont(font);
            item->setBackground(changed ? QBrush(kChangedBackground) : QBrush());
        }
    }
}

// Reads the marks that showRecord left. The value cells do not exist until a record has been
// shown, hence the null test, and the result is empty until then.
QStringList HistoryWindow::changedNames() const {
    QStringList names;
    for (int row = 0; row < ValueTable->rowCount(); ++row)
        if (ValueTable->item(row, ValueColumn) != nullptr &&
            ValueTable->item(row, ValueColumn)->font().bold())
            names << ValueTable->item(row, NameColumn)->text();
    return names;
}

// Takes the current row afresh and checks it again, so a click without a valid choice does
// nothing. An empty handler is allowed and skipped, since calling an empty std::function would
// throw. The window is not closed here.
void HistoryWindow::loadChosen() {
    const int row = RecordList->currentRow();
    if (row < 0 || row >= static_cast<int>(records_.size())) return;
    if (load_) load_(parameterBlockOf(records_[static_cast<std::size_t>(row)]));
}

}  // namespace tuner
