#pragma once
// The "Id_номер" of each station of a fleet: four decimal digits counted up
// from the first one given, the lowest free number first. A number is free
// until a station took it; a station that failed gives its number back, so a
// batch with a failure leaves no hole in the count.

#include "common/result.h"

#include <QString>
#include <QStringList>
#include <set>

inline constexpr int kLastIdentifier = 9999;

class FleetIdentifiers {
public:
    // "0001" .. "9999"; anything else is refused with the reason.
    static Result<FleetIdentifiers> startingAt(const QString& first);

    // A number given out earlier (another batch, another run).
    void markUsed(const QString& identifier);
    // The lowest free number from the first on; it stays taken until given back.
    Result<QString> take();
    void giveBack(const QString& identifier);

private:
    explicit FleetIdentifiers(int first) : first_(first) {}
    int first_;
    std::set<int> taken_;
};

// The settings text with "Id_номер" set to the identifier, every other line
// as it was (a missing line is added at the end of the section).
QStringList settingsWithIdentifier(const QStringList& lines, const QString& identifier);

// The settings text with its "Серийный номер" line (when it has one) set to
// the serial number of the station it went into, for that station's protocol.
QStringList settingsWithSerial(const QStringList& lines, const QString& serial);
