#pragma once
// TForm1 "Прием и передача информации в станцию": writes the checked image
// into a station (with a backup of the station's plan first and a read-back
// verify after, as the two boxes say), reads a station's image back, and
// chooses the port. The byte exchanges run on a worker thread; the window
// shows their progress live, phase by phase, and keeps its buttons disabled
// until they end. Its memo says how each exchange ended.

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "common/options_file.h"
#include "ledger/ledger_records.h"
#include "programmer/link/safe_write.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class ProgrammerShell;
namespace ledger {
class WorkshopLedger;
}
class UserDialogs;
struct ProgrammerState;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1(ProgrammerState& state, ProgrammerShell& shell, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // N17Click: show this window, minimise the main one and settle PortNumber.
    void openFromMenu();
    // The station's protocol on a device (the serial line by default).
    void setProtocolFactory(StationProtocolFactory factory) { protocolFactory_ = std::move(factory); }
    // Where every backup, write, verify, read and comparison is recorded;
    // none without one.
    void setLedger(ledger::WorkshopLedger* ledger) { ledger_ = ledger; }
    // The serial number of the station last written or read here; empty before.
    QString stationSerial() const { return stationSerial_; }
    // True while a transfer or a port search runs.
    bool busy() const { return worker_ != nullptr; }
    // Ends a running exchange within a byte, with the port closed.
    void stopExchange() { stopWorker(); }

    QProgressBar* Gauge1;
    QLabel* StaticText1;
    QPushButton* BitBtn1;  // "Выход"
    QPushButton* BitBtn2;  // "Запись данных "
    QPushButton* BitBtn3;  // "Чтение данных "
    QWidget* Panel1;       // the port controls
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* BitBtn4;        // "USB"
    QCheckBox* CheckBox1;        // "Сохранять копию станции перед записью"
    QCheckBox* CheckBox2;        // "Проверять запись чтением"
    QLabel* Label1;              // CheckBox1's text, wrapped to the window's width
    QLabel* Label2;              // CheckBox2's text
    QPlainTextEdit* Memo1;       // how the exchanges ended
    QPushButton* CompareButton;  // "Сравнить со станцией"

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void RadioButton1Click();
    void RadioButton2Click();
    // Reads the station and lists in the memo how it differs from the plan
    // shown; the plan stays as it is.
    void CompareClick();

signals:
    void workFinished();

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    TransferEvents liveEvents();
    void setControlsEnabled(bool enabled);
    // Runs job on a worker thread, then done on this one.
    void runInBackground(std::function<void()> job, std::function<void()> done);
    void stopWorker();
    void finishRead(const ReadResult& result);
    void finishWrite(const SafeWriteReport& report);
    void finishCompare(const struct StationComparison& comparison);
    void record(const std::vector<ledger::ProgrammingRecord>& records);
    void note(const QString& line);
    void loadBoxes();
    void saveBox(OptionKey key, bool ticked);
    void tick(QRadioButton* button, bool ticked);

    ProgrammerState& state_;
    ProgrammerShell& shell_;
    UserDialogs& dialogs_;
    QThread* worker_ = nullptr;
    std::atomic<bool> cancel_{false};
    StationProtocolFactory protocolFactory_ = openStationProtocol;
    ledger::WorkshopLedger* ledger_ = nullptr;
    QString stationSerial_;
};
