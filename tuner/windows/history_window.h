#pragma once
// "История": the calibration records of the connected station, newest first.
// For the chosen record every value stands beside the one of the record
// before it (the next older one), the changed ones marked; "Загрузить" puts
// the chosen record's 34 values into the block as "Обновить" does with a
// numeric series. Nothing goes to the station until "Запись".

#include "tuner/history/calibration_record.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tuner {

inline const QString kHistoryWindowTitle = QStringLiteral("История");

class HistoryWindow : public QDialog {
public:
    using LoadHandler = std::function<void(const ParameterBlock&)>;
    HistoryWindow(const QString& serialNumber, CalibrationRecords records, LoadHandler load,
                  QWidget* parent = nullptr);

    QLabel* Caption = nullptr;
    QTableWidget* RecordList = nullptr;  // one row a record
    QTableWidget* ValueTable = nullptr;  // one row a value: name, value, value before
    QPushButton* LoadButton = nullptr;   // "Загрузить"
    QPushButton* CloseButton = nullptr;  // "Закрыть"

    const CalibrationRecords& records() const { return records_; }
    // Rows of ValueTable marked as changed against the record before.
    QStringList changedNames() const;

private:
    void showRecord(int row);
    void loadChosen();

    CalibrationRecords records_;
    LoadHandler load_;
};

}  // namespace tuner
