// Connecting, disconnecting, the front-panel commands, REFL/FORW and the DAC
// read-back.

#include "tuner/calibration/calibration_transfers.h"
#include "tuner/link/station_readings.h"
#include "tuner/windows/tuning_window.h"

#include "common/user_dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tuner {
namespace {
// Handles the exchanges with the station that start from this window. A handler passes runOnLine a
// job for the line worker and a callback; the job fills a shared result and the callback shows it
// in the widgets. A count of unfinished jobs makes further clicks wait in a queue, which is worked
// off in order once the line is idle. Disconnecting empties that queue and raises a generation
// number, so callbacks of older jobs are dropped.
const QString kNoConnectionMessage = QStringLiteral("Нет соединения со станцией...");
}

// Uses clicked rather than toggled, so setting a button or check box from code does not run its
// handler. The widgets must exist already.
void TForm1::connectHandlers() {
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    connect(BitBtn9, &QPushButton::clicked, this, [this] { BitBtn9Click(); });
    connect(BitBtn10, &QPushButton::clicked, this, [this] { BitBtn10Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(BitBtn22, &QPushButton::clicked, this, [this] { BitBtn22Click(); });
    const std::array<std::pair<QPushButton*, ControlCommand>, 8> controls = {{
        {BitBtn3, ControlCommand::ChannelUp},
        {BitBtn4, ControlCommand::ChannelDown},
        {BitBtn6, ControlCommand::Receive},
        {BitBtn19, ControlCommand::Squelch},
        {BitBtn14, ControlCommand::VolumeUp},
        {BitBtn16, ControlCommand::VolumeDown},
        {BitBtn17, ControlCommand::MinimumPower},
        {BitBtn18, ControlCommand::MaximumPower},
    }};
    // The command is copied into the lambda because the lambda outlives the loop variable.
    for (const auto& [button, command] : controls)
        connect(button, &QPushButton::clicked, this, [this, c = command] { controlCommandClick(c); });
    connect(BitBtn20, &QPushButton::clicked, this, [this] { controlCommandClick(ControlCommand::Masker); });
    connectCalibrationHandlers();
    connectReportHandlers();
}

// Posts a job and counts it until its completion has run. The job works with the link and must
// leave widgets alone; done is the part that may touch them.
void TForm1::runOnLine(TunerLineWorker::Job job, std::function<void()> done) {
    ++lineJobs_;
    // Shared by job and completion, so it lives until both are finished. The completion reads it
    // after the job has written it.
    auto status = std::make_shared<LineStatus>();
    line_->post(
        [job = std::move(job), status](TunerLink& link) {
            job(link);
            *status = {link.isOpen(), link.lineLost()};
        },
        [this, status, done = std::move(done), generation = lineGeneration_] {
            // Updated before done runs, because callbacks such as the one in controlCommandClick
            // look at lineStatus_ to learn how their own job ended.
            lineStatus_ = *status;
            --lineJobs_;
            // A job posted in generation 4 and finishing after a disconnect has made it 5 is still
            // counted down, but its callback is skipped.
            if (done && generation == lineGeneration_) done();
            runDeferred();
        });
}

// Returns true when the action was queued, and the caller must then return at once. The queued
// action calls the same handler again from its start.
bool TForm1::deferWhileLineBusy(std::function<void()> action) {
    if (lineJobs_ == 0) return false;
    deferred_.push_back(std::move(action));
    return true;
}

// An action that posts a job makes lineJobs_ nonzero and ends the loop; the completion of that job
// calls back here for the rest.
void TForm1::runDeferred() {
    while (lineJobs_ == 0 && !deferred_.empty()) {
        // Taken out of the queue before it runs, since the action may itself add to deferred_ or
        // clear it.
        const auto action = std::move(deferred_.front());
        deferred_.pop_front();
        action();
    }
}

void TForm1::BitBtn9Click() {
    if (deferWhileLineBusy([this] { BitBtn9Click(); })) return;
    struct Connect {
        bool opened = false;
        QString error;
        bool answered = false;
    };
    auto connect = std::make_shared<Connect>();
    // The port number is copied now, so choosing another port while the job waits does not change
    // this attempt.
    runOnLine(
        [connect, port = portNumber_](TunerLink& link) {
            link.SetUpPort();
            const auto opened = link.OpenPort(port);
            connect->opened = opened.ok();
            connect->error = opened.error();
            // The port stays open without an answer; the next connect closes and reopens it.
            if (connect->opened) connect->answered = link.probe();
        },
        [this, connect] {
            if (!connect->opened) {
                dialogs_.showMessage(connect->error);
                return;
            }
            // The buttons are left as they were, so connecting can be tried again at once.
            if (!connect->answered) {
                clearMemo();
                addMemoLine(kNoConnectionMessage);
                return;
            }
            BitBtn9->setEnabled(false);
            BitBtn10->setEnabled(true);
            // Clears the previous station's data first: readStationIdentity fills in just what the
            // new station answers, and old values would otherwise remain.
            forgetStation();
            clearMemo();
            addMemoLine(QStringLiteral("Связь установлена"));
            addMemoLine(QStringLiteral("Не забудьте выбрать Параметр"));
            addMemoLine(QStringLiteral("Диапазон всех вводимых значений: 0...255"));
            EnableWorkControls();
            timer_.setPhase(ReadbackTimer::ReadbackDue);
            readStationIdentity();
        });
}

void TForm1::readStationIdentity() {
    auto identity = std::make_shared<StationIdentity>();
    runOnLine(
        [identity](TunerLink& link) {
            *identity = tuner::readStationIdentity(link);
            // A cancelled exchange may have delivered one part of the identity; dropping the whole
            // keeps a partial answer out of the window.
            if (link.cancelled()) *identity = {};
        },
        [this, identity] {
            if (!isConnected()) return;  // the line went while asking
            if (identity->serial) {
                serialNumber_ = serialNumberText(*identity->serial);
                Edit8->setText(serialNumber_);
            }
            if (identity->date) {
                Button1->setText(processorDateCaption(*identity->date));
                processorDate_ = processorDateText(*identity->date);
            }
        });
}

void TForm1::forgetStation() {
    serialNumber_.clear();
    processorDate_.clear();
    Edit8->clear();
    Button1->setText(kProcessorDateCaption);
    BitBtn2->setText(kReadAllCaption);
}

// Unlike the other handlers here it does not wait for a busy line, because it is the way to stop
// an exchange.
void TForm1::BitBtn10Click() {
    // A read-back still pending would talk to a closed port; an exchange
    // under way ends after its current byte, and what was waiting for it is
    // dropped with it.
    timer_.cancel();
    deferred_.clear();
    // Raised before the disconnect job is posted, so that job carries the new number and its own
    // callback still runs.
    ++lineGeneration_;
    line_->cancel();
    DisableWorkControls();
    BitBtn10->setEnabled(false);
    // "Считать" and "Переписать ряд" give their button back when they end;
    // stopped here they do not end, and the next connect must find them usable.
    BitBtn13->setEnabled(true);
    BitBtn15->setEnabled(true);
    // May be queued behind an exchange that is still ending. Both are counted, so clicks deferred
    // in the meantime wait for the two of them.
    runOnLine(
        [](TunerLink& link) { link.disconnect(); },
        [this] {
            forgetStation();
            clearMemo();
            addMemoLine(QStringLiteral("Связь со станцией разорвана..."));
            addMemoLine(QStringLiteral("Если хотите продолжить работу со станцией незабудьте Подключиться"));
            BitBtn9->setEnabled(true);
            BitBtn10->setEnabled(false);
            BitBtn2->setEnabled(false);
        });
}

// Serves the buttons and also the keys, through runKeyDecision.
void TForm1::controlCommandClick(ControlCommand command) {
    if (deferWhileLineBusy([this, command] { controlCommandClick(command); })) return;
    auto sent = std::make_shared<bool>(false);
    runOnLine([sent, command](TunerLink& link) { *sent = link.sendControl(command); },
              [this, sent] {
                  if (!*sent && lineStatus_.lost) {
                      clearMemo();
                      addMemoLine(kNoConnectionMessage);
                      return;
                  }
                  timer_.startAfterCommand();
              });
}

void TForm1::showLineLost() {
    // The port is closed already; what is left is to show it as the read-back
    // time-out does, and to send nothing more on our own.
    timer_.cancel();
    BitBtn9->setEnabled(true);
    BitBtn10->setEnabled(false);
}

void TForm1::BitBtn5Click() {
    if (deferWhileLineBusy([this] { BitBtn5Click(); })) return;
    auto values = std::make_shared<std::optional<ReflForw>>();
    runOnLine([values](TunerLink& link) { *values = readReflForw(link); },
              [this, values] {
                  // Without an answer the memo keeps its text and no read-back is scheduled.
                  if (!*values) return;
                  clearMemo();
                  addMemoLine(reflForwText(**values));
                  timer_.startAfterCommand();
              });
}

void TForm1::CheckBox1Click() {
    if (deferWhileLineBusy([this] { CheckBox1Click(); })) return;
    DacReadbackToMemo([this] {
        if (!lineStatus_.lost) timer_.start();
    });
}

bool TForm1::linkInUse() const {
    // A port closed by "Отключиться" is not; one the line took away is, so
    // that the read-back says the station is gone.
    return lineStatus_.open || lineStatus_.lost;
}

void TForm1::Timer1Timer() {
    if (!linkInUse()) return;
    if (lineJobs_ > 0) {
        // Another exchange is under way: try again later.
        timer_.start();
        return;
    }
    // Locked while the values are read. If a disconnect comes in between, the callback is dropped
    // and these two are not enabled again here.
    GroupBox1->setEnabled(false);
    Panel3->setEnabled(false);
    DacReadbackToMemo([this] {
        GroupBox1->setEnabled(true);
        Panel3->setEnabled(true);
    });
}

// Calls after on the early exits as well as after a read, failed or not, because Timer1Timer
// relies on it to unlock its controls.
void TForm1::DacReadbackToMemo(std::function<void()> after) {
    // Holds after by reference, so it may be used just for the early returns, before after is
    // moved into the callback.
    const auto finish = [&after] {
        if (after) after();
    };
    if (!linkInUse()) return finish();
    // Cleared before the check box is tested, so unticking it removes the values shown.
    clearMemo();
    if (!CheckBox1->isChecked()) return finish();
    auto values = std::make_shared<std::optional<DacValues>>();
    runOnLine([values](TunerLink& link) { *values = DacReadback(link); },
              [this, values, after = std::move(after)] {
                  if (!*values) {
                      clearMemo();
                      addMemoLine(kNoConnectionMessage);
                      BitBtn9->setEnabled(true);
                      BitBtn10->setEnabled(false);
                  } else {
                      for (const QString& line : dacReadbackLines(**values)) addMemoLine(line);
                  }
                  if (after) after();
              });
}

}  // namespace tuner
