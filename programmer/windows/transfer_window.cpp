#include "programmer/windows/transfer_window.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "common/user_dialogs.h"
#include "programmer/windows/programmer_shell.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/link/port_search.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QThread>

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

template <class W>
W* make(QWidget* parent, const char* name, const QRect& geometry) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

}  // namespace

TForm1::TForm1(ProgrammerState& state, ProgrammerShell& shell, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      state_(state), shell_(shell), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Прием и передача информации в станцию"));
    setFixedSize(265, 194);
    buildWidgets();
    // Closing the program in the middle of an exchange ends it with the port closed.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TForm1::stopWorker);
}

TForm1::~TForm1() { stopWorker(); }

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
    RadioButton2->setChecked(true);
    BitBtn4 = make<QPushButton>(Panel1, "BitBtn4", {76, 10, 129, 31});
    BitBtn4->setText(QStringLiteral("USB"));

    BitBtn1 = make<QPushButton>(this, "BitBtn1", {128, 150, 125, 33});
    BitBtn1->setText(QStringLiteral("Выход"));

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
    // A button that becomes ticked runs its click handler; unticking runs nothing.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton2Click();
    });
}

void TForm1::openFromMenu() {
    if (auto* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    show();
    shell_.minimiseMain();
    // A search under way settles the port itself when it ends.
    if (state_.PortNumber != 0 || busy()) return;
    const auto options = loadIniFile(configFilePath(QString::fromLatin1(kOptionsFileName)));
    const int port = options ? options->readInteger(QStringLiteral("All"), QStringLiteral("Port"), 2) : 2;
    state_.PortNumber = static_cast<std::uint8_t>(port);
    if (port == 2) {
        tick(RadioButton2, true);
        tick(RadioButton1, false);
    } else {
        tick(RadioButton1, true);
        tick(RadioButton2, false);
    }
}

void TForm1::tick(QRadioButton* button, bool ticked) {
    // Both buttons may be unticked (after a search), which an exclusive group forbids.
    RadioButton1->setAutoExclusive(false);
    RadioButton2->setAutoExclusive(false);
    button->setChecked(ticked);
    RadioButton1->setAutoExclusive(true);
    RadioButton2->setAutoExclusive(true);
}

void TForm1::RadioButton1Click() { state_.PortNumber = 1; }
void TForm1::RadioButton2Click() { state_.PortNumber = 2; }

void TForm1::BitBtn1Click() {
    close();
    shell_.restoreMain();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // "Выход" is the way back, and only between exchanges.
    if (busy()) event->ignore();
    else QWidget::closeEvent(event);
}

TransferEvents TForm1::liveEvents() {
    TransferEvents e;
    e.gauge = [this](int v) {
        QMetaObject::invokeMethod(this, [this, v] { Gauge1->setValue(v); }, Qt::QueuedConnection);
    };
    e.indicator = [this](const QString& t) {
        QMetaObject::invokeMethod(this, [this, t] { StaticText1->setText(t); }, Qt::QueuedConnection);
    };
    e.memoCleared = [this] {
        QMetaObject::invokeMethod(this, [this] {
            state_.generalSettings.clear();
            shell_.showSettingsFromState();
        }, Qt::QueuedConnection);
    };
    e.memoLine = [this](const QString& line) {
        QMetaObject::invokeMethod(this, [this, line] {
            state_.generalSettings << line;
            shell_.showSettingsFromState();
        }, Qt::QueuedConnection);
    };
    return e;
}

void TForm1::setControlsEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn2),
                       static_cast<QWidget*>(BitBtn3), static_cast<QWidget*>(Panel1)})
        w->setEnabled(enabled);
    shell_.setPlanInputEnabled(enabled);
}

void TForm1::runInBackground(std::function<void()> job, std::function<void()> done) {
    cancel_ = false;
    setControlsEnabled(false);
    QThread* thread = QThread::create(std::move(job));
    thread->setParent(this);
    worker_ = thread;
    connect(thread, &QThread::finished, this, [this, thread, done = std::move(done)] {
        thread->deleteLater();
        if (worker_ != thread) return;  // stopped by the program's end
        worker_ = nullptr;
        setControlsEnabled(true);
        done();
        emit workFinished();
    });
    thread->start();
}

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
    QString why;
    const QString device = linkDeviceForPort(state_.PortNumber, &why);
    if (device.isEmpty()) {
        dialogs_.showMessage(why);
        return;
    }
    auto result = std::make_shared<WriteResult>();
    const StationImage image = state_.image;
    const TransferEvents events = liveEvents();
    runInBackground(
        [=, this] {
            *result = protocolFactory_(device)->write(image, events, &cancel_);
        },
        [=, this] {
            if (result->end == TransferEnd::NotOpened) dialogs_.showMessage(result->message);
        });
}

void TForm1::BitBtn3Click() {
    if (busy()) return;
    StaticText1->setText(text(kIndicatorReading));
    QString why;
    const QString device = linkDeviceForPort(state_.PortNumber, &why);
    if (device.isEmpty()) {
        dialogs_.showMessage(why);
        return;
    }
    shell_.takeViewIntoState();
    const QStringList settingsBefore = state_.generalSettings;
    auto result = std::make_shared<ReadResult>();
    const TransferEvents events = liveEvents();
    runInBackground(
        [=, this] {
            *result = protocolFactory_(device)->read(events, &cancel_);
        },
        [=, this] { finishRead(*result, settingsBefore); });
}

void TForm1::finishRead(const ReadResult& result, const QStringList& settingsBefore) {
    if (result.end == TransferEnd::NotOpened) {
        dialogs_.showMessage(result.message);
        return;
    }
    if (result.end == TransferEnd::Refused) {
        state_.generalSettings = settingsBefore;
        shell_.showSettingsFromState();
        dialogs_.showMessage(result.message);
        return;
    }
    const ReadApplied applied = applyReadResult(result, state_);
    if (!applied.changed) return;
    if (applied.sized) {
        if (applied.profile) shell_.applyProfileWindowSteps(*applied.profile);
        shell_.showTableFromState();
        if (!applied.complete) shell_.setGridVisible(false);
    }
    shell_.showSettingsFromState();
    if (applied.complete) {
        shell_.setGridVisible(true);
        shell_.tickModuleItem(state_.ModuleType);
    }
}

void TForm1::BitBtn4Click() {
    if (busy()) return;
    tick(RadioButton1, false);
    tick(RadioButton2, false);
    state_.PortNumber = 0;
    BitBtn4->setText(text(kSearchingCaption));
    auto found = std::make_shared<int>(0);
    runInBackground([=, this] { *found = searchStationPort({}, &cancel_); },
                    [=, this] {
                        state_.PortNumber = static_cast<std::uint8_t>(*found);
                        BitBtn4->setText(text(state_.PortNumber != 0 ? kFoundCaption : kNotFoundCaption));
                    });
}
