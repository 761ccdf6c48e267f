#pragma once
// TForm1 "Ручная настройка радиостанции TM17": the one window of the tuning
// tool. Its widgets keep their design names; the handlers read them, call the
// cores (options, link, calibration, report) and write the results back. The
// exchanges with the station run on the line thread: the window keeps
// painting and "Отключиться" answers while they run; a click on anything else
// that talks to the station waits until the exchange under way is over.

#include "tuner/calibration/options_file.h"
#include "tuner/calibration/parameter_block.h"
#include "tuner/calibration/parameter_texts.h"
#include "tuner/link/readback_timer.h"
#include "tuner/link/tuner_line_worker.h"
#include "tuner/windows/key_map.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QToolButton;
class UserDialogs;

namespace ledger {
class WorkshopLedger;
}

namespace tuner {

class StringGrid;
class ReportSession;
class HistoryWindow;

class TForm1 : public QWidget {
public:
    explicit TForm1(UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Value fields and their panel.
    QFrame* Panel1 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
              *Edit6 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr, *Edit11 = nullptr, *Edit12 = nullptr,
              *Edit13 = nullptr, *Edit14 = nullptr, *Edit15 = nullptr, *Edit16 = nullptr, *Edit17 = nullptr,
              *Edit18 = nullptr, *Edit19 = nullptr;
    // "Шаг перестройки".
    QFrame* Panel3 = nullptr;
    QLabel* Panel3Caption = nullptr;
    QRadioButton *RadioButton3 = nullptr, *RadioButton4 = nullptr, *RadioButton5 = nullptr,
                 *RadioButton6 = nullptr, *RadioButton7 = nullptr, *RadioButton8 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QPushButton *BitBtn11 = nullptr, *BitBtn15 = nullptr;
    StringGrid* StringGrid1 = nullptr;
    // " Работа с портом ".
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QPushButton *BitBtn9 = nullptr, *BitBtn10 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    // " Органы управления ".
    QGroupBox* GroupBox1 = nullptr;
    QPushButton *BitBtn3 = nullptr, *BitBtn4 = nullptr, *BitBtn5 = nullptr, *BitBtn6 = nullptr,
                *BitBtn7 = nullptr, *BitBtn8 = nullptr, *BitBtn14 = nullptr, *BitBtn16 = nullptr,
                *BitBtn17 = nullptr, *BitBtn18 = nullptr, *BitBtn19 = nullptr, *BitBtn20 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    // Serial number and processor date.
    QFrame* Panel4 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QPushButton *BitBtn12 = nullptr, *BitBtn13 = nullptr, *BitBtn21 = nullptr, *Button1 = nullptr;
    QPushButton* BitBtn25 = nullptr;  // "История"
    // Model choice and report.
    QFrame* Panel5 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtn22 = nullptr;
    QLineEdit* Edit20 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton *BitBtn23 = nullptr, *BitBtn24 = nullptr;
    // Message area.
    QFrame* Panel2 = nullptr;
    QTextEdit* Memo1 = nullptr;

    // Message area.
    void clearMemo();
    void addMemoLine(const QString& line);
    QStringList memoLines() const;

    // State the tests look at.
    int PortNumber() const { return portNumber_; }
    const QString& StationModel() const { return stationModel_; }
    const ParameterBlock& parameterBlock() const { return block_; }
    int SelectedParameter() const { return selectedParameter_; }
    QPoint SelectedLevelCell() const { return selectedLevelCell_; }
    ReadbackTimer& readbackTimer() { return timer_; }
    // The line itself, for tests, and only while lineIdle().
    TunerLink& link() { return line_->link(); }
    // No exchange under way and none waiting for one to end.
    bool lineIdle() const { return lineJobs_ == 0 && deferred_.empty(); }
    // The serial number and processor date this connection received (empty
    // when the station did not give them), as the history records take them.
    const QString& serialNumber() const { return serialNumber_; }
    const QString& processorDate() const { return processorDate_; }
    bool isConnected() const;
    // The value field of a position (18..34), else nullptr.
    QLineEdit* valueField(int position) const;

    void LoadPreset();
    void ApplyModelLabels(const QString& model);
    void EnableWorkControls();
    void DisableWorkControls();

    // Handlers.
    void RadioButton1Click();
    void RadioButton2Click();
    void BitBtn22Click();
    void BitBtn9Click();
    void BitBtn10Click();
    void BitBtn5Click();
    void CheckBox1Click();
    void controlCommandClick(ControlCommand command);
    void Timer1Timer();
    // The station hung up or the cable was pulled.
    void showLineLost();
    // Runs `after` once the read-back is over (at once when none ran).
    void DacReadbackToMemo(std::function<void()> after = {});
    // Calibration.
    void valueFieldEnter(int position);
    void StringGrid1SelectCell(int column, int row);
    void BitBtn7Click();
    void BitBtn8Click();
    void enterAction();
    void BitBtn11Click();
    void BitBtn15Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn21Click();
    void BitBtn13Click();
    void Button1Click();
    // History.
    void BitBtn25Click();
    ledger::WorkshopLedger& ledger() { return *ledger_; }
    HistoryWindow* historyWindow() const;
    // Report.
    void SpeedButton1Click();
    void BitBtn23Click();
    void BitBtn24Click();
    ReportSession& report() { return *report_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void connectHandlers();
    void connectCalibrationHandlers();
    void connectReportHandlers();
    void start();
    void setWorkControlsEnabled(bool enabled);
    bool linkInUse() const;
    // Runs job on the line thread, then done here; done is dropped when
    // "Отключиться" came in between.
    void runOnLine(TunerLineWorker::Job job, std::function<void()> done = {});
    // True when an exchange is under way: action is kept and runs when the
    // line is free, as a click on a busy window would.
    bool deferWhileLineBusy(std::function<void()> action);
    void runDeferred();
    // Forgets what the last connection told about its station.
    void forgetStation();
    // The serial number and processor date, read once right after connecting.
    void readStationIdentity();
    void saveModelAndLoadPreset();
    bool FormKeyDown(int key, bool alt);
    void runKeyDecision(const KeyDecision& decision);
    void stepSelected(bool up);

    ParameterTexts screenTexts() const;
    void showTexts(const ParameterTexts& texts);
    void showBlock();
    void paintFieldSelection(int position);
    int tuningStep() const;
    // The 34 values of block_ after the header of the options file.
    // whenTaken runs on the line thread once the station has taken the block.
    void writeBlock(TunerLink::StopRule stopOnMissing, std::function<void(const TunerLink::Result&)> done,
                    std::function<void()> whenTaken = {});
    // One history record of a complete block read or write.
    void recordHistory(const QString& action, const ParameterBlock& values);
    void loadFromHistory(const ParameterBlock& values);
    void showLedgerNotice(const QString& notice);

    UserDialogs& dialogs_;
    OptionsFile options_;
    std::unique_ptr<TunerLineWorker> line_;
    ReadbackTimer timer_;
    int portNumber_ = 2;
    QString stationModel_;
    ParameterBlock block_;
    int selectedParameter_ = 0;
    QPoint selectedLevelCell_{0, 0};
    QString serialNumber_;   // received in this connection (on connecting or by "Считать")
    QString processorDate_;  // received in this connection; empty before
    QPointer<QWidget> historyWindow_;
    struct LineStatus {
        bool open = false;
        bool lost = false;  // see TunerLink::lineLost
    };
    LineStatus lineStatus_;   // as the last exchange left the line
    int lineJobs_ = 0;        // exchanges posted and not yet done here
    int lineGeneration_ = 0;  // counts the "Отключиться" clicks
    std::deque<std::function<void()>> deferred_;
    bool centred_ = false;
    QString startMessage_;  // a start-up refusal, shown once the window is up
    std::unique_ptr<ReportSession> report_;
    std::unique_ptr<ledger::WorkshopLedger> ledger_;
    // Key events already handled while the toolkit passes them up the parents.
    const QEvent* lastKeyEvent_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;  // an editor may be gone by the next key
};

}  // namespace tuner
