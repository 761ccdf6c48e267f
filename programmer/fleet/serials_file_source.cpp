/*
 * Counts identifiers up from a given start and appends each written station to a file, either half
 * being optional. open prepares both: the numbers already in the file are marked used before the
 * first take, so the counter skips them.
 */
#include "programmer/fleet/serials_file_source.h"

Result<std::unique_ptr<SerialsFileSource>> SerialsFileSource::open(const QString& first,
                                                                   const QString& serialsPath) {
    std::optional<FleetIdentifiers> counter;
    if (!first.isEmpty()) {
        auto started = FleetIdentifiers::startingAt(first);
        if (!started) return Failure{started.error()};
        counter = std::move(started).value();
    }
    if (!serialsPath.isEmpty()) {
        // Read even without a counter, so an unusable file is refused at opening rather than at
        // the first record.
        const Result<QStringList> recorded = recordedIdentifiers(serialsPath);
        if (!recorded) return Failure{recorded.error()};
        if (counter)
            for (const QString& id : *recorded) counter->markUsed(id);
    }
    return std::unique_ptr<SerialsFileSource>(new SerialsFileSource(std::move(counter), serialsPath));
}

Result<QString> SerialsFileSource::take() {
    if (!counter_) return QString();
    return counter_->take();
}

void SerialsFileSource::giveBack(const QString& identifier) {
    if (counter_) counter_->giveBack(identifier);
}

Result<> SerialsFileSource::record(const FleetSerialRecord& station) {
    // An empty path keeps no record and counts as success.
    if (path_.isEmpty()) return {};
    if (const Result<> saved = appendSerialRecord(path_, station); !saved)
        return Failure{QStringLiteral("Серийный номер %1 не записан в %2: %3")
                           .arg(station.serial, path_, saved.error())};
    return {};
}
