/*
 * Starts a virtual station on a link inside a temporary folder and stops it at the end of the
 * test. mapToPort() makes the programs find it by writing the link into the options file.
 */
#include "station_fixture.h"

#include "common/config_folder.h"
#include "common/ini_document.h"

#include <QFileInfo>
#include <atomic>

namespace {
// Gives each fixture of the process its own link name.
std::atomic<int> stationCounter{0};
}

StationFixture::StationFixture(StationFixtureOptions options) {
    vstation::StationOptions o;
    o.linkPath = dir_.filePath(QStringLiteral("station%1").arg(++stationCounter));
    o.statePath = options.statePath;
    o.paced = options.paced;
    o.programmerSide = options.programmerSide;
    o.tunerSide = options.tunerSide;
    station_ = std::make_unique<vstation::VirtualStation>(o);
    // The station object exists by now even if this returns, so link() and the destructor can use
    // it; ok_ stays false.
    if (!dir_.isValid()) return;
    const Result<> started = station_->start();
    ok_ = started.ok();
    error_ = started.error();
}

StationFixture::~StationFixture() { station_->stop(); }

QString StationFixture::link() const { return station_->linkPath(); }

void StationFixture::mapToPort(int portNumber) const {
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(portNumber), link());
}

void writeOption(const QString& section, const QString& key, const QString& value) {
    const QString path = configFilePath(QString::fromLatin1(kOptionsFileName));
    IniDocument doc;
    // Starting from the existing file keeps the other keys.
    if (QFileInfo::exists(path))
        if (auto old = loadIniFile(path)) doc = *old;
    doc.writeString(section, key, value);
    (void)saveIniFile(path, doc);
}

// The static folder lasts until the program exits, so repeated calls give the same path.
QString missingDevicePath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("no-such-device"));
}
