#pragma once
// Which typed characters the number fields take. A refused character is
// dropped with the default beep and a message.

#include <QChar>
#include <QString>

enum class KeyFilter {
    Digits,          // Edit1 (channel count), Edit4 (repeater channel)
    DigitsAndComma,  // Edit2, Edit3 (frequencies in kHz)
};

inline constexpr QChar kBackspace = QChar(8);

bool keyAdmitted(KeyFilter filter, QChar typed);
QString keyRefusalMessage(KeyFilter filter);
