/*
 * Finds the rule driven by the changed position and carries its sum into the dependent text and
 * byte.
 */
#include "tuner/calibration/derived_powers.h"

#include "common/number_text.h"

namespace tuner {

void UpdateDerivedPowers(int changed, ParameterBlock& block, ParameterTexts& texts) {
    for (const auto& rule : kDerivedPowerRules) {
        if (rule.changed != changed) continue;
        const auto value = parseInteger(texts[changed]);
        if (!value) return;
        // POW_40 at 20 gives 20 - 34 = -14: the field shows -14, the block holds 242.
        const long long derived = static_cast<long long>(*value) + rule.offset;
        texts[rule.dependent] = QString::number(derived);
        block[rule.dependent] = lowByte(derived);
        return;
    }
}

}  // namespace tuner
