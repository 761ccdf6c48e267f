// FormKeyDown: the window sees every key-down before the focused control.

#include "tuner/calibration/parameter_descriptors.h"
#include "tuner/windows/string_grid.h"
#include "tuner/windows/tuning_window.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tuner {

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->parent() == Panel1) {
        // The enter event of a value field; coming back to the window is none.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        for (const auto& d : parameterDescriptors())
            if (d.place == ParameterPlace::ValueField && watched->objectName() == QLatin1String(d.fieldName))
                valueFieldEnter(d.position);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return false;
    // A key the focused control leaves alone travels up to its parents; it is
    // the same key-down, handled once.
    if (event == lastKeyEvent_ && lastKeyReceiver_ != nullptr && widget == lastKeyReceiver_->parent()) {
        lastKeyReceiver_ = widget;
        return false;
    }
    lastKeyEvent_ = event;
    lastKeyReceiver_ = widget;
    const auto* key = static_cast<QKeyEvent*>(event);
    return FormKeyDown(key->key(), key->modifiers().testFlag(Qt::AltModifier));
}

bool TForm1::FormKeyDown(int key, bool alt) {
    const KeyDecision decision = decideKey(key, alt, isConnected());
    runKeyDecision(decision);
    return decision.consumed;
}

void TForm1::runKeyDecision(const KeyDecision& decision) {
    using A = KeyDecision::Action;
    switch (decision.action) {
        case A::None:
            break;
        case A::NotConnected:
            clearMemo();
            addMemoLine(QString::fromUtf8(kNotConnectedMessage));
            break;
        case A::Enter:
            enterAction();
            break;
        case A::FocusField:
            if (QLineEdit* field = valueField(decision.position)) {
                field->setFocus(Qt::ShortcutFocusReason);
                // The enter event also runs where the toolkit delivers focus late
                // (an inactive window): selecting twice is harmless.
                valueFieldEnter(decision.position);
            }
            break;
        case A::FocusGrid:
            StringGrid1->setFocus(Qt::ShortcutFocusReason);
            break;
        case A::Control:
            controlCommandClick(decision.command);
            break;
        case A::ParameterUp:
            BitBtn7Click();
            break;
        case A::ParameterDown:
            BitBtn8Click();
            break;
    }
}

}  // namespace tuner
