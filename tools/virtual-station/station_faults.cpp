/*
 * Turns one fault text, either a bare name or name=number, into a setting in the caller's Faults.
 * The number is checked before the name, and a failure returns before faults is touched, so a
 * refused text leaves the earlier settings as they were. Repeated calls build up a set: a later
 * value replaces an earlier one, but unknown command bytes accumulate.
 */
#include "station_faults.h"

namespace vstation {

Result<> addFault(const QString& text, Faults& faults) {
    const QString name = text.section(QLatin1Char('='), 0, 0).trimmed();
    const bool hasValue = text.contains(QLatin1Char('='));
    bool ok = true;
    // Without '=' the value is 0 and ok stays true; "late=" and "late=5=6" fail here because the
    // whole rest must be one number.
    const int value = hasValue ? text.section(QLatin1Char('='), 1).trimmed().toInt(&ok) : 0;
    if (hasValue && (!ok || value < 0)) return Failure{QStringLiteral("bad number in fault '%1'").arg(text)};
    if (name == QLatin1String("silent") && !hasValue)
        faults.silent = true;
    else if (name == QLatin1String("stop-after") && hasValue)
        faults.stopAfter = value;
    else if (name == QLatin1String("late") && hasValue)
        faults.lateMs = value;
    else if (name == QLatin1String("bad-image")) {
        // Plain "bad-image" has no value and passes both checks.
        if (hasValue && value >= 1 && value <= 99)
            return Failure{QStringLiteral("bad-image count must be 0 or above 99")};
        if (value > 255) return Failure{QStringLiteral("bad-image count must fit one byte")};
        faults.badImage = hasValue ? value : kDefaultBadImageCount;
    } else if (name == QLatin1String("drop-after") && hasValue)
        faults.dropAfter = value;
    else if (name == QLatin1String("corrupt") && hasValue) {
        if (value < 1)
            return Failure{
                QStringLiteral("corrupt=N counts from the command byte 20 (byte 0): N must be 1 or more")};
        faults.corrupt = value;
    } else if (name == QLatin1String("unknown") && hasValue) {
        if (value > 255) return Failure{QStringLiteral("unknown=B names one command byte: B must be 0..255")};
        faults.unknownCommands.push_back(static_cast<std::uint8_t>(value));
    } else
        return Failure{QStringLiteral("unknown fault '%1' (silent, stop-after=N, late=MS, bad-image[=COUNT], "
                                      "drop-after=N, corrupt=N, unknown=B)")
                           .arg(text)};
    return {};
}

}  // namespace vstation
