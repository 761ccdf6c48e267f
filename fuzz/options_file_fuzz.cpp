// The options file on any bytes, read the ways the tuning tool reads it: the
// port, the model, a model's preset, the block write header, the port map.
// What must hold: a setting the tool writes reads back as written.

#include "tuner/calibration/block_write_header.h"
#include "tuner/calibration/options_file.h"

#include "common/atomic_file.h"
#include "common/config_folder.h"
#include "common/serial_link.h"

#include "fuzz/fuzz_input.h"

namespace {
QString optionsPath() {
    static const QString path =
        (fuzz::useScratchFolders(), configFilePath(QString::fromLatin1(kOptionsFileName)));
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = optionsPath();
    if (!saveFileAtomically(path, fuzz::bytes(data, size)).ok())
        fuzz::fail("the scratch options file is written");

    tuner::OptionsFile options(path);
    const int port = tuner::portNumberFromOptions(options);
    fuzz::require(port == 1 || port == 2, "the tool's port is COM1 or COM2");
    const QString model = tuner::stationModelFromOptions(options);
    fuzz::require(tuner::readPreset(options, model).size() == 29, "a preset has its 29 values");
    const tuner::BlockWriteHeader header = tuner::readBlockWriteHeader();
    fuzz::require(tuner::parseBlockWriteHeader(tuner::formatBlockWriteHeader(header)) == header,
                  "the block write header reads back");

    // The port map, only where the file maps a port (else the system's ports
    // would be listed on every input).
    const IniDocument doc = options.document();
    if (const auto mapped = doc.value(QStringLiteral("Ports"), QStringLiteral("COM3"));
        mapped && !mapped->isEmpty())
        fuzz::require(devicePathForPort(3) == *mapped, "a mapped port gives its device", *mapped);

    const auto saved = options.writeString(tuner::kAllSection, tuner::kModelKey, QStringLiteral("3"));
    if (saved.ok())
        fuzz::require(tuner::stationModelFromOptions(options) == QStringLiteral("3"),
                      "a written model reads back");
    return 0;
}
