/*
 * Builds a new channel table from three typed texts, or refuses with the message of the first
 * check that fails. The checks run in a fixed order: length of the count, start, step, range, and
 * only then the count's value. Rows are filled by defaultChannelRow, which also serves other code
 * that needs a template row.
 */
#include "programmer/editor/table_builder.h"

#include "common/number_text.h"
#include "programmer/plan/general_settings.h"

#include <cmath>

namespace {

// The nearest integer to kHz * 100 must divide by 625. A typed run of digits
// too long for a 64-bit count is no grid frequency either.
bool onGrid(double kHz) {
    // In hundredths of a kHz the 6,25 grid becomes whole numbers: 145006.25 gives 14500625, which
    // is 23201 * 625. Rounding absorbs the small error of the binary fraction.
    const double hundredths = kHz * 100.0;
    // The bound lies just under the 64-bit limit, so the rounding below cannot overflow. Written
    // as a negated "less than", the test also turns away NaN, for which every comparison is false.
    if (!(std::fabs(hundredths) < 9.0e18)) return false;
    return roundHalfEven(hundredths) % 625 == 0;
}

TableRefusal refused(const QString& message, bool beep, bool shown = false) {
    TableRefusal r;
    r.message = message;
    r.errorBeep = beep;
    r.workAreaShown = shown;
    return r;
}

}  // namespace

// Receive and transmit get the same frequency text; no frequency check happens here.
ChannelRow defaultChannelRow(int number, const QString& frequency) {
    ChannelRow row;
    const QString none = QStringLiteral("Нет");
    row[Column::Number] = QString::number(number);
    row[Column::Rx] = frequency;
    row[Column::Tx] = frequency;
    for (Column c : {Column::CtcRx, Column::CtcTx, Column::DcsRx, Column::DcsTx, Column::ToneRx,
                     Column::ToneTx, Column::Time})
        row[c] = none;
    row[Column::Squelch] = QStringLiteral("1");
    row[Column::PowerMax] = QStringLiteral("4");
    row[Column::PowerMin] = QStringLiteral("1");
    row[Column::Spacing] = QStringLiteral("25");
    row[Column::TxOff] = QStringLiteral("Норм");
    row.scan = true;
    row.idTone = false;
    row.active = true;
    return row;
}

Result<NewChannelTable, TableRefusal> BuildChannelTable(const QString& countText, const QString& startText,
                                                        const QString& stepText,
                                                        const StationProfile& profile) {
    const QString countMessage = QStringLiteral("Вы не ввели количество каналов или ввели слишком много");
    // Only the length is tested here; whether the characters form a usable number is settled after
    // the frequency checks.
    if (countText.isEmpty() || countText.size() > 2) return refused(countMessage, true);

    const auto start = parseDecimal(startText);
    if (!start) return refused(invalidFloatMessage(startText), false);
    if (!onGrid(*start)) return refused(QStringLiteral("Частота должна быть кратна 6,25кГц"), true);

    const auto step = parseDecimal(stepText);
    if (!step) return refused(invalidFloatMessage(stepText), false);
    if (!onGrid(*step)) return refused(QStringLiteral("Шаг смещения должен быть кратен 6,25кГц"), true);

    // Only the start is held against both limits; the limits are in kHz and are divided by 1000
    // for the message.
    if (*start < profile.lowerLimit || *start > profile.upperLimit)
        return refused(QStringLiteral("Введенная частота не соответствует частотному диапазону, "
                                      "частотный диапазон ") +
                           formatGeneral(profile.lowerLimit / 1000.0) + QLatin1Char('-') +
                           formatGeneral(profile.upperLimit / 1000.0) + QStringLiteral(" МГц"),
                       false);

    // From here on a refusal sets workAreaShown, which the earlier ones leave false.
    const auto count = parseInteger(countText);
    if (!count) return refused(invalidIntegerMessage(countText), false, true);
    // Two characters can still spell a negative count ("-1") or "$F"; a table
    // holds 0..99 channels.
    if (*count < 0 || *count > 99) return refused(countMessage, true, true);

    NewChannelTable r;
    r.table.headers = standardHeaders();
    r.table.rows.reserve(*count);
    for (int k = 1; k <= *count; ++k) {
        // Each frequency is computed from the start, not from the previous row, so rounding errors
        // do not add up over the table.
        double f = *start + *step * (k - 1);
        // Channels past the upper limit all get the limit itself. With a limit of 174000, start
        // 173975 and step 25, channel 2 reaches 174000 and channel 3 onwards stays there.
        if (f > profile.upperLimit) f = profile.upperLimit;
        r.table.rows.push_back(defaultChannelRow(k, formatGeneral(f)));
    }
    r.settings = settingsTemplate();
    return r;
}
