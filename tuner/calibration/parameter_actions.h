#pragma once
// What the value-changing buttons do to the block and the screen texts, and
// what they then want sent. The window shows the message, sends the value or
// the block, repaints and starts the read-back timer.

#include "tuner/calibration/parameter_texts.h"
#include "tuner/calibration/tuning_step.h"

#include <QString>

namespace tuner {

inline const QString kNoParameterSelectedMessage =
    QStringLiteral("Вы не выбрали параметр который хотите менять");
inline const QString kNoCellSelectedMessage =
    QStringLiteral("Вы не выбрали ячеку, данные которой надо заменить");
inline const QString kNoDataEnteredMessage = QStringLiteral("Вы не ввели данные");

struct ParameterOutcome {
    enum class Kind {
        SendParameter,  // send `value` to `address` (SendParameter)
        WriteBlock,     // send the whole block (header, then 34 bytes)
        Nothing,        // silently nothing to do
        MemoMessage,    // `text` goes into the message area
        MessageBox,     // `text` in a modal box (refusals, conversion errors)
    };
    Kind kind = Kind::Nothing;
    QString text;
    std::uint8_t address = 0;
    std::uint8_t value = 0;
};

// "Параметр +" / "Параметр -": steps the block value of `selected` (not the
// field's text), shows the block and follows the derived powers.
ParameterOutcome stepParameter(int selected, int step, StepDirection direction, ParameterBlock& block,
                               ParameterTexts& texts);

// Enter: takes every field and cell into the block, then the selected value
// goes to the station; the screen shows the block afterwards.
ParameterOutcome enterParameter(int selected, ParameterBlock& block, ParameterTexts& texts);

// "Переписать": the selected value := the integer in the rewrite field.
// An empty field or one blank is refused as no data; other blanks are a
// conversion error.
ParameterOutcome rewriteParameter(int selected, const QString& rewriteText, ParameterBlock& block,
                                  ParameterTexts& texts);

// "Переписать ряд": the rewrite text into rows 1..6 of the grid column of the
// selected cell (1 or 2), then the screen into the block and the block to the
// station. Without a selected level column nothing happens.
ParameterOutcome rewriteLevelColumn(int selectedColumn, const QString& rewriteText, ParameterBlock& block,
                                    ParameterTexts& texts);

// "Запись": the screen into the block; WriteBlock, or the conversion error.
ParameterOutcome prepareBlockWrite(ParameterBlock& block, const ParameterTexts& texts);

}  // namespace tuner
