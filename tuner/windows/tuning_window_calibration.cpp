// The calibration values: selecting, stepping, typing, rewriting, writing and
// reading the block, restoring the last written block, serial number and
// processor date.

#include "ledger/workshop_ledger.h"
#include "tuner/calibration/calibration_ledger.h"
#include "tuner/calibration/calibration_transfers.h"
#include "tuner/calibration/opros_file.h"
#include "tuner/calibration/parameter_actions.h"
#include "tuner/calibration/parameter_descriptors.h"
#include "tuner/calibration/station_models.h"
#include "tuner/link/station_readings.h"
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
    // Indexes count from 0: a missing reply 0, 1 or 2 ends the run, a missing reply 3 does not.
    return replyIndex < 3;
}

// The normal background comes from the application's palette, because the field's own may already
// be purple from an earlier selection. Both the active and the inactive group are set, so the
// colours stay when the window loses focus; the disabled group is left to the style.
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
        // The signal gives the row first, the handler takes the column first. Clearing the current
        // cell reports -1 for both, which must not count as a selection: valueFieldEnter clears
        // the grid while it is selecting a field.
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
    // Position 0 matches no value field, so passing 0 takes the selection colour off all of them.
    for (const auto& d : parameterDescriptors())
        if (d.place == ParameterPlace::ValueField)
            colourField(valueField(d.position), d.position == position);
}

int TForm1::tuningStep() const {
    const std::array<QRadioButton*, 6> choices = {RadioButton3, RadioButton4, RadioButton5,
                                                  RadioButton6, RadioButton7, RadioButton8};
    for (int i = 0; i < 6; ++i)
        if (choices[static_cast<std::size_t>(i)]->isChecked()) return TuningStep(i);
    // With no button checked, -1 goes to TuningStep, which settles the step for that case too.
    return TuningStep(-1);
}

// Field and grid cell share one selection, so the grid gives up its own first. selectedLevelCell_
// returns to (0,0), and BitBtn15Click then passes column 0 instead of the column chosen before.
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
    // A cell that belongs to no parameter is highlighted, but selectedParameter_ keeps its last
    // value, so stepping and typing still act on the earlier parameter.
    if (const int position = levelCellPosition(column, row); position != 0) selectedParameter_ = position;
}

void TForm1::BitBtn7Click() {
    stepSelected(true);
}
void TForm1::BitBtn8Click() {
    stepSelected(false);
}

void TForm1::stepSelected(bool up) {
    // The check comes before anything is read, so a postponed click works on the texts, step and
    // selection of the moment it finally runs, not of the click.
    if (deferWhileLineBusy([this, up] { stepSelected(up); })) return;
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
    // The line thread writes this flag in the job and the window reads it in the callback, which
    // runs only after the job. The shared pointer keeps it alive past the end of this method.
    auto sent = std::make_shared<bool>(false);
    runOnLine(
        [sent, arguments = std::array<std::uint8_t, 2>{outcome.address, outcome.value}](TunerLink& link) {
            *sent = link.run(sendParameterSequence(), arguments, stepStopsOnMissing).completed;
            // The pause is spent on the line thread: the window keeps painting, and other
            // exchanges wait until the station has had this time.
            if (*sent) link.pause(kControlPauseMs);
        },
        [this, sent] {
            // The stepped value is already on screen at this point; a step that did not complete
            // only goes without the read-back.
            if (!*sent) return;
            timer_.setPhase(ReadbackTimer::CommandSent);
            timer_.start();
        });
}

void TForm1::enterAction() {
    if (deferWhileLineBusy([this] { enterAction(); })) return;
    clearMemo();
    // Unlike a step, which shows its texts before sending, this keeps them in a shared holder
    // until the exchange is over. If "Отключиться" comes in between, the callback is dropped and
    // they are never shown.
    auto texts = std::make_shared<ParameterTexts>(screenTexts());
    const ParameterOutcome outcome = enterParameter(selectedParameter_, block_, *texts);
    if (outcome.kind == ParameterOutcome::Kind::MemoMessage) {
        addMemoLine(outcome.text);
        return;
    }
    if (outcome.kind == ParameterOutcome::Kind::MessageBox) {
        dialogs_.showMessage(outcome.text);
        return;
    }
    StringGrid1->viewport()->update();
    runOnLine([arguments = std::array<std::uint8_t, 2>{outcome.address, outcome.value}](
                  TunerLink& link) { link.run(sendParameterSequence(), arguments, TunerLink::neverStop); },
              [this, texts] {
                  showTexts(*texts);
                  StringGrid1->viewport()->update();
              });
}

void TForm1::BitBtn11Click() {
    if (deferWhileLineBusy([this] { BitBtn11Click(); })) return;
    ParameterTexts texts = screenTexts();
    const ParameterOutcome outcome = rewriteParameter(selectedParameter_, Edit7->text(), block_, texts);
    if (outcome.kind == ParameterOutcome::Kind::MessageBox) {
        dialogs_.showMessage(outcome.text);
        return;
    }
    showTexts(texts);
    runOnLine([arguments = std::array<std::uint8_t, 2>{outcome.address, outcome.value}](
                  TunerLink& link) { link.run(sendParameterSequence(), arguments, TunerLink::neverStop); },
              [this] {
                  StringGrid1->viewport()->update();
                  // The run's own result is not kept, so missing replies do not prevent the
                  // read-back; only a lost line does.
                  if (!lineStatus_.lost) timer_.startAfterCommand();
              });
}

