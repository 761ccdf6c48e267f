#pragma once
// A virtual station on a fresh pseudo-terminal for one test: unpaced unless
// asked, both sides of the link served, the default station in memory.
//
//   ScopedConfigFolder config;             // first: the port map goes there
//   StationFixture station;                // ASSERT_TRUE(station.ok()) << station.error();
//   station.mapToPort(2);                  // COM2 is now the station
//   station->setFaults({.silent = true});

#include "tools/virtual-station/virtual_station.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

struct StationFixtureOptions {
    bool paced = false;
    bool programmerSide = true;
    bool tunerSide = true;
    QString statePath;  // empty: nothing saved
};

class StationFixture {
public:
    explicit StationFixture(StationFixtureOptions options = {});
    ~StationFixture();
    StationFixture(const StationFixture&) = delete;
    StationFixture& operator=(const StationFixture&) = delete;

    bool ok() const { return ok_; }
    QString error() const { return error_; }
    QString link() const;  // the path the programs open

    vstation::VirtualStation& station() { return *station_; }
    vstation::VirtualStation* operator->() { return station_.get(); }

    // Writes "COMn=<link>" into section "Ports" of the options file of the
    // current configuration folder.
    void mapToPort(int portNumber) const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<vstation::VirtualStation> station_;
    bool ok_ = false;
    QString error_;
};

// Writes one key of the options file in the current configuration folder.
void writeOption(const QString& section, const QString& key, const QString& value);
// A path in a temporary folder where no device will ever be (for COMn that
// must not open).
QString missingDevicePath();
