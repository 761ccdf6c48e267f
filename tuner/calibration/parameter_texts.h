#pragma once
// Between the block and what the window shows: the texts of the 17 value
// fields and the 12 audio-level cells.

#include "tuner/calibration/parameter_block.h"

#include <QString>
#include <optional>

namespace tuner {

// Texts by position (1..34); the hidden positions 13..17 and entry 0 are unused.
struct ParameterTexts {
    std::array<QString, kParameterCount + 1> texts;

    QString& operator[](int position) { return texts[static_cast<std::size_t>(position)]; }
    const QString& operator[](int position) const { return texts[static_cast<std::size_t>(position)]; }
    bool operator==(const ParameterTexts&) const = default;
};

struct TakeError {
    int position;     // the first text that is no integer
    QString message;  // "'%s' is not a valid integer value"
};

// Every shown position as decimal text into its field or cell.
void ShowParameters(const ParameterBlock& block, ParameterTexts& texts);

// Every field and cell into the block as the low byte of its integer, in the
// order 1..12, 13..17 (set to 0), 19..34 and last 18. A text that is no integer
// stops it there: the positions taken before keep their new values.
std::optional<TakeError> TakeParameters(const ParameterTexts& texts, ParameterBlock& block);

// The same, but the block is left untouched unless every text converts.
std::optional<TakeError> takeParametersWhole(const ParameterTexts& texts, ParameterBlock& block);

}  // namespace tuner
