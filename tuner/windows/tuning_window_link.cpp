// Connecting, disconnecting, the front-panel commands, REFL/FORW and the DAC
// read-back.

#include "tuner/link/station_readings.h"
#include "tuner/calibration/calibration_transfers.h"
#include "tuner/windows/busy_scope.h"
#include "tuner/windows/tuning_window.h"

#include "common/user_dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace tuner {
namespace {
const QString kNoConnectionMessage = QStringLiteral("Нет соединения со станцией...");
}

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
    for (const auto& [button, command] : controls)
        connect(button, &QPushButton::clicked, this, [this, c = command] { controlCommandClick(c); });
    connect(BitBtn20, &QPushButton::clicked, this, [this] { controlCommandClick(ControlCommand::Masker); });
    connectCalibrationHandlers();
    connectReportHandlers();
}

void TForm1::BitBtn9Click() {
    BusyScope busy(linkBusy_);
    link_.SetUpPort();
    QString error;
    if (!link_.OpenPort(portNumber_, &error)) {
        dialogs_.showMessage(error);
        return;
    }
    if (!link_.probe()) {
        // The port stays open; the next connect closes and reopens it.
        clearMemo();
        addMemoLine(kNoConnectionMessage);
        return;
    }
    BitBtn9->setEnabled(false);
    BitBtn10->setEnabled(true);
    serialNumber_.clear();
    processorDate_.clear();
    clearMemo();
    addMemoLine(QStringLiteral("Связь установлена"));
    addMemoLine(QStringLiteral("Не забудьте выбрать Параметр"));
    addMemoLine(QStringLiteral("Диапазон всех вводимых значений: 0...255"));
    EnableWorkControls();
    timer_.setPhase(ReadbackTimer::ReadbackDue);
}

void TForm1::BitBtn10Click() {
    // A read-back still pending would talk to a closed port.
    timer_.cancel();
    DisableWorkControls();
    {
        BusyScope busy(linkBusy_);
        link_.disconnect();
    }
    Button1->setText(kProcessorDateCaption);
    serialNumber_.clear();
    processorDate_.clear();
    clearMemo();
    addMemoLine(QStringLiteral("Связь со станцией разорвана..."));
    addMemoLine(QStringLiteral("Если хотите продолжить работу со станцией незабудьте Подключиться"));
    link_.closePort();
    BitBtn9->setEnabled(true);
    BitBtn10->setEnabled(false);
    BitBtn2->setEnabled(false);
    BitBtn2->setText(QStringLiteral("Чтение"));
}

void TForm1::controlCommandClick(ControlCommand command) {
    {
        BusyScope busy(linkBusy_);
        if (!link_.sendControl(command) && link_.lineLost()) {
            clearMemo();
            addMemoLine(kNoConnectionMessage);
            return;
        }
    }
    timer_.startAfterCommand();
}

void TForm1::showLineLost() {
    // The port is closed already; what is left is to show it as the read-back
    // time-out does, and to send nothing more on our own.
    timer_.cancel();
    BitBtn9->setEnabled(true);
    BitBtn10->setEnabled(false);
}

void TForm1::BitBtn5Click() {
    std::optional<ReflForw> values;
    {
        BusyScope busy(linkBusy_);
        values = readReflForw(link_);
    }
    if (!values) return;
    clearMemo();
    addMemoLine(reflForwText(*values));
    timer_.startAfterCommand();
}

void TForm1::CheckBox1Click() {
    DacReadbackToMemo();
    if (!link_.lineLost()) timer_.start();
}

bool TForm1::linkInUse() const {
    // A port closed by "Отключиться" is not; one the line took away is, so
    // that the read-back says the station is gone.
    return link_.isOpen() || link_.lineLost();
}

void TForm1::Timer1Timer() {
    if (!linkInUse()) return;
    if (linkBusy_ > 0) {
        // Another exchange is waiting on a message box: try again later.
        timer_.start();
        return;
    }
    GroupBox1->setEnabled(false);
    Panel3->setEnabled(false);
    DacReadbackToMemo();
    GroupBox1->setEnabled(true);
    Panel3->setEnabled(true);
}

void TForm1::DacReadbackToMemo() {
    if (!linkInUse()) return;
    clearMemo();
    if (!CheckBox1->isChecked()) return;
    std::optional<DacValues> values;
    {
        BusyScope busy(linkBusy_);
        values = DacReadback(link_);
    }
    if (!values) {
        clearMemo();
        addMemoLine(kNoConnectionMessage);
        BitBtn9->setEnabled(true);
        BitBtn10->setEnabled(false);
        return;
    }
    for (const QString& line : dacReadbackLines(*values)) addMemoLine(line);
}

}  // namespace tuner
