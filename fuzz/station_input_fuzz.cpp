// The virtual station's input: any bytes on its line, taken by its two sides
// as the serving thread hands them over (the first input byte says after how
// many bytes the line rests long enough for an exchange to be forgotten).
// What must hold: no answer is longer than a whole read; the memory a write
// leaves holds at most 99 channels and is read back as 28 general bytes and
// 18 bytes a channel; the state file keeps what the station holds.

#include "tools/virtual-station/programmer_responder.h"
#include "tools/virtual-station/responder_set.h"
#include "tools/virtual-station/tuner_responder.h"

#include "common/ini_document.h"

#include "fuzz/fuzz_input.h"

using namespace vstation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t restEvery = data[0];
    ResponderSet sides;
    auto programmerSide = std::make_unique<ProgrammerResponder>();
    auto tunerSide = std::make_unique<TunerResponder>(kDefaultTunerHeader);
    ProgrammerResponder& programmer = *programmerSide;
    TunerResponder& tuner = *tunerSide;
    sides.add(std::move(programmerSide));
    sides.add(std::move(tunerSide));

    constexpr std::size_t kLongestAnswer = kReadGeneralBytes + 255 * kRecordBytes;
    for (std::size_t i = 1; i < size; ++i) {
        if (restEvery > 0 && i % restEvery == 0 && sides.busy()) sides.reset();
        if (const auto reply = sides.onByte(data[i]))
            fuzz::require(reply->bytes.size() <= kLongestAnswer, "an answer is no longer than a whole read");
    }

    const StationMemory& memory = programmer.memory();
    fuzz::require(memory.records.size() <= static_cast<std::size_t>(kMaxRecords),
                  "the station keeps 99 channels at most");
    fuzz::require(
        readStream(memory).size() == kReadGeneralBytes + std::size_t{memory.channelCount()} * kRecordBytes,
        "a read sends the general bytes and every channel");

    IniDocument state;
    programmer.saveState(state);
    tuner.saveState(state);
    ProgrammerResponder programmerAgain;
    TunerResponder tunerAgain(kDefaultTunerHeader);
    const auto bytes = state.toBytes();
    fuzz::require(bytes.has_value(), "the state file is Windows-1251 text");
    const IniDocument reread = IniDocument::fromBytes(*bytes);
    programmerAgain.loadState(reread);
    tunerAgain.loadState(reread);
    fuzz::require(programmerAgain.memory() == memory, "the state file keeps the programmer side's memory");
    fuzz::require(tunerAgain.state() == tuner.state(), "the state file keeps the tuning side's state");
    return 0;
}
