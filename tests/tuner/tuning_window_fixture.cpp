/*
 * Opens the tuning window for a test and brings it to a known state. Options are saved first, then
 * an open() builds the window, and settle() runs the event loop until the line is idle.
 * StationBench also puts a station behind COM2. The text helpers turn fields and cells into lists,
 * so one comparison covers a whole block.
 */
#include "tuning_window_fixture.h"

#include "tuner/windows/string_grid.h"

#include "common/config_folder.h"
#include "common/ini_document.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tuner_test {

QString optionsFilePath() {
    return configFilePath(QString::fromLatin1(kOptionsFileName));
}

void writeOptionsFile(const QString& text) {
    (void)saveIniFile(optionsFilePath(), IniDocument::fromText(text));
}

tuner::TForm1& WindowBench::open() {
    testApplication();
    window = std::make_unique<tuner::TForm1>(dialogs);
    return *window;
}

void settle(tuner::TForm1& window) {
    // A timeout is recorded as a failure, but the test carries on with the window as it is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.lineIdle(); }, 30000)) << "the exchange never ended";
}

QStringList valueFieldTexts(const tuner::TForm1& window) {
    QStringList texts;
    for (int position = 18; position <= 34; ++position) texts << window.valueField(position)->text();
    return texts;
}

QStringList levelCellTexts(const tuner::TForm1& window) {
    QStringList texts;
    for (int column = 1; column <= 2; ++column)
        for (int row = 1; row <= 6; ++row) texts << window.StringGrid1->cell(column, row);
    return texts;
}

QStringList bandLabels(const tuner::TForm1& window) {
    QStringList labels;
    for (int row = 1; row <= 6; ++row) labels << window.StringGrid1->cell(0, row);
    return labels;
}

}  // namespace tuner_test

#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

namespace tuner_test {

StationBench::StationBench() {
    testApplication();
    station.mapToPort(2);
}

tuner::TForm1& StationBench::open() {
    window = std::make_unique<tuner::TForm1>(dialogs);
    return *window;
}

tuner::TForm1& StationBench::connect() {
    tuner::TForm1& w = open();
    w.BitBtn9->click();
    settle(w);
    // Drops the bytes that connecting itself sent, so tests compare just what their own clicks
    // send.
    station->clearLog();
    return w;
}

vstation::TunerSide StationBench::tunerSide() {
    return station->tunerSide();
}

// On a timeout the shorter log is returned, and the caller's comparison shows what came.
std::vector<std::uint8_t> StationBench::received(std::size_t count) {
    (void)QTest::qWaitFor([&] { return station->received().size() >= count; }, 60000);
    return station->received();
}

}  // namespace tuner_test
