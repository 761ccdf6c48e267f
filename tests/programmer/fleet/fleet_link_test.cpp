// writeFleet over real pseudo-terminals in this process: every port on a
// thread of its own, the handlers on the caller's thread, a repeat run ended
// by its cancel flag, a changed station read once before its write, and the
// run with an identifier source plugged in.

#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "programmer/fleet/fleet_run.h"
#include "programmer/fleet/fleet_write.h"
#include "programmer/plan/general_settings.h"

#include <gtest/gtest.h>
#include <QThread>
#include <memory>
#include <thread>

using namespace transfer_test;

namespace {

// A bench of virtual stations, one for each port, with the port list that writeFleet takes. The
// configuration folder is declared first, so it is set up before the stations and removed after
// them.
struct Ports {
    ScopedConfigFolder config;
    std::vector<std::unique_ptr<StationFixture>> stations;
    std::vector<FleetPort> ports;
    explicit Ports(int count) {
        testApplication();
        for (int i = 0; i < count; ++i) {
            stations.push_back(std::make_unique<StationFixture>());
            vstation::StationMemory m = vstation::defaultStationMemory();
            // The serial reads as the hexadecimal digits of its bytes: port 0 gives 170500, port 1
            // gives 170501. Each station needs its own, because a repeat run tells a new station
            // from the old one by it.
            m.serialNumber = {0x17, 0x05, static_cast<std::uint8_t>(i)};
            stations.back()->station().setMemory(m);
            ports.push_back({QString::number(i), stations.back()->link()});
        }
    }
    vstation::VirtualStation& at(int i) { return stations[static_cast<std::size_t>(i)]->station(); }
};

// A job a port: the plan's image with the identifier of its port.
FleetJob jobFor(int port, const ProgrammerState& plan) {
    // The number is padded to four digits, so port 0 gets 0001.
    FleetJob job{QStringLiteral("%1").arg(port + 1, 4, 10, QLatin1Char('0')), plan.image};
    // The image wants one decimal digit in each four bits. A plain port + 1 matches the text only
    // up to port 8; port 9 would give 0x000A beside the text 0010.
    job.image.IdNumber = static_cast<std::uint16_t>(port + 1);
    return job;
}

// The port's protocol, counting the exchanges that reach the line.
class CountingProtocol : public StationProtocol {
public:
    // The counters belong to the test and must outlive the protocol. They are atomic because the
    // exchanges run on the port's thread while the test reads them from its own.
    CountingProtocol(std::unique_ptr<StationProtocol> inner, std::atomic<int>& reads,
                     std::atomic<int>& writes)
        : inner_(std::move(inner)), reads_(reads), writes_(writes) {}
    WriteResult write(const StationImage& image, const TransferEvents& events,
                      const std::atomic<bool>* cancel) override {
        // Counted before the call is passed on, so an exchange that fails counts as well.
        ++writes_;
        return inner_->write(image, events, cancel);
    }
    ReadResult read(const TransferEvents& events, const std::atomic<bool>* cancel) override {
        ++reads_;
        return inner_->read(events, cancel);
    }

private:
    std::unique_ptr<StationProtocol> inner_;
    std::atomic<int>& reads_;
    std::atomic<int>& writes_;
};

// A ledger as another identifier source would be: numbers from a list,
// records kept in memory.
class ListedIdentifiers : public FleetIdentifierSource {
public:
    QStringList free{QStringLiteral("0500"), QStringLiteral("0501")};
    QStringList givenBack;
    std::vector<FleetSerialRecord> records;
    // Numbers leave from the front of the list, and an empty list is a failure with its reason,
    // not an empty identifier.
    Result<QString> take() override {
        if (free.isEmpty()) return Failure{QStringLiteral("нет номеров")};
        return free.takeFirst();
    }
    // A returned number is only noted and does not go back into the free list, so the test can see
    // exactly what came back.
    void giveBack(const QString& identifier) override { givenBack << identifier; }
    Result<> record(const FleetSerialRecord& station) override {
        records.push_back(station);
        return {};
    }
};

}  // namespace

