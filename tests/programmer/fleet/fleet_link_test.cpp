// writeFleet over real pseudo-terminals in this process: every port on a
// thread of its own, the handlers on the caller's thread, and a repeat run
// ended by its cancel flag.

#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "programmer/fleet/fleet_write.h"

#include <gtest/gtest.h>
#include <QThread>
#include <memory>
#include <thread>

using namespace transfer_test;

namespace {

struct Ports {
    ScopedConfigFolder config;
    std::vector<std::unique_ptr<StationFixture>> stations;
    std::vector<FleetPort> ports;
    explicit Ports(int count) {
        testApplication();
        for (int i = 0; i < count; ++i) {
            stations.push_back(std::make_unique<StationFixture>());
            vstation::StationMemory m = vstation::defaultStationMemory();
            m.serialNumber = {0x17, 0x05, static_cast<std::uint8_t>(i)};
            stations.back()->station().setMemory(m);
            ports.push_back({QString::number(i), stations.back()->link()});
        }
    }
    vstation::VirtualStation& at(int i) { return stations[static_cast<std::size_t>(i)]->station(); }
};

// A job a port: the plan's image with the identifier of its port.
FleetJob jobFor(int port, const ProgrammerState& plan) {
    FleetJob job{QStringLiteral("%1").arg(port + 1, 4, 10, QLatin1Char('0')), plan.image};
    job.image.IdNumber = static_cast<std::uint16_t>(port + 1);
    return job;
}

}  // namespace

TEST(FleetLink, EachPortOnItsOwnThreadTheHandlersOnTheCallersThread) {
    Ports p(3);
    vstation::Faults silent;
    silent.silent = true;
    p.at(1).setFaults(silent);
    const ProgrammerState plan = checkedPlan(8);
    const auto caller = std::this_thread::get_id();
    std::vector<int> prepared;
    std::vector<FleetStationEnd> ends;
    std::mutex phasesLock;
    std::vector<std::pair<int, QString>> phases;
    bool handlersOnCaller = true;
    int batches = 0;

    FleetHandlers h;
    h.prepare = [&](int port) -> Result<FleetJob> {
        handlersOnCaller &= std::this_thread::get_id() == caller;
        prepared.push_back(port);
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
    QStringList seen0;
    for (const auto& [port, phase] : phases)
        if (port == 0) seen0 << phase;
    EXPECT_EQ(seen0, (QStringList{safeWritePhaseText(SafeWritePhase::Backup),
                                  safeWritePhaseText(SafeWritePhase::Write),
                                  safeWritePhaseText(SafeWritePhase::Verify)}));
}

TEST(FleetLink, RepeatEndsWhenCancelled) {
    Ports p(2);
    const ProgrammerState plan = checkedPlan(4);
    std::atomic<bool> cancel{false};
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
