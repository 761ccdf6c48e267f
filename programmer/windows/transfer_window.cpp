/*
 * Runs the exchanges with the station, such as writing, reading and the port search, on a worker
 * thread while the window stays live. A click handler checks its conditions, copies what the job
 * needs and gives runInBackground a job and a finishing step. The job reports progress through
 * queued calls, and the finishing step runs on the window's thread, where reads and writes are
 * recorded for the ledger and shown by finishRead or finishWrite. state_ is shared with the main
 * window, whose plan input is locked meanwhile. worker_ marks the job under way and cancel_ asks
 * it to stop.
 */
#include "programmer/windows/transfer_window.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "common/options_file.h"
#include "common/user_dialogs.h"
#include "ledger/workshop_ledger.h"
#include "programmer/link/port_search.h"
#include "programmer/link/programming_records.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/windows/programmer_shell.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QThread>

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The two boxes of a write, kept in the options file.
// The program in its ledger records.
const QString kProgramName = QStringLiteral("P_T17K");
// A verify that found differences lists this many in the memo.
constexpr int kDifferencesShown = 10;

// The client area of the design, and below it the write's boxes and the memo.
constexpr int kDesignHeight = 194;
// The height comes to 194 + 162 = 356. The memo, the lowest widget, ends at 194 + 89 + 67 = 350,
// which leaves a margin of 6; a new row needs both numbers moved.
constexpr QSize kWindowSize{265, kDesignHeight + 162};

// The parent owns the widget and deletes it. The geometry is relative to the parent, so the radio
// buttons are placed within Panel1.
template <class W>
W* make(QWidget* parent, const char* name, const QRect& geometry) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

}  // namespace

TForm1::TForm1(ProgrammerState& state, ProgrammerShell& shell, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      shell_(shell),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Прием и передача информации в станцию"));
    setFixedSize(kWindowSize);
    // The widgets must exist before loadBoxes sets them and before stopWorker can enable them.
    buildWidgets();
    loadBoxes();
    // Closing the program in the middle of an exchange ends it with the port closed.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TForm1::stopWorker);
}

// The job uses members of this window, so the thread has to end before they are destroyed. If
// aboutToQuit has already stopped it, the call does nothing.
TForm1::~TForm1() {
    stopWorker();
}

void TForm1::buildWidgets() {
    Gauge1 = make<QProgressBar>(this, "Gauge1", {16, 12, 25, 169});
    Gauge1->setOrientation(Qt::Vertical);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(false);

    StaticText1 = make<QLabel>(this, "StaticText1", {56, 12, 57, 25});
    StaticText1->setText(text(kIndicatorIdle));
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    BitBtn2 = make<QPushButton>(this, "BitBtn2", {128, 12, 125, 33});
    BitBtn2->setText(QStringLiteral("Запись данных "));
    BitBtn3 = make<QPushButton>(this, "BitBtn3", {128, 50, 125, 33});
    BitBtn3->setText(QStringLiteral("Чтение данных "));

    Panel1 = make<QWidget>(this, "Panel1", {48, 90, 209, 52});
    RadioButton1 = make<QRadioButton>(Panel1, "RadioButton1", {8, 6, 65, 17});
    RadioButton1->setText(QStringLiteral(" COM1"));
    RadioButton1->setToolTip(QStringLiteral("Верхний разъем"));
    RadioButton2 = make<QRadioButton>(Panel1, "RadioButton2", {8, 28, 65, 17});
    RadioButton2->setText(QStringLiteral(" COM2"));
    RadioButton2->setToolTip(QStringLiteral("Нижний разъем"));
    // Ticked before the toggled handlers are connected, so this does not set state_.PortNumber,
    // and openFromMenu can still take the port from the options file.
    RadioButton2->setChecked(true);
    BitBtn4 = make<QPushButton>(Panel1, "BitBtn4", {76, 10, 129, 31});
    BitBtn4->setText(QStringLiteral("USB"));

    BitBtn1 = make<QPushButton>(this, "BitBtn1", {128, 150, 125, 33});
    BitBtn1->setText(QStringLiteral("Выход"));

    // The box texts are longer than the window is wide: each box has its
    // text beside it in a wrapping label that ticks the box when clicked.
    auto box = [this](QCheckBox*& b, QLabel*& l, const char* name, const char* label, const QString& text,
                      int y, int lines) {
        // The label takes 18 pixels a line: the two-line text is 36 high and ends at 194 + 36 =
        // 230, just above the next label at 232.
        b = make<QCheckBox>(this, name, {12, y + 1, 20, 20});
        b->setAccessibleName(text);
        l = make<QLabel>(this, label, {34, y, 225, 18 * lines});
        l->setText(text);
        l->setWordWrap(true);
        l->setBuddy(b);
        l->installEventFilter(this);
    };
    box(CheckBox1, Label1, "CheckBox1", "Label1", QStringLiteral("Сохранять копию станции перед записью"),
        kDesignHeight, 2);
    box(CheckBox2, Label2, "CheckBox2", "Label2", QStringLiteral("Проверять запись чтением"),
        kDesignHeight + 38, 1);
    CompareButton = make<QPushButton>(this, "CompareButton", {8, kDesignHeight + 60, 249, 26});
    CompareButton->setText(QStringLiteral("Сравнить со станцией"));
    CompareButton->setToolTip(QStringLiteral("Прочитать станцию и показать, чем она отличается от плана"));
    Memo1 = make<QPlainTextEdit>(this, "Memo1", {8, kDesignHeight + 89, 249, 67});
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
    connect(CompareButton, &QPushButton::clicked, this, &TForm1::CompareClick);
    // A button that becomes ticked runs its click handler; unticking runs nothing.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton2Click();
    });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == Label1 || watched == Label2)) {
        QCheckBox* box = watched == Label1 ? CheckBox1 : CheckBox2;
        // click() changes the box as the user would, so toggled fires and the setting is saved.
        // The release goes no further than this filter.
        if (box->isEnabled()) box->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A box is ticked when the file has no value for it. The saving handlers are connected after the
// values are set, or loading could write the file back.
void TForm1::loadBoxes() {
    const OptionsFile options;
    CheckBox1->setChecked(options.readInteger(option::BackupBeforeWrite, 1) != 0);
    CheckBox2->setChecked(options.readInteger(option::VerifyAfterWrite, 1) != 0);
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this](bool on) { saveBox(option::BackupBeforeWrite, on); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { saveBox(option::VerifyAfterWrite, on); });
}