// Each port ends differently: port 0 is written, port 1 never answers, and port 2 is refused a
// job. All three must still be reported, and one port's failure must not stop the others.
TEST(FleetLink, EachPortOnItsOwnThreadTheHandlersOnTheCallersThread) {
    Ports p(3);
    vstation::Faults silent;
    silent.silent = true;
    p.at(1).setFaults(silent);
    const ProgrammerState plan = checkedPlan(8);
    const auto caller = std::this_thread::get_id();
    std::vector<int> prepared;
    std::vector<FleetStationEnd> ends;
    // Phases arrive from several port threads at once and need the lock. The other results are
    // filled by handlers on the caller's thread and need none.
    std::mutex phasesLock;
    std::vector<std::pair<int, QString>> phases;
    bool handlersOnCaller = true;
    int batches = 0;

    FleetHandlers h;
    h.prepare = [&](int port) -> Result<FleetJob> {
        handlersOnCaller &= std::this_thread::get_id() == caller;
        prepared.push_back(port);
        // The refusal becomes the port's own end, with this text as its failure.
        if (port == 2) return Failure{QStringLiteral("нет номера")};
        return jobFor(port, plan);
    };
    h.finished = [&](const FleetStationEnd& end) {
        handlersOnCaller &= std::this_thread::get_id() == caller;
        ends.push_back(end);
    };
    h.batchEnded = [&] { ++batches; };
    h.stationEvents = [&](int port) {
        TransferEvents e;
        // The port is captured by value because the parameter is gone by the time a phase is
        // reported.
        e.phase = [&, port](const QString& phase) {
            EXPECT_NE(std::this_thread::get_id(), caller);
            std::lock_guard lock(phasesLock);
            phases.emplace_back(port, phase);
        };
        return e;
    };
    writeFleet(p.ports, h, FleetOptions{}, nullptr);

    EXPECT_TRUE(handlersOnCaller);
    EXPECT_EQ(prepared, (std::vector<int>{0, 1, 2})) << "the first batch in port order";
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(batches, 1);
    // Ports finish in no fixed order, so an end is looked up by its port and not by its place in
    // the list.
    auto endOf = [&](int port) {
        for (const FleetStationEnd& e : ends)
            if (e.port == port) return e;
        return FleetStationEnd{};
    };
    EXPECT_TRUE(endOf(0).outcome.ok) << endOf(0).outcome.failure.toStdString();
    EXPECT_EQ(endOf(0).outcome.serial, QStringLiteral("170500"));
    EXPECT_EQ(endOf(0).identifier, QStringLiteral("0001"));
    EXPECT_FALSE(endOf(1).outcome.ok);
    EXPECT_FALSE(endOf(1).outcome.writeBegun) << "no write without a backup";
    EXPECT_EQ(endOf(2).outcome.failure, QStringLiteral("нет номера"));
    EXPECT_EQ(p.at(2).received().size(), 0u) << "a port without a job is not touched";
    EXPECT_EQ(p.at(0).memory().general[vstation::general::IdLow], 1);
    // Phases of different ports may interleave, but those of one port keep their order, so port 0
    // is picked out before comparing.
    QStringList seen0;
    for (const auto& [port, phase] : phases)
        if (port == 0) seen0 << phase;
    EXPECT_EQ(seen0, (QStringList{safeWritePhaseText(SafeWritePhase::Backup),
                                  safeWritePhaseText(SafeWritePhase::Write),
                                  safeWritePhaseText(SafeWritePhase::Verify)}));
}

// With repeat on, writeFleet returns only after the cancel flag is set, so another thread has to
// set it while the run holds this one.
TEST(FleetLink, RepeatEndsWhenCancelled) {
    Ports p(2);
    const ProgrammerState plan = checkedPlan(4);
    std::atomic<bool> cancel{false};
    // Atomic because the run's handler raises it while the stopper thread polls it.
    std::atomic<int> waits{0};
    int finished = 0;
    FleetHandlers h;
    h.prepare = [&](int port) -> Result<FleetJob> { return jobFor(port, plan); };
    h.finished = [&](const FleetStationEnd& end) {
        EXPECT_TRUE(end.outcome.ok) << end.outcome.failure.toStdString();
        ++finished;
    };
    h.waiting = [&](int, FleetWait wait) {
        if (wait == FleetWait::RemoveStation) ++waits;
    };
    std::thread stopper([&] {
        while (waits < 2) QThread::msleep(10);
        // Both stations are written by now and still connected. The extra 300 ms give the run time
        // to write them again if it failed to recognise them, which the counts below would show.
        QThread::msleep(300);
        cancel = true;
    });
    FleetOptions options;
    options.repeat = true;
    writeFleet(p.ports, h, options, &cancel);
    stopper.join();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(p.at(0).completedWrites() + p.at(1).completedWrites(), 2)
        << "the same stations are not written again";
}

