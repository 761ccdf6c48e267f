#pragma once
// The drift of one station's calibration over its records: a table of the 34
// values (a row a record, newest first; a column a value) with every value
// that differs from the station's first record marked, and a plot of the
// chosen values over time.

#include "tuner/calibration/calibration_ledger.h"

#include <QWidget>

class QChartView;
class QListWidget;
class QTableWidget;

namespace tuner {

class DriftView : public QWidget {
public:
    explicit DriftView(QWidget* parent = nullptr);

    // Newest first, as the ledger lists them.
    void setRecords(const CalibrationRecords& records);

    QTableWidget* DriftTable = nullptr;  // column 0 the time, then positions 1..34
    QListWidget* ValueChoice = nullptr;  // a checkable item a value: what the plot shows
    QChartView* DriftChart = nullptr;

    // Cells of DriftTable marked as changed against the first record ("CORF@0": row 0).
    QStringList changedCells() const;
    // The names of the values the plot shows.
    QStringList plottedNames() const;

private:
    void replot();

    CalibrationRecords records_;
};

}  // namespace tuner
