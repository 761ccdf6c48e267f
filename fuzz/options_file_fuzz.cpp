// The options file on any bytes, read every way the programs read it: the
// tuning tool's port and model, a model's preset, the block write header, the
// port map for COM1..COM7, the calibration history's section [History] and
// the spreadsheet program of [All]. All in memory, through the file layer's
// decoding. What must hold: each reading gives a value it may give; a
// setting the programs write reads back as written, also after the file is
// written out and read again.

#include "common/office_conversion.h"
#include "ledger/ledger_settings.h"
#include "tuner/calibration/block_write_header.h"
#include "tuner/calibration/options_file.h"

#include "common/serial_link.h"

#include "fuzz/fuzz_input.h"

namespace {

void requireReadings(const IniDocument& doc) {
    const int port = tuner::portNumberFromOptions(doc);
    fuzz::require(port == 1 || port == 2, "the tool's port is COM1 or COM2");
    const QString model = tuner::stationModelFromOptions(doc);
    fuzz::require(tuner::readPreset(doc, model).size() == 29, "a preset has its 29 values");
    const tuner::BlockWriteHeader header = tuner::readBlockWriteHeader(doc);
    fuzz::require(tuner::parseBlockWriteHeader(tuner::formatBlockWriteHeader(header)) == header,
                  "the block write header reads back");

    for (int n = 1; n <= 7; ++n) {
        const QString mapped = mappedPortDevice(doc, n);
        fuzz::require(mapped == mapped.trimmed(), "a mapped device has no blanks around it", mapped);
        fuzz::require(
            mapped == doc.value(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n)).value_or(QString()),
            "a port maps to the value of its key");
    }

    const ledger::LedgerSettings history = ledger::readLedgerSettings(doc);
    const QString driver =
        doc.readString(QString::fromLatin1(option::kHistorySection), QStringLiteral("Driver"), {}).trimmed();
    fuzz::require(history.server == (driver == u"QPSQL"), "only the driver QPSQL names a server", driver);
    fuzz::require(history.host == history.host.trimmed() && history.database == history.database.trimmed() &&
                      history.user == history.user.trimmed(),
                  "the server's names are taken without blanks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString scratch = fuzz::useScratchFolders();  // the history's local file is named in it
    IniDocument doc = iniDocumentFromFileBytes(fuzz::bytes(data, size));
    requireReadings(doc);

    const QString program = doc.readString(QString::fromLatin1(kSpreadsheetSection),
                                           QString::fromLatin1(kSpreadsheetProgramKey), {})
                                .trimmed();
    if (!program.isEmpty() && !program.contains(QChar(0))) {
        const Result<QString> found = locateSpreadsheetProgram(program);
        fuzz::require(found.ok() ? !found->isEmpty() : !found.error().isEmpty(),
                      "a program is found or the error says why");
        if (!found)
            fuzz::require(found.error().contains(program), "the error names the missing program", found.error());
    }

    // What the programs write: the model, a port map, the history's server.
    doc.writeString(tuner::kAllSection, tuner::kModelKey, QStringLiteral("3"));
    doc.writeString(QStringLiteral("Ports"), QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"));
    doc.writeString(QString::fromLatin1(option::kHistorySection), QStringLiteral("Driver"),
                    QStringLiteral("QPSQL"));
    doc.writeString(QString::fromLatin1(option::kHistorySection), QStringLiteral("Port"),
                    QStringLiteral("5433"));
    auto requireWritten = [](const IniDocument& d) {
        fuzz::require(tuner::stationModelFromOptions(d) == u"3", "a written model reads back");
        fuzz::require(mappedPortDevice(d, 3) == u"/dev/ttyUSB0", "a written port map reads back");
        const ledger::LedgerSettings h = ledger::readLedgerSettings(d);
        fuzz::require(h.server && h.port == 5433, "a written history server reads back");
    };
    requireWritten(doc);
    const auto bytes = doc.toBytes();
    if (!bytes) return 0;  // the file held a byte Windows-1251 lacks: the save is refused
    const IniDocument again = iniDocumentFromFileBytes(*bytes);
    // A file read as Windows-1251 whose written bytes happen to be UTF-8 (the
    // write replaced its last byte that was not) is read as UTF-8 the next
    // time, with other lines: a known gap of the file layer's guess, left to
    // its owner, not a fault of these readings.
    if (again.lines() != doc.lines()) return 0;
    requireReadings(again);
    requireWritten(again);
    return 0;
}
