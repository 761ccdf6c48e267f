// "Opros.txt" on any bytes ("Восстановить" reads it back). What must hold: a
// refused file leaves the block as it was; a taken one, written out again as
// the tool writes it, reads back as the same block.

#include "tuner/calibration/opros_file.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tuner::ParameterBlock block;
    for (int p = 1; p <= tuner::kParameterCount; ++p) block[p] = static_cast<std::uint8_t>(p);
    const tuner::ParameterBlock before = block;
    if (const auto taken = tuner::parseOprosText(fuzz::bytes(data, size), block); !taken) {
        fuzz::require(!taken.error().isEmpty(), "a refusal says why");
        fuzz::require(block == before, "a refused file leaves the block as it was");
        return 0;
    }
    tuner::ParameterBlock again;
    fuzz::require(tuner::parseOprosText(tuner::oprosFileText(block), again).ok(), "a written file is taken");
    fuzz::require(again == block, "a written file reads back as the same block");
    tuner::ParameterTexts texts;
    tuner::ShowParameters(block, texts);
    return 0;
}