// A failed save leaves a line in the memo and the box keeps its new state. A write follows the
// box, not the file.
void TForm1::saveBox(OptionKey key, bool ticked) {
    // The options file is shared with the tuning tool: only this key changes
    // (an unreadable file is never replaced).
    OptionsFile options;
    if (const Result<> saved = options.writeString(key, ticked ? QStringLiteral("1") : QStringLiteral("0"));
        !saved)
        note(QStringLiteral("Настройка не сохранена: ") + saved.error());
}

void TForm1::note(const QString& line) {
    Memo1->appendPlainText(line);
}

// stationSerial_ takes the last serial number that is neither empty nor all zeros: after 170042
// and then 000000 it stays 170042. This happens without a ledger too; then nothing is posted.
void TForm1::record(const std::vector<ledger::ProgrammingRecord>& records) {
    for (const auto& r : records)
        if (!r.serialNumber.isEmpty() && r.serialNumber != QStringLiteral("000000"))
            stationSerial_ = r.serialNumber;
    // Posted: the ledger's own thread writes them, the window goes on.
    if (ledger_)
        for (const auto& r : records) ledger_->post(r);
}

void TForm1::openFromMenu() {
    if (auto* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    show();
    shell_.minimiseMain();
    // A search under way settles the port itself when it ends.
    if (state_.PortNumber != 0 || busy()) return;
    // No port is chosen yet, so the one in the options file is taken, or 2 if there is none. It is
    // assigned directly because setting a button that is already ticked, as button 2 is at the
    // start, emits no toggled and runs no handler.
    const int port = OptionsFile().readInteger(option::Port, 2);
    state_.PortNumber = static_cast<std::uint8_t>(port);
    if (port == 2) {
        tick(RadioButton2, true);
        tick(RadioButton1, false);
    } else {
        // A stored number other than 2 ticks button 1, and if the button was unticked its handler
        // then sets the port to 1.
        tick(RadioButton1, true);
        tick(RadioButton2, false);
    }
}

// The handler of a button that becomes ticked runs inside this call and sets the port, so a caller
// that needs another number has to assign it afterwards.
void TForm1::tick(QRadioButton* button, bool ticked) {
    // Both buttons may be unticked (after a search), which an exclusive group forbids.
    RadioButton1->setAutoExclusive(false);
    RadioButton2->setAutoExclusive(false);
    button->setChecked(ticked);
    // Exclusive again, so that a user's click on one button unticks the other.
    RadioButton1->setAutoExclusive(true);
    RadioButton2->setAutoExclusive(true);
}

void TForm1::RadioButton1Click() {
    state_.PortNumber = 1;
}
void TForm1::RadioButton2Click() {
    state_.PortNumber = 2;
}

// A visible window closes through closeEvent, which brings the main window back. A hidden one has
// nothing to close, so the main window is restored directly.
void TForm1::BitBtn1Click() {
    if (isVisible())
        close();
    else
        shell_.restoreMain();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window is "Выход", and only between exchanges.
    if (busy()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    shell_.restoreMain();
}

// The job calls these on the worker thread, where widgets must not be touched, so each copies its
// value and queues the work to the window's thread. The thread's finished signal is queued behind
// them, so the last notices are in the memo before the finishing step adds its own lines.
TransferEvents TForm1::liveEvents() {
    TransferEvents e;
    e.gauge = [this](int v) {
        QMetaObject::invokeMethod(
            this, [this, v] { Gauge1->setValue(v); }, Qt::QueuedConnection);
    };
    e.indicator = [this](const QString& t) {
        QMetaObject::invokeMethod(
            this, [this, t] { StaticText1->setText(t); }, Qt::QueuedConnection);
    };
    e.phase = [this](const QString& phase) {
        QMetaObject::invokeMethod(
            this, [this, phase] { note(phase + QStringLiteral("...")); }, Qt::QueuedConnection);
    };
    e.notice = [this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { note(text); }, Qt::QueuedConnection);
    };
    // The read's lines reach the main window's memo only with a whole image.
    return e;
}

// Locks the controls together with the main window's plan input, so the user cannot edit the plan
// between the start of a job and its finishing step. The gauge, indicator and memo are left alone
// to show progress.
void TForm1::setControlsEnabled(bool enabled) {
    for (QWidget* w :
         {static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn2), static_cast<QWidget*>(BitBtn3),
          static_cast<QWidget*>(Panel1), static_cast<QWidget*>(CompareButton),
          // a write goes on with the boxes it started with
          static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(Label1),
          static_cast<QWidget*>(Label2)})
        w->setEnabled(enabled);
    shell_.setPlanInputEnabled(enabled);
}

