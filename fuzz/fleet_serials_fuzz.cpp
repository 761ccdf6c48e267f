// The fleet's record of serial numbers and identifiers (t17k fleet
// --serials FILE.csv) on any bytes, and a record appended to it whose port
// and plan come from the input as command-line values would (UTF-8). What
// must hold: a file that is read and gets a record reads again as the
// identifiers it had and the new one; a refused file says which line.

#include "programmer/fleet/fleet_serials.h"

#include "fuzz/fuzz_input.h"

namespace {
const QString kPath = QStringLiteral("serials.csv");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes split the rest: the file, then the port and the plan.
    if (size < 2) return 0;
    const std::size_t valuesSize = std::min<std::size_t>(size - 2, (std::size_t{data[0]} << 8) | data[1]);
    const QByteArray file = fuzz::bytes(data + 2, size - 2 - valuesSize);
    const QStringList values =
        QString::fromUtf8(fuzz::bytes(data + size - valuesSize, valuesSize)).split(QChar(0))
        << QString() << QString();

    const Result<QStringList> before = recordedIdentifiers(file, kPath);
    if (!before) {
        fuzz::require(before.error().contains(QStringLiteral("строка")), "a refused record names its line",
                      before.error());
        return 0;
    }
    FleetSerialRecord record;
    record.serial = QStringLiteral("170001");
    record.identifier = QStringLiteral("0042");
    record.time = QStringLiteral("2026-12-24 04:50:12");
    record.port = values[0];
    record.plan = values[1];
    const QByteArray appended = withSerialRecord(file, record);
    const Result<QStringList> after = recordedIdentifiers(appended, kPath);
    fuzz::require(after.ok(), "a record the fleet appended reads", after.ok() ? QString() : after.error());
    fuzz::require(after.value() == before.value() + QStringList{record.identifier},
                  "the file keeps its identifiers and gains the new one", after.value().join(u'|'));
    return 0;
}