TEST(FleetLink, ARepeatReadsAChangedStationOnceBeforeItsWrite) {
    Ports p(1);
    const ProgrammerState plan = checkedPlan(4);
    std::atomic<bool> cancel{false};
    std::atomic<int> reads{0}, writes{0};
    // The factory wraps the real protocol, so the exchanges still go over the pseudo-terminal and
    // are merely counted on the way.
    const StationProtocolFactory counting = [&](const QString& device) -> std::unique_ptr<StationProtocol> {
        return std::make_unique<CountingProtocol>(openStationProtocol(device), reads, writes);
    };
    std::vector<FleetStationEnd> ends;
    int readsBeforeSecond = -1;
    FleetHandlers h;
    h.prepare = [&](int port) -> Result<FleetJob> { return jobFor(port, plan); };
    h.finished = [&](const FleetStationEnd& end) {
        ends.push_back(end);
        // The second end stops the run; without this it would go on waiting for a third station.
        if (ends.size() == 2) cancel = true;
    };
    // The technician takes the station off, then connects the next one.
    h.waiting = [&](int, FleetWait wait) {
        // Silence stands in for an unplugged station. The check for exactly one end limits the
        // swap to the gap between the first and second write.
        if (wait == FleetWait::RemoveStation && ends.size() == 1) p.at(0).setFaults({.silent = true});
        if (wait == FleetWait::ConnectStation && ends.size() == 1) {
            vstation::StationMemory next = vstation::defaultStationMemory();
            next.serialNumber = {0x17, 0x05, 0x77};
            // The new memory goes in before the station answers again, so the run cannot meet the
            // old serial once more and take it for the same station.
            p.at(0).setMemory(next);
            p.at(0).setFaults({});
            // Reads made up to here, the first station's and the presence checks, are left out of
            // the count for the second.
            readsBeforeSecond = reads;
        }
    };
    FleetOptions options;
    options.repeat = true;
    options.presencePauseMs = 50;
    writeFleet(p.ports, h, options, &cancel, counting);

    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[1].outcome.ok) << ends[1].outcome.failure.toStdString();
    EXPECT_EQ(ends[1].outcome.serial, QStringLiteral("170577"));
    EXPECT_TRUE(ends[1].outcome.backupPath.contains(QStringLiteral("170577")))
        << "the identifying read is the backup";
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(reads - readsBeforeSecond, 2) << "the identifying read and the verify, no second backup read";
}

// FleetRun takes a number for each port, gives back the one whose station failed and records the
// ones written. Port 2 is silent, so all three paths meet in one run.
TEST(FleetLink, TheRunTakesItsIdentifiersFromTheSourceItIsGiven) {
    Ports p(3);
    p.at(2).setFaults({.silent = true});
    ProgrammerState plan = checkedPlan(4);
    ListedIdentifiers ledger;
    // The ledger starts with two numbers, and the third port needs one too, or it would fail for
    // lack of a number before its silent station was ever tried.
    ledger.free << QStringLiteral("0502");
    FleetRunSettings settings;
    settings.planPath = QStringLiteral("plan.ini");
    settings.ports = p.ports;
    QStringList shown;
    FleetRunView view;
    view.identifier = [&](int port, const QString& id) {
        shown << QStringLiteral("%1=%2").arg(port).arg(id);
    };
    FleetRun run(settings, plan, ledger, view);
    const FleetRunOutcome outcome = run.run(nullptr);

    EXPECT_EQ(outcome.written, 2);
    EXPECT_FALSE(outcome.ok());
    // Numbers are handed out in port order, which ties 0502 to the silent port 2.
    EXPECT_EQ(shown, (QStringList{"0=0500", "1=0501", "2=0502"}));
    EXPECT_EQ(ledger.givenBack, QStringList{QStringLiteral("0502")})
        << "the silent station gives its number back";
    ASSERT_EQ(ledger.records.size(), 2u);
    // Port 1 got 0501, stored as 0x0501, so its low byte is 0x01.
    EXPECT_EQ(p.at(1).memory().general[vstation::general::IdLow], 0x01);
    // The two records may come in either order, so only the serial prefix shared by the bench's
    // stations is compared.
    for (const FleetSerialRecord& r : ledger.records)
        EXPECT_TRUE(r.serial.startsWith(QStringLiteral("1705")));
}
