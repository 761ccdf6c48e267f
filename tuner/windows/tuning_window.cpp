/*
 * Builds the tuning window, fills it at start-up and holds the helpers that carry calibration
 * values between the widgets, their texts and block_. The constructor makes the line worker, the
 * report and the ledger, lays out the widgets, and lets start() load the preset of the stored
 * model and take its texts into block_. Exchanges with the station are posted to the line thread
 * and continue here in a callback; lineJobs_ tells the window code that one is still pending.
 */
#include "tuner/windows/tuning_window.h"

#include "common/config_folder.h"
#include "common/user_dialogs.h"
#include "common/widgets/user_guide.h"
#include "ledger/workshop_ledger.h"
#include "tuner/calibration/parameter_descriptors.h"
#include "tuner/calibration/station_models.h"
#include "tuner/report/report_session.h"
#include "tuner/windows/history_window.h"
#include "tuner/windows/string_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace tuner {
namespace {
const QString kForgotConnectMessage = QStringLiteral("Незабудьте Подключиться");
}

// options_ is declared before ledger_ because the ledger settings are read from its document.
// start() runs last: it writes into the grid, fields and radio buttons, which must exist by then.
TForm1::TForm1(UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      options_(),
      line_(std::make_unique<TunerLineWorker>(this)),
      timer_([this] { Timer1Timer(); }),
      report_(std::make_unique<ReportSession>(dialogs)),
      ledger_(std::make_unique<ledger::WorkshopLedger>(ledger::readLedgerSettings(options_.document()))) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(*windowTitleFor(kStartModel));
    // The box of a missing reply holds the exchange until it is closed, as
    // the modal box does on the window thread.
    TunerLineWorker* line = line_.get();
    line->link().setReplyLostHandler(
        [this, line] { line->callWindowAndWait([this] { dialogs_.showMessage(kLinkLostMessage); }); });
    line->link().setLineLostHandler([this, line] { line->tellWindow([this] { showLineLost(); }); });
    connect(ledger_.get(), &ledger::WorkshopLedger::notice, this,
            [this](const QString& notice) { showLedgerNotice(notice); });
    buildLayout();
    connectHandlers();
    installUserGuideKey(this, dialogs_);
    qApp->installEventFilter(this);
    start();
}

TForm1::~TForm1() {
    // Nothing goes to the station or the options file at the end; an exchange
    // under way stops at its next byte.
    timer_.cancel();
    // Ended by hand: by declaration order line_ would outlive ledger_, report_ and deferred_,
    // which the window's callbacks for line jobs may still use.
    line_.reset();
    if (qApp) qApp->removeEventFilter(this);
}

void TForm1::showLedgerNotice(const QString& notice) {
    // Never in the middle of an exchange with the station: a message box there
    // would stand over the exchange's own boxes.
    if (lineJobs_ > 0) {
        // Tries again every 200 ms until no job is pending. With the window as context, the timer
        // call is dropped if the window goes first.
        QTimer::singleShot(200, this, [this, notice] { showLedgerNotice(notice); });
        return;
    }
    dialogs_.showMessage(notice);
}

void TForm1::showEvent(QShowEvent* event) {
    // Only the first show centres the window; later ones leave it where the user put it.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
    if (!startMessage_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            // The zero timer lets the show event finish before the box opens. Emptying
            // startMessage_ here means a second show that queued its own call finds nothing to
            // say.
            const QString message = std::exchange(startMessage_, QString());
            if (!message.isEmpty()) dialogs_.showMessage(message);
        });
}

void TForm1::start() {
    StringGrid1->setCell(0, 0, QStringLiteral("    МГц"));
    ApplyModelLabels(kStartModel);
    StringGrid1->setCell(1, 0, QStringLiteral("УНЧ Вкл."));
    StringGrid1->setCell(2, 0, QStringLiteral("УНЧ Выкл."));
    setWindowTitle(*windowTitleFor(kStartModel));

    stationModel_ = stationModelFromOptions(options_);
    // portNumber_ starts at 2, so only the other branch has to store a number. Any option value
    // other than 2 selects port 1.
    if (portNumberFromOptions(options_) == 2) {
        RadioButton1->setChecked(false);
        RadioButton2->setChecked(true);
    } else {
        RadioButton2->setChecked(false);
        RadioButton1->setChecked(true);
        RadioButton1Click();
    }
    LoadPreset();
    if (auto error = TakeParameters(screenTexts(), block_)) {
        // Shown once the window is up: a box before it would have no window
        // to belong to and would hide what the bad value is.
        startMessage_ = error->message;
        return;
    }
    clearMemo();
    addMemoLine(kForgotConnectMessage);
    selectedParameter_ = 0;
}

// --- message area ---

void TForm1::clearMemo() {
    Memo1->clear();
}

