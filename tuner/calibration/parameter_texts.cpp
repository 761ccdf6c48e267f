/*
 * Converts between block bytes and screen texts, leaving the hidden positions' texts out in both
 * directions. Showing rewrites the texts in normal form, so a typed 300 that was taken as 44 then
 * reads 44. Taking comes in two forms: in place, or through a copy.
 */
#include "tuner/calibration/parameter_texts.h"

#include "common/number_text.h"

namespace tuner {
namespace {

// The order in which the screen is read into the block.
constexpr std::array<int, kParameterCount> kTakeOrder = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 18,
};

}  // namespace

void ShowParameters(const ParameterBlock& block, ParameterTexts& texts) {
    for (int position = 1; position <= kParameterCount; ++position)
        if (!isHiddenPosition(position)) texts[position] = QString::number(block[position]);
}

std::optional<TakeError> TakeParameters(const ParameterTexts& texts, ParameterBlock& block) {
    // The order decides which error is reported: with bad texts at both 18 and 19, it is 19.
    for (int position : kTakeOrder) {
        if (isHiddenPosition(position)) {
            block[position] = 0;
            continue;
        }
        const auto value = parseInteger(texts[position]);
        if (!value) return TakeError{position, invalidIntegerMessage(texts[position])};
        block[position] = lowByte(*value);
    }
    return std::nullopt;
}

std::optional<TakeError> takeParametersWhole(const ParameterTexts& texts, ParameterBlock& block) {
    // Starts as a copy and replaces the block only on success.
    ParameterBlock taken = block;
    auto error = TakeParameters(texts, taken);
    if (!error) block = taken;
    return error;
}

}  // namespace tuner
