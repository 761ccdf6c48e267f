// The calibration values: selecting, stepping, typing, rewriting, writing and
// reading the block, restoring the last written block, serial number and
// processor date.

#include "tuner/calibration/calibration_transfers.h"
#include "tuner/calibration/opros_file.h"
#include "tuner/calibration/parameter_actions.h"
#include "tuner/calibration/parameter_descriptors.h"
#include "tuner/calibration/station_models.h"
#include "ledger/workshop_ledger.h"
#include "tuner/calibration/calibration_ledger.h"
#include "tuner/windows/busy_scope.h"
#include "tuner/windows/history_window.h"
#include "tuner/windows/string_grid.h"
#include "tuner/windows/tuning_window.h"

#include "common/user_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tuner {
namespace {

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kPurple(0x80, 0x00, 0x80);

// The first three replies of SendParameter decide whether a step goes on.
bool stepStopsOnMissing(int replyIndex) {
    return replyIndex < 3;
}

void colourField(QLineEdit* field, bool selected) {
    QPalette palette = field->palette();
    const QPalette normal = QApplication::palette(field);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, selected ? kAqua : kNavy);
        palette.setColor(group, QPalette::Base, selected ? kPurple : normal.color(group, QPalette::Base));
    }
    field->setPalette(palette);
}

}  // namespace

