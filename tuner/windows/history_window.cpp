#include "tuner/windows/history_window.h"

#include "tuner/history/calibration_record.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tuner {
namespace {

enum RecordColumn { TimeColumn, BenchColumn, ActionColumn, ModelColumn, DateColumn, RecordColumnCount };
enum ValueColumn { NameColumn, ValueColumn, BeforeColumn, ValueColumnCount };

const QColor kChangedBackground(0xFF, 0xF0, 0xA0);

QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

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

}  // namespace

HistoryWindow::HistoryWindow(const QString& serialNumber, CalibrationRecords records, LoadHandler load,
                             QWidget* parent)
    : QDialog(parent), records_(std::move(records)), load_(std::move(load)) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(kHistoryWindowTitle);
    resize(980, 560);

    const QString station =
        serialNumber.isEmpty() ? kSerialNotReadText : QStringLiteral("станция %1").arg(serialNumber);
    Caption =
        new QLabel(records_.empty() ? QStringLiteral("%1: записей нет").arg(station)
                                    : QStringLiteral("%1: записей %2").arg(station, QString::number(records_.size())),
                   this);
    Caption->setObjectName(QStringLiteral("Caption"));

    RecordList = table(this, "RecordList",
                       {QStringLiteral("Время (UTC)"), QStringLiteral("Стенд"), QStringLiteral("Действие"),
                        QStringLiteral("Модель"), QStringLiteral("Дата процессора")});
    RecordList->setRowCount(static_cast<int>(records_.size()));
    for (int row = 0; row < static_cast<int>(records_.size()); ++row) {
        const CalibrationRecord& r = records_[static_cast<std::size_t>(row)];
        const QString texts[RecordColumnCount] = {r.recordedAt, r.bench, r.action, r.model, r.processorDate};
        for (int column = 0; column < RecordColumnCount; ++column)
            RecordList->setItem(row, column, readOnlyItem(texts[column]));
    }
    RecordList->resizeColumnsToContents();
    RecordList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    ValueTable = table(this, "ValueTable",
                       {QStringLiteral("Параметр"), QStringLiteral("Значение"), QStringLiteral("Было")});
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
    LoadButton->setEnabled(false);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    auto* tables = new QHBoxLayout;
    tables->addWidget(RecordList, 3);
    tables->addWidget(ValueTable, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(LoadButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Caption);
    layout->addLayout(tables);
    layout->addLayout(buttons);

    connect(RecordList, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { showRecord(row); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { loadChosen(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    if (!records_.empty()) RecordList->setCurrentCell(0, 0);
}

void HistoryWindow::showRecord(int row) {
    const bool valid = row >= 0 && row < static_cast<int>(records_.size());
    LoadButton->setEnabled(valid);
    if (!valid) return;
    const CalibrationRecord& record = records_[static_cast<std::size_t>(row)];
    const bool hasBefore = row + 1 < static_cast<int>(records_.size());
    const CalibrationRecord* before = hasBefore ? &records_[static_cast<std::size_t>(row + 1)] : nullptr;
    for (int position = 1; position <= kParameterCount; ++position) {
        const int value = record.values[position];
        const bool changed = before != nullptr && before->values[position] != value;
        const QString beforeText = before != nullptr ? QString::number(before->values[position]) : QString();
        QTableWidgetItem* items[ValueColumnCount] = {
            ValueTable->item(position - 1, NameColumn),
            readOnlyItem(QString::number(value)),
            readOnlyItem(beforeText),
        };
        ValueTable->setItem(position - 1, ValueColumn, items[ValueColumn]);
        ValueTable->setItem(position - 1, BeforeColumn, items[BeforeColumn]);
        for (QTableWidgetItem* item : items) {
            QFont font = item->font();
            font.setBold(changed);
            item->setFont(font);
            item->setBackground(changed ? QBrush(kChangedBackground) : QBrush());
        }
    }
}

QStringList HistoryWindow::changedNames() const {
    QStringList names;
    for (int row = 0; row < ValueTable->rowCount(); ++row)
        if (ValueTable->item(row, ValueColumn) != nullptr &&
            ValueTable->item(row, ValueColumn)->font().bold())
            names << ValueTable->item(row, NameColumn)->text();
    return names;
}

void HistoryWindow::loadChosen() {
    const int row = RecordList->currentRow();
    if (row < 0 || row >= static_cast<int>(records_.size())) return;
    if (load_) load_(records_[static_cast<std::size_t>(row)].values);
}

}  // namespace tuner
