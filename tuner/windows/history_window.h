#pragma once
// "История": the calibration records of the connected station, newest first,
// as the workshop ledger lists them (asked for when the window opens, shown
// when they come). For the chosen record every value stands beside the one of
// the record before it (the next older one), the changed ones marked;
// "Загрузить" puts the chosen record's 34 values into the block as "Обновить"
// does with a numeric series. Nothing goes to the station until "Запись".
// "Дрейф" shows every record's values side by side and as a plot; below,
// the programming records of the same station.
// A line says where the ledger is, whether the server's connection is
// encrypted and how many records wait for the server.

#include "ledger/workshop_ledger.h"
#include "tuner/calibration/calibration_ledger.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tuner {

class DriftView;

inline const QString kHistoryWindowTitle = QStringLiteral("История");

class HistoryWindow : public QDialog {
public:
    using LoadHandler = std::function<void(const ParameterBlock&)>;
    HistoryWindow(const QString& serialNumber, ledger::WorkshopLedger& ledger, LoadHandler load,
                  QWidget* parent = nullptr);

    QLabel* Caption = nullptr;
    QLabel* LedgerState = nullptr;       // where the records are, encryption, records waiting
    QTableWidget* RecordList = nullptr;  // one row a record
    QTableWidget* ValueTable = nullptr;  // one row a value: name, value, value before
    QTabWidget* Pages = nullptr;         // "Записи", "Дрейф"
    DriftView* Drift = nullptr;
    QTableWidget* ProgrammingList = nullptr;  // the plan's writes, reads and checks of the same station
    QPushButton* LoadButton = nullptr;        // "Загрузить"
    QPushButton* CloseButton = nullptr;       // "Закрыть"

    const CalibrationRecords& records() const { return records_; }
    // The ledger's answer has come.
    bool listed() const { return listed_; }
    // Rows of ValueTable marked as changed against the record before.
    QStringList changedNames() const;

private:
    void showStation(const ledger::StationRecords& records, const QString& note);
    void showLedgerState(const ledger::ServerState& state);
    void showRecord(int row);
    void loadChosen();

    QString serialNumber_;
    const ledger::LedgerSettings settings_;
    CalibrationRecords records_;
    LoadHandler load_;
    bool listed_ = false;
};

}  // namespace tuner