void TForm1::connectCalibrationHandlers() {
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (row >= 0 && column >= 0) StringGrid1SelectCell(column, row);
    });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
    connect(BitBtn11, &QPushButton::clicked, this, [this] { BitBtn11Click(); });
    connect(BitBtn15, &QPushButton::clicked, this, [this] { BitBtn15Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn21, &QPushButton::clicked, this, [this] { BitBtn21Click(); });
    connect(BitBtn13, &QPushButton::clicked, this, [this] { BitBtn13Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(BitBtn25, &QPushButton::clicked, this, [this] { BitBtn25Click(); });
    for (const auto& d : parameterDescriptors())
        if (d.place == ParameterPlace::ValueField) colourField(valueField(d.position), false);
}

void TForm1::paintFieldSelection(int position) {
    for (const auto& d : parameterDescriptors())
        if (d.place == ParameterPlace::ValueField)
            colourField(valueField(d.position), d.position == position);
}

int TForm1::tuningStep() const {
    const std::array<QRadioButton*, 6> choices = {RadioButton3, RadioButton4, RadioButton5,
                                                  RadioButton6, RadioButton7, RadioButton8};
    for (int i = 0; i < 6; ++i)
        if (choices[static_cast<std::size_t>(i)]->isChecked()) return TuningStep(i);
    return TuningStep(-1);
}

void TForm1::valueFieldEnter(int position) {
    StringGrid1->clearCellSelection();
    selectedLevelCell_ = {0, 0};
    StringGrid1->setHighlightedCell(selectedLevelCell_);
    paintFieldSelection(position);
    selectedParameter_ = position;
}

void TForm1::StringGrid1SelectCell(int column, int row) {
    paintFieldSelection(0);
    selectedLevelCell_ = {column, row};
    StringGrid1->setHighlightedCell(selectedLevelCell_);
    if (const int position = levelCellPosition(column, row); position != 0) selectedParameter_ = position;
}

void TForm1::BitBtn7Click() {
    stepSelected(true);
}
void TForm1::BitBtn8Click() {
    stepSelected(false);
}

void TForm1::stepSelected(bool up) {
    clearMemo();
    ParameterTexts texts = screenTexts();
    const ParameterOutcome outcome = stepParameter(
        selectedParameter_, tuningStep(), up ? StepDirection::Up : StepDirection::Down, block_, texts);
    if (outcome.kind == ParameterOutcome::Kind::MemoMessage) {
        addMemoLine(outcome.text);
        return;
    }
    showTexts(texts);
    StringGrid1->viewport()->update();
    {
        BusyScope busy(linkBusy_);
        const std::array<std::uint8_t, 2> arguments = {outcome.address, outcome.value};
        if (!link_.run(sendParameterSequence(), arguments, stepStopsOnMissing).completed) return;
        timer_.setPhase(ReadbackTimer::CommandSent);
        link_.pause(kControlPauseMs);
    }
    timer_.start();
}

void TForm1::enterAction() {
    clearMemo();
    ParameterTexts texts = screenTexts();
    const ParameterOutcome outcome = enterParameter(selectedParameter_, block_, texts);
    if (outcome.kind == ParameterOutcome::Kind::MemoMessage) {
        addMemoLine(outcome.text);
        return;
    }
    if (outcome.kind == ParameterOutcome::Kind::MessageBox) {
        dialogs_.showMessage(outcome.text);
        return;
    }
    StringGrid1->viewport()->update();
    {
        BusyScope busy(linkBusy_);
        const std::array<std::uint8_t, 2> arguments = {outcome.address, outcome.value};
        link_.run(sendParameterSequence(), arguments, TunerLink::neverStop);
    }
    showTexts(texts);
    StringGrid1->viewport()->update();
}

void TForm1::BitBtn11Click() {
    ParameterTexts texts = screenTexts();
    const ParameterOutcome outcome = rewriteParameter(selectedParameter_, Edit7->text(), block_, texts);
    if (outcome.kind == ParameterOutcome::Kind::MessageBox) {
        dialogs_.showMessage(outcome.text);
        return;
    }
    showTexts(texts);
    {
        BusyScope busy(linkBusy_);
        const std::array<std::uint8_t, 2> arguments = {outcome.address, outcome.value};
        link_.run(sendParameterSequence(), arguments, TunerLink::neverStop);
    }
    StringGrid1->viewport()->update();
    if (!link_.lineLost()) timer_.startAfterCommand();
}

TunerLink::Result TForm1::writeBlock(const TunerLink::StopRule& stopOnMissing) {
    const BlockWriteHeader header = readBlockWriteHeader(options_.document());
    const auto bytes = blockWriteBytes(block_);
    BusyScope busy(linkBusy_);
    return link_.run(blockWriteSequence(header, kParameterCount), bytes, stopOnMissing);
}

void TForm1::BitBtn15Click() {
    BitBtn15->setEnabled(false);
    ParameterTexts texts = screenTexts();
    const ParameterOutcome outcome = rewriteLevelColumn(selectedLevelCell_.x(), Edit7->text(), block_, texts);
    if (outcome.kind == ParameterOutcome::Kind::Nothing) {
        BitBtn15->setEnabled(true);
        return;
    }
    showTexts(texts);
    if (outcome.kind == ParameterOutcome::Kind::MessageBox) {
        // A text that is no number: nothing was sent, the button comes back.
        BitBtn15->setEnabled(true);
        dialogs_.showMessage(outcome.text);
        return;
    }
    const TunerLink::Result result = writeBlock(
        [](int replyIndex) { return blockWriteStopsOnMissing(BlockWriteKind::RewriteColumn, replyIndex); });
    BitBtn15->setEnabled(true);
    if (!result.completed) return;
    if (result.missingReplies == 0) recordHistory(kHistoryRewriteColumnAction, {blockWriteBytes(block_)});
    timer_.start();
}

void TForm1::BitBtn1Click() {
    BitBtn1->setEnabled(false);
    const ParameterOutcome outcome = prepareBlockWrite(block_, screenTexts());
    if (outcome.kind == ParameterOutcome::Kind::MessageBox) {
        // A text that is no number: nothing was sent, the button comes back.
        BitBtn1->setEnabled(true);
        dialogs_.showMessage(outcome.text);
        return;
    }
    // A write the station did not take leaves the button disabled until the next connect.
    if (!writeBlock(TunerLink::stopAtFirstMissing).completed) return;
    BitBtn1->setEnabled(true);
    // Opros.txt first: it is the bench's own copy, the record only a note of it.
    const auto oprosError = writeOprosFile(block_);
    recordHistory(kHistoryWriteAction, {blockWriteBytes(block_)});
    if (oprosError) dialogs_.showMessage(*oprosError);
}

void TForm1::BitBtn2Click() {
    BitBtn2->setEnabled(false);
    TunerLink::Result modelQuery;
    {
        BusyScope busy(linkBusy_);
        const auto read = link_.run(readAllSequence(), {}, TunerLink::neverStop);
        const auto* data = reinterpret_cast<const std::uint8_t*>(read.received.constData());
        storeReadAll(std::span(data, static_cast<std::size_t>(read.received.size())), block_);
        if (!read.completed) {
            BitBtn2->setText(kReadAllTimeoutCaption);
            return;
        }
        link_.pause(kReadAllModelPauseMs);
        modelQuery = link_.run(modelQuerySequence(), {}, TunerLink::neverStop);
    }
    // The model list shows only an index the station gave now.
    if (modelQuery.completed && modelQuery.replied.back()) {
        const int index = modelQuery.replies.back();
        ComboBox1->setCurrentIndex(index < ComboBox1->count() ? index : -1);
        if (auto model = modelForItem(ComboBox1->currentIndex())) stationModel_ = *model;
    }
    ApplyModelLabels(stationModel_);
    showBlock();
    BitBtn2->setEnabled(true);
    recordHistory(kHistoryReadAction, block_);
}

void TForm1::BitBtn21Click() {
    ParameterTexts texts = screenTexts();
    if (auto error = restoreParameters(block_, texts)) {
        dialogs_.showMessage(*error);
        return;
    }
    showTexts(texts);
}

void TForm1::BitBtn13Click() {
    BitBtn13->setEnabled(false);
    std::array<std::uint8_t, kSerialByteCount> serial{};
    bool allCame = true;
    {
        BusyScope busy(linkBusy_);
        for (int i = 1; i <= kSerialByteCount && !link_.lineLost(); ++i) {
            const std::uint8_t argument = static_cast<std::uint8_t>(i);
            const auto result =
                link_.run(serialByteSequence(), std::span(&argument, 1), TunerLink::neverStop);
            allCame = allCame && result.completed && result.missingReplies == 0;
            serial[static_cast<std::size_t>(i - 1)] = link_.LastReply();
        }
    }
    BitBtn13->setEnabled(true);
    // A byte that did not come would show whatever the line said before.
    if (allCame && !link_.lineLost()) {
        serialNumber_ = serialNumberText(serial);
        Edit8->setText(serialNumber_);
    } else {
        Edit8->setText(kNoAnswerText);
    }
}

void TForm1::Button1Click() {
    TunerLink::Result result;
    {
        BusyScope busy(linkBusy_);
        result = link_.run(processorDateSequence(), {}, TunerLink::neverStop);
    }
    if (!result.completed) {
        clearMemo();
        addMemoLine(kDateNoAnswerMessage);
        // No date of an earlier read beside the message that none came.
        Button1->setText(kProcessorDateCaption);
        processorDate_.clear();
        return;
    }
    std::array<std::uint8_t, kDateByteCount> date{};
    for (int i = 0; i < kDateByteCount; ++i)
        date[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(result.received[i]);
    Button1->setText(processorDateCaption(date));
    processorDate_ = processorDateText(date);
}

void TForm1::recordHistory(const QString& action, const ParameterBlock& values) {
    // Into the local file on the ledger's own thread, then to the server in
    // the background; the tool goes on at once (a refusal is a notice).
    ledger_->post(newCalibrationRecord(action, stationModel_, serialNumber_, processorDate_, values));
}

void TForm1::BitBtn25Click() {
    if (historyWindow_) historyWindow_->close();
    auto* window = new HistoryWindow(
        serialNumber_, *ledger_, [this](const ParameterBlock& values) { loadFromHistory(values); }, this);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    historyWindow_ = window;
    window->show();
}

HistoryWindow* TForm1::historyWindow() const {
    return static_cast<HistoryWindow*>(historyWindow_.data());
}

void TForm1::loadFromHistory(const ParameterBlock& values) {
    block_ = values;
    showBlock();
    StringGrid1->viewport()->update();
    clearMemo();
    addMemoLine(QStringLiteral("Значения из истории в окне; в станцию их занесет \"Запись\""));
}

}  // namespace tuner
