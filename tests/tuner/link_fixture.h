#pragma once
// The tuning link on COM2 against a fresh unpaced station over a real
// pseudo-terminal, counting the replies that did not come.

#include "tuner/line_bytes.h"
#include "tuner/link/tuner_link.h"

#include "support/station_fixture.h"
#include "support/test_env.h"
#include "tools/virtual-station/tuner_responder.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>
#include <vector>

namespace tuner_test {

// The station's tuning side; each call takes the station's lock.
inline vstation::TunerSide tunerSide(StationFixture& station) {
    return station->tunerSide();
}

struct LinkBench {
    ScopedConfigFolder config;
    StationFixture station;
    tuner::TunerLink link;
    int lostReplies = 0;

    LinkBench() {
        testApplication();  // the serial port wants a Qt application
        station.mapToPort(2);
        link.setReplyLostHandler([this] { ++lostReplies; });
    }
    bool open() {
        link.SetUpPort();
        const auto opened = link.OpenPort(2);
        EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
        return opened.ok();
    }
    // Waits until the station has taken `count` bytes since the last clear.
    std::vector<std::uint8_t> received(std::size_t count) {
        QElapsedTimer t;
        t.start();
        while (station->received().size() < count && t.elapsed() < 60000) QThread::msleep(2);
        return station->received();
    }
};

}  // namespace tuner_test
