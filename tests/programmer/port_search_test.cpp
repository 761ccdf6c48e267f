// "USB": the search over COM1..COM7 against virtual stations mapped to the
// port numbers through the options file.

#include "programmer/transfer_shell_double.h"
#include "support/recording_dialogs.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "programmer/plan/programmer_state.h"
#include "programmer/link/port_search.h"
#include "programmer/windows/transfer_window.h"

#include "common/serial_link.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// All that a station may receive from one search. The tests compare the complete list, so a
// repeated or additional byte fails them too.
const std::vector<std::uint8_t> kProbeAndClose{175, 5};

}  // namespace

// COM1 does not exist, COM2 opens without answering and COM3 to COM7 would all answer, so the
// search has to pass two kinds of failure and then stop at 3.
TEST(PortSearch, FindsTheStationOnTheThirdPortProbingOnlyUpToIt) {
    testApplication();
    ScopedConfigFolder config;
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM1"), missingDevicePath());
    StationFixture silentOne;  // COM2 opens but stays silent
    ASSERT_TRUE(silentOne.ok());
    vstation::Faults silent;
    // A silent station sends no reply but still records what it receives, which is how the bytes
    // sent to COM2 can be checked.
    silent.silent = true;
    silentOne->setFaults(silent);
    silentOne.mapToPort(2);
    // Index 0 is COM3, so index i stands for COM(i + 3) in the checks below.
    std::vector<std::unique_ptr<StationFixture>> stations;  // COM3..COM7 all answer
    for (int port = 3; port <= 7; ++port) {
        stations.push_back(std::make_unique<StationFixture>());
        ASSERT_TRUE(stations.back()->ok());
        stations.back()->mapToPort(port);
    }

    ProgrammerState state;
    // Starts from a port other than 0, so that the reset done by the click can be seen.
    state.PortNumber = 2;
    TransferShellDouble shell;
    RecordingDialogs dialogs;
    TForm1 form(state, shell, dialogs);
    // The click only starts the search. The checks right after it see the state in between: no
    // port, neither radio button ticked and BitBtn2 disabled.
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(form.BitBtn4->text(), QStringLiteral("Идет Поиск..."));
    EXPECT_EQ(state.PortNumber, 0);
    EXPECT_FALSE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.RadioButton2->isChecked());
    EXPECT_FALSE(form.BitBtn2->isEnabled());
    QElapsedTimer t;
    t.start();
    // qWaitFor keeps the event loop running, which lets the window finish its search. The 60
    // seconds are an upper limit and not a pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.busy(); }, 60000)) << "the search never ended";
    // the stations take the last bytes in
    (void)QTest::qWaitFor([&] { return stations[0]->station().received() == kProbeAndClose; }, 30000);
    (void)QTest::qWaitFor([&] { return silentOne->received() == kProbeAndClose; }, 30000);

    EXPECT_EQ(form.BitBtn4->text(), QStringLiteral("Подключились"));
    EXPECT_EQ(state.PortNumber, 3);
    // Port 3 ticks neither radio button, so the result shows only in the caption and in
    // PortNumber.
    EXPECT_FALSE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.RadioButton2->isChecked());
    EXPECT_TRUE(form.BitBtn2->isEnabled());
    EXPECT_EQ(silentOne->received(), kProbeAndClose);
    EXPECT_EQ(stations[0]->station().received(), kProbeAndClose);
    // The ports after the first answer must stay untouched: not a single byte may reach COM4 to
    // COM7.
    for (std::size_t i = 1; i < stations.size(); ++i) EXPECT_TRUE(stations[i]->station().received().empty()) << "COM" << i + 3;
    EXPECT_GE(t.elapsed(), 2 * 1100);  // two ports opened, a second and a bit each
}