// The bytes are copied from block_ at the call, so a later change to block_ does not alter a write
// that is waiting or running. done gets the result of an incomplete write as well and must check
// completed itself. whenTaken runs on the line thread and must not touch widgets.
void TForm1::writeBlock(TunerLink::StopRule stopOnMissing, std::function<void(const TunerLink::Result&)> done,
                        std::function<void()> whenTaken) {
    const BlockWriteHeader header = readBlockWriteHeader(options_.document());
    auto result = std::make_shared<TunerLink::Result>();
    runOnLine(
        [result, header, bytes = blockWriteBytes(block_), stopOnMissing = std::move(stopOnMissing),
         whenTaken = std::move(whenTaken)](TunerLink& link) {
            *result = link.run(blockWriteSequence(header, kParameterCount), bytes, stopOnMissing);
            if (result->completed && whenTaken) whenTaken();
        },
        [result, done = std::move(done)] { done(*result); });
}

void TForm1::BitBtn15Click() {
    if (deferWhileLineBusy([this] { BitBtn15Click(); })) return;
    // Off until the write is over, so that further clicks do not queue more writes. Each early
    // return below has to switch it on again.
    BitBtn15->setEnabled(false);
    ParameterTexts texts = screenTexts();
    const ParameterOutcome outcome = rewriteLevelColumn(selectedLevelCell_.x(), Edit7->text(), block_, texts);
    if (outcome.kind == ParameterOutcome::Kind::Nothing) {
        BitBtn15->setEnabled(true);
        return;
    }
    // The texts are shown before the error test, so the screen has whatever rewriteLevelColumn
    // left in them even when the value is refused.
    showTexts(texts);
    if (outcome.kind == ParameterOutcome::Kind::MessageBox) {
        // A text that is no number: nothing was sent, the button comes back.
        BitBtn15->setEnabled(true);
        dialogs_.showMessage(outcome.text);
        return;
    }
    writeBlock(
        [](int replyIndex) { return blockWriteStopsOnMissing(BlockWriteKind::RewriteColumn, replyIndex); },
        [this, written = blockWriteBytes(block_)](const TunerLink::Result& result) {
            BitBtn15->setEnabled(true);
            if (!result.completed) return;
            // This write may go on past some missing replies and still complete. Such a run starts
            // the read-back but leaves no history record.
            if (result.missingReplies == 0) recordHistory(kHistoryRewriteColumnAction, {written});
            timer_.start();
        });
}

void TForm1::BitBtn1Click() {
    if (deferWhileLineBusy([this] { BitBtn1Click(); })) return;
    BitBtn1->setEnabled(false);
    // The texts on screen are taken at this point, so a value that was typed but not yet sent by
    // itself is part of the write.
    const ParameterOutcome outcome = prepareBlockWrite(block_, screenTexts());
    if (outcome.kind == ParameterOutcome::Kind::MessageBox) {
        // A text that is no number: nothing was sent, the button comes back.
        BitBtn1->setEnabled(true);
        dialogs_.showMessage(outcome.text);
        return;
    }
    // Opros.txt is saved on the line thread as soon as the station has the
    // block: the window does not wait on the disk either.
    auto oprosSaved = std::make_shared<::Result<>>();
    writeBlock(
        TunerLink::stopAtFirstMissing,
        [this, written = block_, oprosSaved](const TunerLink::Result& result) {
            // A write the station did not take leaves the button disabled until the next connect.
            if (!result.completed) return;
            BitBtn1->setEnabled(true);
            // Stopping at the first missing reply means a completed write had them all, so
            // missingReplies needs no test as it does in BitBtn15Click. The record is posted
            // before the box, which would otherwise hold it until closed, and it is posted even if
            // the file was not saved.
            recordHistory(kHistoryWriteAction, {blockWriteBytes(written)});
            if (!*oprosSaved) dialogs_.showMessage(oprosSaved->error());
        },
        [written = block_, oprosSaved] { *oprosSaved = writeOprosFile(written); });
}

