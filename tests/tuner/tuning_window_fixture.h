#pragma once
// The tuning window in a fresh configuration folder, with recording dialogs.

#include "tuner/tuning_window.h"

#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include <QString>
#include <memory>

namespace tuner_test {

// Replaces the options file of the current configuration folder.
void writeOptionsFile(const QString& text);
QString optionsFilePath();

struct WindowBench {
    ScopedConfigFolder config;
    RecordingDialogs dialogs;
    std::unique_ptr<tuner::TForm1> window;

    // Creates the window; the options file (if any) must be written first.
    tuner::TForm1& open();
};

// The 17 value fields' texts in position order 18..34.
QStringList valueFieldTexts(const tuner::TForm1& window);
// The 12 level cells, column 1 rows 1..6, then column 2.
QStringList levelCellTexts(const tuner::TForm1& window);
QStringList bandLabels(const tuner::TForm1& window);

}  // namespace tuner_test
