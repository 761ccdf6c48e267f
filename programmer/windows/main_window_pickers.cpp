#include "programmer/windows/main_window.h"
#include "programmer/windows/main_window_style.h"

#include "common/user_dialogs.h"
#include "programmer/editor/picker_rules.h"
#include "programmer/station/code_tables.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QTableWidget>

namespace {

QStringList itemsOf(int number) {
    const auto picker = static_cast<Picker>(number);
    if (picker == Picker::Ctcss) return CtcssTable();
    if (picker == Picker::Dcs) return DcsTable();
    return fixedPickerItems(picker);
}

QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

}  // namespace

void TFormMain::buildPickers() {
    for (int number = 1; number <= kPickerCount; ++number) {
        auto* combo = new QComboBox(Panel1);
        combo->setObjectName(QStringLiteral("ComboBox%1").arg(number));
        combo->setEditable(false);
        combo->addItems(itemsOf(number));
        combo->setCurrentIndex(-1);  // no item until the user picks one
        // A short scrolling list under the cell, not a menu as tall as the
        // screen; a slim arrow and little padding, so that the closed picker
        // over a narrow column shows its whole value ("12,5", "Норм").
        combo->setStyleSheet(
            QStringLiteral("QComboBox { combobox-popup: 0; padding: 0px 0px 0px 1px; }"
                           "QComboBox::drop-down { width: 8px; }"
                           "QComboBox::down-arrow { width: 6px; height: 6px; }"));
        combo->setMaxVisibleItems(16);
        // The list is wider than a narrow column, so that "100,0" is not cut to "1…0".
        const QFontMetrics metrics(combo->font());
        int widest = 0;
        for (const QString& text : itemsOf(number)) widest = qMax(widest, metrics.horizontalAdvance(text));
        combo->view()->setMinimumWidth(widest + 2 * metrics.horizontalAdvance(QLatin1Char('0')) +
                                       combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        setTextColour(combo, kNavy, false);
        combo->hide();
        combo->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [this, number] { comboBoxChange(number); });
        pickers_[static_cast<std::size_t>(number - 1)] = combo;
    }
}

void TFormMain::placePickerOver(QComboBox* combo, int column, int row) {
    const QRect cell = StringGrid1->visualRect(StringGrid1->model()->index(row - 1, column));
    const QPoint topLeft = StringGrid1->viewport()->mapTo(Panel1, cell.topLeft());
    combo->setGeometry(topLeft.x(), topLeft.y(), cell.width() + 1, cell.height() + 1);
}

void TFormMain::keepPickerOverItsCell() {
    if (openPicker_ == 0) return;
    QComboBox* combo = picker(openPicker_);
    const QRect cell =
        StringGrid1->visualRect(StringGrid1->model()->index(selectedRow_ - 1, selectedColumn_));
    if (cell.intersects(StringGrid1->viewport()->rect())) {
        placePickerOver(combo, selectedColumn_, selectedRow_);
        return;
    }
    // Its cell has scrolled out of view: the picker closes and the cell keeps its text.
    openPicker_ = 0;
    combo->hidePopup();
    combo->hide();
    StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TFormMain::openPickerOver(int column, int row) {
    const int number = pickerNumberOfColumn(column);
    if (number == 0) return;
    QComboBox* combo = picker(number);
    placePickerOver(combo, column, row);

    const Preselection pre =
        preselectItem(static_cast<Picker>(number), itemsOf(combo), cellText(row, column));
    if (pre.kind == Preselection::Kind::ConversionError) {
        dialogs_.showMessage(pre.message);
        return;
    }
    if (pre.kind == Preselection::Kind::Select) combo->setCurrentIndex(pre.index);
    if (openPicker_ != 0 && openPicker_ != number) picker(openPicker_)->hide();
    openPicker_ = number;
    combo->show();
    combo->raise();
    combo->setFocus(Qt::OtherFocusReason);
}

void TFormMain::comboBoxChange(int number) {
    writeBackPicker(number);
}

void TFormMain::comboBoxExit(int number) {
    writeBackPicker(number);
}

void TFormMain::writeBackPicker(int number) {
    if (openPicker_ != number) return;
    openPicker_ = 0;
    QComboBox* combo = picker(number);
    const QString text = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    if (StringGrid1->currentRow() >= 0 && StringGrid1->currentColumn() >= 0)
        setCellText(StringGrid1->currentRow() + 1, StringGrid1->currentColumn(), text);
    combo->hide();
    StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TFormMain::closePickerKeepingCell() {
    if (openPicker_ == 0) return;
    QComboBox* combo = picker(openPicker_);
    openPicker_ = 0;  // first: the focus leaving the picker writes nothing now
    combo->hidePopup();
    combo->hide();
    StringGrid1->setFocus(Qt::OtherFocusReason);
}

bool TFormMain::pickerKeyPress(QComboBox* combo, QKeyEvent* event) {
    if (openPicker_ == 0 || combo != picker(openPicker_) || combo->view()->isVisible()) return false;
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt) return false;  // Alt+Down opens the list
            [[fallthrough]];
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // Moving through the grid passes over the cells and never changes one:
            // the closed picker would take the key as a choice of its next item.
            closePickerKeepingCell();
            QKeyEvent moved(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(StringGrid1, &moved);
            return true;
        }
        case Qt::Key_Escape:
            closePickerKeepingCell();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            writeBackPicker(openPicker_);
            return true;
        default:
            return false;
    }
}

bool TFormMain::pickerFocusOut(QObject* watched, QFocusEvent* event) {
    // The open list of the picker and a switch to another window are no exit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return false;
    for (int number = 1; number <= kPickerCount; ++number) {
        QComboBox* combo = picker(number);
        if (watched != combo) continue;
        // The first opening of a list hands the focus to the list itself.
        if (combo->view()->isVisible()) return false;
        for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == combo) return false;
        comboBoxExit(number);
    }
    return false;
}
