#pragma once
// "Станция → Журнал станции": everything the workshop ledger holds about one
// station, programming and calibration, newest first, for the station last
// connected or a serial number typed in. A programming record's plan opens in
// the editor as one undoable step, marked modified and not checked.

#include "ledger/ledger_records.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ledger {
class WorkshopLedger;
}

class StationJournalWindow : public QWidget {
    Q_OBJECT
public:
    // Takes a record's plan text and a name for its undo step.
    using OpenPlan = std::function<bool(const QString& planText, const QString& what)>;

    StationJournalWindow(ledger::WorkshopLedger& ledger, OpenPlan openPlan, QWidget* parent = nullptr);

    // Shows the window and asks the ledger for the station's records (the
    // serial number typed in stays when serialNumber is empty).
    void openFor(const QString& serialNumber);

    QLineEdit* SerialEdit;
    QPushButton* ShowButton;      // "Показать"
    QTableWidget* RecordList;     // one row a record, newest first
    QPushButton* OpenPlanButton;  // "Открыть план"
    QLabel* Caption;              // the station and how many records, or why none

    // One line of the list: a programming or a calibration record.
    struct Entry {
        QString recordedAt;
        bool programming = false;
        std::size_t index = 0;  // into the records listed
    };

signals:
    // The ledger's answer is on the screen.
    void listed();

private:
    void ask();
    void showRecords(const QString& serialNumber, const ledger::StationRecords& records, const QString& note);
    const ledger::ProgrammingRecord* chosenProgramming() const;
    void openChosen();

    ledger::WorkshopLedger& ledger_;
    OpenPlan openPlan_;
    QString asked_;  // the serial number whose records are awaited or shown
    ledger::StationRecords records_;
    std::vector<Entry> entries_;
};
