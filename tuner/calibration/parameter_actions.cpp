/*
 * Applies the value-changing actions to the block and the screen texts and returns what the caller
 * should send or show; nothing is sent from here. Single-value actions check the selection, change
 * the block, show it and then update the derived power. Actions that write the whole block end in
 * prepareBlockWrite, which takes the texts into the block.
 */
#include "tuner/calibration/parameter_actions.h"

#include "tuner/calibration/derived_powers.h"

#include "common/number_text.h"
#include "tuner/calibration/parameter_descriptors.h"

namespace tuner {
namespace {

using Kind = ParameterOutcome::Kind;

ParameterOutcome memo(const QString& text) {
    return {Kind::MemoMessage, text, 0, 0};
}
ParameterOutcome box(const QString& text) {
    return {Kind::MessageBox, text, 0, 0};
}
ParameterOutcome send(int position, const ParameterBlock& block) {
    return {Kind::SendParameter, {}, ParameterAddress[static_cast<std::size_t>(position)], block[position]};
}

// Only the shown positions can be selected.
bool selectable(int position) {
    return isValidPosition(position) && !isHiddenPosition(position);
}

}  // namespace

ParameterOutcome stepParameter(int selected, int step, StepDirection direction, ParameterBlock& block,
                               ParameterTexts& texts) {
    if (!selectable(selected)) return memo(kNoParameterSelectedMessage);
    block[selected] = steppedValue(block[selected], step, direction);
    ShowParameters(block, texts);
    // Must come after ShowParameters: it reads the selected position's text, which would otherwise
    // be the old one. In the reverse order ShowParameters would also replace a derived text such
    // as -14 with its byte, 242.
    UpdateDerivedPowers(selected, block, texts);
    return send(selected, block);
}

ParameterOutcome enterParameter(int selected, ParameterBlock& block, ParameterTexts& texts) {
    if (!selectable(selected)) return memo(kNoParameterSelectedMessage);
    // The block is filled in place, so after a refusal the positions taken before the bad text
    // already hold their new values.
    if (auto error = TakeParameters(texts, block)) return box(error->message);
    // Taking the byte before the derived update is harmless, since no rule's dependent position is
    // also a driving one.
    const ParameterOutcome outcome = send(selected, block);
    ShowParameters(block, texts);
    UpdateDerivedPowers(selected, block, texts);
    return outcome;
}

ParameterOutcome rewriteParameter(int selected, const QString& rewriteText, ParameterBlock& block,
                                  ParameterTexts& texts) {
    if (!selectable(selected)) return box(kNoCellSelectedMessage);
    if (rewriteText.isEmpty() || rewriteText == QLatin1String(" ")) return box(kNoDataEnteredMessage);
    const auto value = parseInteger(rewriteText);
    if (!value) return box(invalidIntegerMessage(rewriteText));
    // The wrapped byte is what gets shown and drives the rule: 300 for POW_5 becomes 44, and
    // POW_10 becomes 44 + 19 = 63.
    block[selected] = lowByte(*value);
    ShowParameters(block, texts);
    UpdateDerivedPowers(selected, block, texts);
    return send(selected, block);
}

ParameterOutcome rewriteLevelColumn(int selectedColumn, const QString& rewriteText, ParameterBlock& block,
                                    ParameterTexts& texts) {
    // The default outcome has the kind Nothing.
    if (selectedColumn < 1 || selectedColumn > kLevelColumns) return {};
    // The text goes in unchecked; prepareBlockWrite converts it. Column 2 fills positions 7..12.
    for (int row = 1; row <= kLevelRows; ++row) texts[levelCellPosition(selectedColumn, row)] = rewriteText;
    return prepareBlockWrite(block, texts);
}

ParameterOutcome prepareBlockWrite(ParameterBlock& block, const ParameterTexts& texts) {
    if (auto error = TakeParameters(texts, block)) return box(error->message);
    return {Kind::WriteBlock, {}, 0, 0};
}

}  // namespace tuner