void TForm1::BitBtn2Click() {
    if (deferWhileLineBusy([this] { BitBtn2Click(); })) return;
    BitBtn2->setEnabled(false);
    struct ReadAll {
        TunerLink::Result block;
        TunerLink::Result modelQuery;
    };
    auto read = std::make_shared<ReadAll>();
    runOnLine(
        [read](TunerLink& link) {
            read->block = link.run(readAllSequence(), {}, TunerLink::neverStop);
            // After a broken-off read the model is not asked for. modelQuery then stays as
            // constructed, and the callback returns before looking at it.
            if (!read->block.completed) return;
            link.pause(kReadAllModelPauseMs);
            read->modelQuery = link.run(modelQuerySequence(), {}, TunerLink::neverStop);
        },
        [this, read] {
            const auto* data = reinterpret_cast<const std::uint8_t*>(read->block.received.constData());
            // The bytes that came are stored before the completion test, so a partial read reaches
            // block_ too. The fields change only further down, in showBlock.
            storeReadAll(std::span(data, static_cast<std::size_t>(read->block.received.size())), block_);
            if (!read->block.completed) {
                BitBtn2->setText(kReadAllTimeoutCaption);
                return;
            }
            // The model list shows only an index the station gave now.
            const TunerLink::Result& model = read->modelQuery;
            if (model.completed && model.replied.back()) {
                const int index = model.replies.back();
                // An index past the end of the list clears the choice: with 3 items, reply 2
                // selects the third and reply 7 gives -1. Where no model belongs to the item,
                // stationModel_ stays as it was.
                ComboBox1->setCurrentIndex(index < ComboBox1->count() ? index : -1);
                if (auto found = modelForItem(ComboBox1->currentIndex())) stationModel_ = *found;
            }
            ApplyModelLabels(stationModel_);
            showBlock();
            BitBtn2->setEnabled(true);
            recordHistory(kHistoryReadAction, block_);
        });
}

// Nothing is sent to the station, so this does not wait for a running exchange. If the values
// cannot be restored, the message is shown and the fields stay as they are.
void TForm1::BitBtn21Click() {
    ParameterTexts texts = screenTexts();
    if (const auto restored = restoreParameters(block_, texts); !restored) {
        dialogs_.showMessage(restored.error());
        return;
    }
    showTexts(texts);
}

void TForm1::BitBtn13Click() {
    if (deferWhileLineBusy([this] { BitBtn13Click(); })) return;
    BitBtn13->setEnabled(false);
    auto read = std::make_shared<SerialNumberRead>();
    runOnLine([read](TunerLink& link) { *read = readSerialNumber(link, false); },
              [this, read] {
                  BitBtn13->setEnabled(true);
                  // A byte that did not come would show whatever the line said before.
                  if (read->allCame) {
                      // Only a complete answer replaces serialNumber_. After a failed read Edit8
                      // shows the no-answer text, while history records go on using the number
                      // received earlier in this connection.
                      serialNumber_ = serialNumberText(read->bytes);
                      Edit8->setText(serialNumber_);
                  } else {
                      Edit8->setText(kNoAnswerText);
                  }
              });
}

void TForm1::Button1Click() {
    if (deferWhileLineBusy([this] { Button1Click(); })) return;
    // The outer pointer carries the result between the threads, the optional inside tells whether
    // a date came; hence *date in the test and **date for the bytes.
    auto date = std::make_shared<std::optional<ProcessorDateBytes>>();
    runOnLine([date](TunerLink& link) { *date = readProcessorDate(link); },
              [this, date] {
                  if (!*date) {
                      clearMemo();
                      addMemoLine(kDateNoAnswerMessage);
                      // No date of an earlier read beside the message that none came.
                      Button1->setText(kProcessorDateCaption);
                      processorDate_.clear();
                      return;
                  }
                  // The button's own caption is the display of the date. The failure branch
                  // therefore resets the caption and processorDate_ together, so that later
                  // history records carry no old date.
                  Button1->setText(processorDateCaption(**date));
                  processorDate_ = processorDateText(**date);
              });
}

// The values come from the caller because block_ may have changed since they were sent. Model,
// serial number and date are those of this moment; the last two are empty if the station did not
// give them.
void TForm1::recordHistory(const QString& action, const ParameterBlock& values) {
    // Into the local file on the ledger's own thread, then to the server in
    // the background; the tool goes on at once (a refusal is a notice).
    ledger_->post(newCalibrationRecord(action, stationModel_, serialNumber_, processorDate_, values));
}

void TForm1::BitBtn25Click() {
    // Each click opens a new window, since the serial number is handed over only at construction.
    // The old one deletes itself on closing, and the QPointer follows the new one from the
    // assignment below.
    if (historyWindow_) historyWindow_->close();
    auto* window = new HistoryWindow(
        serialNumber_, *ledger_, [this](const ParameterBlock& values) { loadFromHistory(values); }, this);
    // With a parent it would be drawn inside this window; the flag makes it a window of its own
    // that is still owned here.
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    historyWindow_ = window;
    window->show();
}

HistoryWindow* TForm1::historyWindow() const {
    // The cast holds only as long as nothing but a HistoryWindow is stored in historyWindow_. The
    // result is nullptr before the first opening and after the window is deleted.
    return static_cast<HistoryWindow*>(historyWindow_.data());
}

void TForm1::loadFromHistory(const ParameterBlock& values) {
    // Set before showBlock, which builds the texts from block_. Nothing is sent here.
    block_ = values;
    showBlock();
    StringGrid1->viewport()->update();
    clearMemo();
    addMemoLine(QStringLiteral("Значения из истории в окне; в станцию их занесет \"Запись\""));
}

}  // namespace tuner