// The job runs on a new thread, done on the window's thread after it has ended. Callers check
// busy() first, because worker_ holds just one thread.
void TForm1::runInBackground(std::function<void()> job, std::function<void()> done) {
    // Cleared before the start, or a cancel left from an earlier stop would end the new job too.
    cancel_ = false;
    setControlsEnabled(false);
    QThread* thread = QThread::create(std::move(job));
    thread->setParent(this);
    worker_ = thread;
    connect(thread, &QThread::finished, this, [this, thread, done = std::move(done)] {
        thread->deleteLater();
        if (worker_ != thread) return;  // stopped by the program's end
        // Done comes after this and after the controls are enabled, so its messages appear over a
        // window that is ready for the next exchange.
        worker_ = nullptr;
        setControlsEnabled(true);
        done();
        emit workFinished();
    });
    thread->start();
}

// Blocks until the job returns, so the job has to watch cancel_. With worker_ null, a finished
// handler that still arrives skips done: nothing is recorded and no plan is replaced. shell_ must
// still be alive if a job is running, because the controls are enabled again.
void TForm1::stopWorker() {
    if (!worker_) return;
    cancel_ = true;
    worker_->wait();
    worker_ = nullptr;
    setControlsEnabled(true);
}

void TForm1::BitBtn2Click() {
    if (busy()) return;
    if (!state_.DataChecked) {
        dialogs_.showMessage(QStringLiteral("Введенные данные не будут переданы, так как они не проверены."));
        return;
    }
    const Result<QString> port = linkDeviceForPort(state_.PortNumber);
    if (!port) {
        dialogs_.showMessage(port.error());
        return;
    }
    const QString device = *port;
    Memo1->clear();
    SafeWriteOptions options;
    options.backup = CheckBox1->isChecked();
    options.verify = CheckBox2->isChecked();
    options.backupFolder = dataFilePath(QStringLiteral("backups"));
    // Shared by both steps: the job fills it on the worker thread, and the finishing step reads it
    // once that thread has ended, so no lock is needed.
    auto report = std::make_shared<SafeWriteReport>();
    // A copy, so the job does not read state_ from its own thread.
    const StationImage image = state_.image;
    const TransferEvents events = liveEvents();
    // The record keeps the plan as "Запись в файл" would save it.
    shell_.takeViewIntoState();
    const QString planName = shell_.planFileName();
    const QString planText = planFileText(state_);
    runInBackground(
        [=, this] {
            // Created inside the job, so the protocol lives and ends on the worker thread and is
            // gone before the finishing step runs.
            const auto protocol = protocolFactory_(device);
            *report = writeWithBackupAndVerify(*protocol, image, options, events, &cancel_);
        },
        [=, this] {
            // Comes before finishWrite, which returns early for a cancelled or failed write, so
            // the report goes to the records whatever the outcome.
            record(safeWriteRecords(*report, options, kProgramName, device, planName, planText));
            finishWrite(*report);
        });
}

