/*
 * Turns a list of calibration records into a table with the deviations marked and a line chart of
 * the ticked values. setRecords stores the records, refills the table and calls replot; ticking a
 * value calls replot alone, which rebuilds the chart from the stored records. Parameter positions
 * count from 1 and equal the table's column numbers, while the items of ValueChoice count from 0.
 * The marks live in the table items themselves, and changedCells reads them back from there.
 */
#include "tuner/windows/drift_view.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineSeries>
#include <QListWidget>
#include <QTableWidget>
#include <QValueAxis>

namespace tuner {
namespace {

// Goes together with a bold font; changedCells tests the font, not this colour.
const QColor kChangedBackground(0xFF, 0xF0, 0xA0);
// Plotted when the window opens: the frequency correction and the deviation.
const QStringList kFirstPlotted{QStringLiteral("CORF"), QStringLiteral("DEV")};

QDateTime recordTime(const CalibrationRecord& r) {
    return QDateTime::fromString(r.recordedAt, Qt::ISODateWithMs);
}

}  // namespace

DriftView::DriftView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DriftView"));
    QStringList headers{QStringLiteral("Время (UTC)")};
    // Column 0 holds the time, so the value at position 1 lands in column 1 and no offset is
    // needed between the two.
    for (int position = 1; position <= kParameterCount; ++position) headers << historyValueName(position);
    DriftTable = new QTableWidget(0, static_cast<int>(headers.size()), this);
    DriftTable->setObjectName(QStringLiteral("DriftTable"));
    DriftTable->setHorizontalHeaderLabels(headers);
    DriftTable->verticalHeader()->hide();
    DriftTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DriftTable->verticalHeader()->setDefaultSectionSize(DriftTable->fontMetrics().height() + 4);

    ValueChoice = new QListWidget(this);
    ValueChoice->setObjectName(QStringLiteral("ValueChoice"));
    for (int position = 1; position <= kParameterCount; ++position) {
        auto* item = new QListWidgetItem(historyValueName(position), ValueChoice);
        // Without the selectable flag a row can only be ticked, so no highlight competes with the
        // check mark.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(kFirstPlotted.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    // Measured with a long value name plus room for the check box, so that the list leaves the
    // remaining width to the chart.
    ValueChoice->setMaximumWidth(
        ValueChoice->fontMetrics().horizontalAdvance(QStringLiteral("UNCH_OFF140_146")) + 48);

    DriftChart = new QChartView(new QChart, this);
    DriftChart->setObjectName(QStringLiteral("DriftChart"));
    DriftChart->setRenderHint(QPainter::Antialiasing);
    DriftChart->setMinimumHeight(220);

    auto* plot = new QHBoxLayout;
    plot->addWidget(ValueChoice);
    plot->addWidget(DriftChart, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DriftTable, 1);
    layout->addLayout(plot, 1);

    // Connected after the items got their first check states: setting those also raises
    // itemChanged, and replot needs the chart, which did not exist yet.
    connect(ValueChoice, &QListWidget::itemChanged, this, [this] { replot(); });
}

void DriftView::setRecords(const CalibrationRecords& records) {
    records_ = records;
    DriftTable->setRowCount(static_cast<int>(records_.size()));
    // back() on an empty list is undefined, so the empty case leaves early, after replot has
    // cleared the old lines.
    if (records_.empty()) {
        replot();
        return;
    }
    const ParameterBlock first = parameterBlockOf(records_.back());  // the oldest
    for (int row = 0; row < static_cast<int>(records_.size()); ++row) {
        const CalibrationRecord& r = records_[static_cast<std::size_t>(row)];
        const ParameterBlock values = parameterBlockOf(r);
        // setItem hands the item to the table, which deletes the one it replaces; marks from an
        // earlier list go with it.
        DriftTable->setItem(row, 0, new QTableWidgetItem(r.recordedAt));
        for (int position = 1; position <= kParameterCount; ++position) {
            auto* item = new QTableWidgetItem(QString::number(values[position]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Each row is compared with the oldest record, not with its neighbour. If a value runs
            // 100, 104, 104 from oldest to newest, both later rows are marked. The oldest row is
            // compared with itself and stays plain.
            if (values[position] != first[position]) {
                item->setBackground(kChangedBackground);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setToolTip(QStringLiteral("в первой записи %1").arg(first[position]));
            }
            DriftTable->setItem(row, position, item);
        }
    }
    DriftTable->resizeColumnsToContents();
    replot();
}

// Bold is the test for a mark, so any other use of bold in the value columns would be reported as
// a change.
QStringList DriftView::changedCells() const {
    QStringList cells;
    for (int row = 0; row < DriftTable->rowCount(); ++row)
        for (int column = 1; column < DriftTable->columnCount(); ++column)
            if (const QTableWidgetItem* item = DriftTable->item(row, column); item && item->font().bold())
                cells << QStringLiteral("%1@%2").arg(historyValueName(column)).arg(row);
    return cells;
}

// A ticked value has a series even when there are no records, so its name is listed then too.
QStringList DriftView::plottedNames() const {
    QStringList names;
    for (QAbstractSeries* series : DriftChart->chart()->series()) names << series->name();
    return names;
}

void DriftView::replot() {
    QChart* chart = DriftChart->chart();
    // removeAllSeries deletes the series, but removeAxis only hands the axis back to the caller,
    // hence the delete below. Without it each tick of a value would leave two axes behind.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("dd.MM.yy HH:mm"));
    time->setTitleText(QStringLiteral("Время (UTC)"));
    auto* value = new QValueAxis;
    value->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(value, Qt::AlignLeft);
    // Starts inverted, so that the first point sets both ends and low > high afterwards means that
    // no point was drawn.
    int low = 255, high = 0;
    for (int position = 1; position <= kParameterCount; ++position) {
        if (ValueChoice->item(position - 1)->checkState() != Qt::Checked) continue;
        auto* series = new QLineSeries;
        series->setName(historyValueName(position));
        series->setPointsVisible(true);
        // Oldest on the left.
        for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
            const int v = parameterBlockOf(*it)[position];
            series->append(static_cast<qreal>(recordTime(*it).toMSecsSinceEpoch()), v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // The series must be in the chart before it can be attached to the chart's axes.
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(value);
    }
    if (!records_.empty()) {
        QDateTime from = recordTime(records_.back()), to = recordTime(records_.front());
        // A single record gives a range of zero width; a minute is added so that the point has an
        // axis to stand on.
        if (from == to) to = from.addSecs(60);
        time->setRange(from, to);
    }
    // With nothing drawn the full 0 to 255 is shown. Otherwise two units of margin are added
    // within those limits: values from 100 to 104 give 98 to 106, and values from 1 to 255 give 0
    // to 255.
    if (low > high) low = 0, high = 255;
    value->setRange(std::max(0, low - 2), std::min(255, high + 2));
    chart->legend()->setAlignment(Qt::AlignRight);
}

}  // namespace tuner