void TForm1::addMemoLine(const QString& line) {
    QTextDocument* doc = Memo1->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, and the first line goes into it. Only later lines
    // open a new block, so no blank line stands on top.
    if (!doc->isEmpty() || doc->blockCount() > 1) cursor.insertBlock();
    cursor.insertText(line);
}

QStringList TForm1::memoLines() const {
    QStringList lines;
    // Without this test the single block of an empty document would come back as one empty line.
    if (Memo1->document()->isEmpty()) return lines;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines;
}

// --- state ---

bool TForm1::isConnected() const {
    // The button itself is the connection state, so code that enables or disables BitBtn9 changes
    // this answer. Disabling a parent of the button would read as connected too.
    return !BitBtn9->isEnabled();
}

QLineEdit* TForm1::valueField(int position) const {
    // The range is checked before the descriptor is looked up. A position that lives in the grid
    // also gives nullptr, so callers with an arbitrary position must test the result.
    if (!isValidPosition(position)) return nullptr;
    const auto& d = parameterDescriptor(position);
    if (d.place != ParameterPlace::ValueField) return nullptr;
    return Panel1->findChild<QLineEdit*>(QString::fromLatin1(d.fieldName));
}

ParameterTexts TForm1::screenTexts() const {
    ParameterTexts texts;
    for (const auto& d : parameterDescriptors()) {
        if (d.place == ParameterPlace::ValueField)
            texts[d.position] = valueField(d.position)->text();
        else if (d.place == ParameterPlace::LevelCell)
            texts[d.position] = StringGrid1->cell(d.gridColumn, d.gridRow);
    }
    return texts;
}

void TForm1::showTexts(const ParameterTexts& texts) {
    for (const auto& d : parameterDescriptors()) {
        if (d.place == ParameterPlace::ValueField)
            valueField(d.position)->setText(texts[d.position]);
        else if (d.place == ParameterPlace::LevelCell)
            StringGrid1->setCell(d.gridColumn, d.gridRow, texts[d.position]);
    }
}

void TForm1::showBlock() {
    // ShowParameters starts from the texts now on screen, so an entry it does not write goes back
    // unchanged.
    ParameterTexts texts = screenTexts();
    ShowParameters(block_, texts);
    showTexts(texts);
}

// --- model, preset, port ---

void TForm1::LoadPreset() {
    // Only the widgets change here; block_ keeps its values until the texts are taken, as start()
    // does right after this call.
    for (const PresetValue& value : readPreset(options_, stationModel_)) {
        if (!value.fieldName.isEmpty())
            Panel1->findChild<QLineEdit*>(value.fieldName)->setText(value.text);
        else
            StringGrid1->setCell(value.gridColumn, value.gridRow, value.text);
    }
    ApplyModelLabels(stationModel_);
}

void TForm1::ApplyModelLabels(const QString& model) {
    const auto labels = bandLabelsFor(model);
    // A model without labels leaves both the old labels and the old title. Row 0 is the header, so
    // label 0 goes to row 1.
    if (!labels) return;
    for (int row = 1; row <= kBandLabelRows; ++row) StringGrid1->setCell(0, row, labels->at(row - 1));
    setWindowTitle(*windowTitleFor(model));
}

void TForm1::EnableWorkControls() {
    setWorkControlsEnabled(true);
}

void TForm1::DisableWorkControls() {
    setWorkControlsEnabled(false);
}

void TForm1::setWorkControlsEnabled(bool enabled) {
    // Disabling a panel disables its children with it. Enabling also brings back BitBtn1 and
    // BitBtn2 when a write or read that did not complete had left them off.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Panel1, Panel3, Panel4, Panel5, GroupBox1, BitBtn1, BitBtn2})
        w->setEnabled(enabled);
}

void TForm1::RadioButton1Click() {
    portNumber_ = 1;
}
void TForm1::RadioButton2Click() {
    portNumber_ = 2;
}

void TForm1::BitBtn22Click() {
    if (deferWhileLineBusy([this] { BitBtn22Click(); })) return;
    const int index = ComboBox1->currentIndex();
    if (auto model = modelForItem(index)) stationModel_ = *model;
    // With nothing chosen the index is -1, and -1 & 0xFF gives 255; index 2 is sent as 2. An index
    // without a model leaves stationModel_ as it was.
    const std::uint8_t value = static_cast<std::uint8_t>(index & 0xFF);
    runOnLine(
        [value](TunerLink& link) {
            link.run(modelSelectSequence(), std::span(&value, 1), TunerLink::neverStop);
        },
        [this] { saveModelAndLoadPreset(); });
}

void TForm1::saveModelAndLoadPreset() {
    const Result<> written = options_.writeString(kAllSection, kModelKey, stationModel_);
    if (!written.ok()) {
        // If the option cannot be written, the preset is not loaded and the fields keep their
        // present values.
        dialogs_.showMessage(written.error());
        return;
    }
    LoadPreset();
}

}  // namespace tuner