// The backup lines come first, as a copy may exist even when the write was then cancelled or
// failed. The checks after them narrow the case down, and only a finished write without
// differences reaches the last line.
void TForm1::finishWrite(const SafeWriteReport& report) {
    if (!report.backupPath.isEmpty()) note(QStringLiteral("Копия станции: ") + report.backupPath);
    if (!report.backupNote.isEmpty()) note(report.backupNote);
    if (report.end == TransferEnd::Cancelled) return;
    if (report.end == TransferEnd::NotOpened) {
        StaticText1->setText(text(kIndicatorIdle));
        note(report.message);
        dialogs_.showMessage(report.message);
        return;
    }
    if (!report.message.isEmpty()) note(report.message);
    if (report.end != TransferEnd::Done || report.backupSaveFailed) return;
    if (!report.differences.isEmpty()) {
        note(QStringLiteral("Записанное не совпадает со станцией:"));
        // With 13 differences, 10 are listed and the line below counts the other 3; with exactly
        // 10 that line is left out.
        for (int i = 0; i < report.differences.size() && i < kDifferencesShown; ++i)
            note(report.differences[i]);
        if (report.differences.size() > kDifferencesShown)
            note(QStringLiteral("и еще отличий: %1").arg(report.differences.size() - kDifferencesShown));
        dialogs_.showMessage(QStringLiteral("Запись не подтверждена: ") + report.differences.first() +
                             QStringLiteral(". Повторите запись."));
        return;
    }
    // Without a verify the memo gives just the number of channels and does not call the write
    // confirmed.
    note(report.verified ? text(kVerifiedText)
                         : QStringLiteral("Записано каналов: %1").arg(state_.image.ChannelCount));
}

void TForm1::BitBtn3Click() {
    // mayReplacePlan is asked before anything changes, since a successful read replaces the plan.
    if (busy() || !shell_.mayReplacePlan()) return;
    StaticText1->setText(text(kIndicatorReading));
    const Result<QString> port = linkDeviceForPort(state_.PortNumber);
    if (!port) {
        StaticText1->setText(text(kIndicatorIdle));
        dialogs_.showMessage(port.error());
        return;
    }
    const QString device = *port;
    // From here state_ holds the plan as it stands on the screen, and a read that fails leaves it
    // so.
    shell_.takeViewIntoState();
    Memo1->clear();
    auto result = std::make_shared<ReadResult>();
    const TransferEvents events = liveEvents();
    runInBackground([=, this] { *result = protocolFactory_(device)->read(events, &cancel_); },
                    [=, this] {
                        record({stationReadRecord(*result, kProgramName, ledger::kActionRead, device, {})});
                        finishRead(*result);
                    });
}

// Only Done goes past the switch; the other ends return before state_ or the plan's windows are
// touched. A port that did not open and a refusal also bring up a dialog, while a timeout just
// adds memo lines.
void TForm1::finishRead(const ReadResult& result) {
    switch (result.end) {
        case TransferEnd::Cancelled:
            return;
        case TransferEnd::NotOpened:
            StaticText1->setText(text(kIndicatorIdle));
            note(result.message);
            dialogs_.showMessage(result.message);
            return;
        case TransferEnd::Refused:
            note(result.message);
            dialogs_.showMessage(result.message);
            return;
        case TransferEnd::TimedOut:
            // "AK" stays; the plan on the screen is the one before the read.
            note(readShortText(result));
            if (!result.message.isEmpty()) note(result.message);
            return;
        case TransferEnd::Done:
            break;
    }
    // Takes the read into state_, from which the windows are then filled, so it has to come before
    // them. If the result is not complete, nothing is redrawn and planReadFromStation is not
    // called.
    const ReadApplied applied = applyReadResult(result, state_);
    if (!applied.complete) return;
    if (applied.profile) shell_.applyProfileWindowSteps(*applied.profile);
    shell_.showTableFromState();
    shell_.showSettingsFromState();
    shell_.setGridVisible(true);
    shell_.tickModuleItem(state_.ModuleType);
    shell_.planReadFromStation();
    note(QStringLiteral("Прочитано каналов: %1").arg(state_.image.ChannelCount));
}

void TForm1::BitBtn4Click() {
    if (busy()) return;
    tick(RadioButton1, false);
    tick(RadioButton2, false);
    // 0 stands for no port. Unticking runs no handler, so the number stays 0 until the search
    // ends, and also if the search is stopped, because the finishing step is then skipped.
    state_.PortNumber = 0;
    BitBtn4->setText(text(kSearchingCaption));
    auto found = std::make_shared<int>(0);
    runInBackground([=, this] { *found = searchStationPort({}, &cancel_); },
                    [=, this] {
                        // A search that finds nothing leaves 0 and the not-found caption. A port
                        // that is found, say 7, goes into state_ alone: both radio buttons stay
                        // unticked, and openFromMenu keeps the number because it is not 0.
                        state_.PortNumber = static_cast<std::uint8_t>(*found);
                        BitBtn4->setText(text(state_.PortNumber != 0 ? kFoundCaption : kNotFoundCaption));
                    });
}
