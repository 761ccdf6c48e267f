// The virtual station's state file on any bytes (and the fault switches on the
// same text). What must hold: the station saves into the file it loaded, as it
// does at its end, and loading that again gives the same station.

#include "tools/virtual-station/programmer_responder.h"
#include "tools/virtual-station/station_faults.h"
#include "tools/virtual-station/tuner_responder.h"

#include "common/ini_document.h"

#include "fuzz/fuzz_input.h"

using namespace vstation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    IniDocument state = IniDocument::fromBytes(input);
    ProgrammerResponder programmer;
    TunerResponder tuner(kDefaultTunerHeader);
    programmer.loadState(state);
    tuner.loadState(state);
    fuzz::require(programmer.memory().records.size() <= static_cast<std::size_t>(kMaxRecords),
                  "a state file gives 99 channels at most");

    programmer.saveState(state);
    tuner.saveState(state);
    const auto bytes = state.toBytes();
    if (bytes) {  // else the file held a byte Windows-1251 lacks, and the save is refused
        const IniDocument reread = IniDocument::fromBytes(*bytes);
        ProgrammerResponder programmerAgain;
        TunerResponder tunerAgain(kDefaultTunerHeader);
        programmerAgain.loadState(reread);
        tunerAgain.loadState(reread);
        fuzz::require(programmerAgain.memory() == programmer.memory(), "a saved state file keeps the memory");
        fuzz::require(tunerAgain.state() == tuner.state(), "a saved state file keeps the tuning side");
    }

    Faults faults;
    if (const Result<> added = addFault(QString::fromUtf8(input), faults); !added)
        fuzz::require(!added.error().isEmpty() && faults == Faults{},
                      "a refused fault says why and changes nothing");
    return 0;
}
