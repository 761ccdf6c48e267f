#pragma once
// The tuning window in a fresh configuration folder, with recording dialogs.

#include "tuner/line_bytes.h"
#include "tuner/windows/tuning_window.h"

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

// Waits until the window's exchanges with the station are over, those that
// clicks left waiting included.
void settle(tuner::TForm1& window);

// The 17 value fields' texts in position order 18..34.
QStringList valueFieldTexts(const tuner::TForm1& window);
// The 12 level cells, column 1 rows 1..6, then column 2.
QStringList levelCellTexts(const tuner::TForm1& window);
QStringList bandLabels(const tuner::TForm1& window);

}  // namespace tuner_test

#include "support/station_fixture.h"
#include "tools/virtual-station/tuner_responder.h"

#include <vector>

namespace tuner_test {

// The window on COM2 with a fresh unpaced station there.
struct StationBench {
    ScopedConfigFolder config;
    StationFixture station;
    RecordingDialogs dialogs;
    std::unique_ptr<tuner::TForm1> window;

    StationBench();
    // Creates the window (options written before go into its start).
    tuner::TForm1& open();
    // Creates the window and presses "Подключиться"; returns once the tool
    // has read the station's serial number and date, with the log cleared.
    tuner::TForm1& connect();
    // The station's tuning side; each call takes the station's lock.
    vstation::TunerSide tunerSide();
    // The bytes the station took since its log was cleared, once at least
    // `count` came (or 2 s passed).
    std::vector<std::uint8_t> received(std::size_t count);
};

}  // namespace tuner_test
