/*
 * Hands out station identifiers in rising order and writes an identifier or serial number into
 * settings lines. Text and number are converted by numberOf and textOf, and the set of taken
 * numbers is shared by markUsed, take and giveBack. Numbers already in use must be marked before
 * take, or they can be handed out again.
 */
#include "programmer/fleet/fleet_identifiers.h"

#include "common/ini_document.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/validation_table.h"

#include <QRegularExpression>

namespace {

constexpr int kNoNumber = -1;

int numberOf(const QString& identifier) {
    // Digits only, as many as the settings' Id_номер holds; 0000 is no identifier.
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{%1}\\z").arg(kIdNumberLength));
    // The length is checked as well as the digits, so "12" is refused while "0012" gives 12.
    if (!digits.match(identifier).hasMatch()) return kNoNumber;
    const int number = identifier.toInt();
    return number >= 1 ? number : kNoNumber;
}

QString textOf(int number) {
    // Padded with leading zeros to the full length, so that numberOf accepts the text again.
    return QStringLiteral("%1").arg(number, kIdNumberLength, 10, QLatin1Char('0'));
}

}  // namespace

Result<FleetIdentifiers> FleetIdentifiers::startingAt(const QString& first) {
    const int number = numberOf(first);
    if (number == kNoNumber)
        return Failure{
            QStringLiteral("Первый идентификатор \"%1\" не подходит: нужны четыре цифры, например 0001.")
                .arg(first)};
    return FleetIdentifiers(number);
}

void FleetIdentifiers::markUsed(const QString& identifier) {
    // A text that is no identifier is passed over silently.
    if (const int number = numberOf(identifier); number != kNoNumber) taken_.insert(number);
}

Result<QString> FleetIdentifiers::take() {
    // The search restarts at the first number each time, so one given back is the next to go out
    // if it is the lowest free. Starting at 5 with 5 and 7 taken, the result is 6.
    for (int n = first_; n <= kLastIdentifier; ++n)
        if (taken_.insert(n).second) return textOf(n);
    return Failure{QStringLiteral("Свободных идентификаторов больше нет: все номера от %1 до %2 уже выданы.")
                       .arg(textOf(first_), textOf(kLastIdentifier))};
}

void FleetIdentifiers::giveBack(const QString& identifier) {
    if (const int number = numberOf(identifier); number != kNoNumber) taken_.erase(number);
}

// The identifier is written as given; its form is not checked here.
QStringList settingsWithIdentifier(const QStringList& lines, const QString& identifier) {
    IniDocument doc = IniDocument::fromLines(lines);
    doc.writeString(QString::fromUtf8(kGeneralSection), settingKeyName(settingKey(SettingField::IdNumber)),
                    identifier);
    return doc.lines();
}

QStringList settingsWithSerial(const QStringList& lines, const QString& serial) {
    const QString section = QString::fromUtf8(kGeneralSection);
    const QString key = QStringLiteral("Серийный номер");
    IniDocument doc = IniDocument::fromLines(lines);
    // Settings without this key come back unchanged, so a serial number only replaces an existing
    // entry.
    if (!doc.value(section, key)) return lines;
    doc.writeString(section, key, serial);
    return doc.lines();
}
