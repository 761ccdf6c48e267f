/*
 * Decides for each typed character whether a number field takes it, and words the refusal to match
 * the same filter.
 */
#include "programmer/editor/key_filters.h"

bool keyAdmitted(KeyFilter filter, QChar typed) {
    // Backspace arrives as a character too and has to pass under both filters.
    if (typed == kBackspace) return true;
    if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) return true;
    return filter == KeyFilter::DigitsAndComma && typed == QLatin1Char(',');
}

QString keyRefusalMessage(KeyFilter filter) {
    return filter == KeyFilter::Digits ? QStringLiteral("Вводите только цифры от 0 до 9")
                                       : QStringLiteral("Вводите только цифры от 0 до 9 и запятую");
}