TEST(PortSearch, NothingAnsweringLeavesNoPort) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok());
    vstation::Faults silent;
    silent.silent = true;
    station->setFaults(silent);
    std::vector<PortSearchStep> steps;
    // Calls the search without a window. The function passed in maps a port number to a device
    // path, and steps records what happened on each port.
    const int found = searchStationPort(
        [&](int port) { return port == 4 ? station.link() : missingDevicePath(); }, nullptr, &steps);
    EXPECT_EQ(found, 0);
    // With no answer the search goes through all seven ports and records each of them, also those
    // that could not be opened. Only port 4 leads to a device here.
    ASSERT_EQ(steps.size(), 7u);
    for (const auto& s : steps) EXPECT_EQ(s.opened, s.port == 4) << s.port;
    (void)QTest::qWaitFor([&] { return station->received() == kProbeAndClose; }, 30000);
    EXPECT_EQ(station->received(), kProbeAndClose);

    // The caption after such a search, and the options file is read again next time.
    ProgrammerState state;
    TransferShellDouble shell;
    RecordingDialogs dialogs;
    TForm1 form(state, shell, dialogs);
    for (int port = 1; port <= 7; ++port)
        writeOption(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(port), missingDevicePath());
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.busy(); }, 60000)) << "the search never ended";
    EXPECT_EQ(form.BitBtn4->text(), QStringLiteral("Не Подключились"));
    EXPECT_EQ(state.PortNumber, 0);
    // Opening from the menu when no search is running sets port 2 again and ticks its button, also
    // after a failed search has left 0.
    form.openFromMenu();
    EXPECT_EQ(state.PortNumber, 2);
    EXPECT_TRUE(form.RadioButton2->isChecked());
}

TEST(PortSearch, APortHeldByAnotherProgramIsSkipped) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok());
    // The holder must live until the end of the test, since the port has to stay taken while the
    // search and the second link try it.
    auto holder = makeSerialLink();
    ASSERT_TRUE(holder->open(station.link(), SerialSettings{}));
    std::vector<PortSearchStep> steps;
    // Port 1 leads to the held device and the other numbers to an empty path, so the result is 0.
    // The station must receive nothing, as the probe may only go out on a port that was opened.
    EXPECT_EQ(searchStationPort([&](int port) { return port == 1 ? station.link() : QString(); }, nullptr, &steps), 0);
    EXPECT_FALSE(steps.at(0).opened);
    EXPECT_TRUE(station->received().empty());

    // and the link refuses the port the search holds... and says so by name
    auto second = makeSerialLink();
    EXPECT_FALSE(second->open(station.link(), SerialSettings{}));
    EXPECT_TRUE(second->error().contains(station.link())) << second->error().toStdString();
}

TEST(PortSearch, OpeningTheWindowAgainDuringASearchLeavesThePortToIt) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;  // COM1 opens but stays silent: the search takes a second
    ASSERT_TRUE(station.ok());
    vstation::Faults silent;
    silent.silent = true;
    station->setFaults(silent);
    station.mapToPort(1);
    for (int port = 2; port <= 7; ++port)
        writeOption(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(port), missingDevicePath());
    ProgrammerState state;
    TransferShellDouble shell;
    RecordingDialogs dialogs;
    TForm1 form(state, shell, dialogs);
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    // The test proves something only while the search still runs; the silent station on COM1 keeps
    // it busy long enough.
    ASSERT_TRUE(form.busy());
    form.openFromMenu();  // "Запись/Чтение данных" from the restored main window
    // The same call sets port 2 when the window is idle. During a search it must leave port and
    // radio buttons alone, or the state would name a port that the search has not found.
    EXPECT_EQ(state.PortNumber, 0);
    EXPECT_FALSE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.RadioButton2->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.busy(); }, 60000)) << "the search never ended";
    EXPECT_EQ(form.BitBtn4->text(), QStringLiteral("Не Подключились"));
    EXPECT_EQ(state.PortNumber, 0);
    EXPECT_FALSE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.RadioButton2->isChecked());
}
