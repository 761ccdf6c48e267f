/*
 * Runs the safe write for one station through a wrapper that picks up the serial number, then
 * turns the report into the fleet's outcome. The wrapper stands between writeWithBackupAndVerify
 * and the port's protocol: writes pass straight through, while reads are watched for the serial.
 */
#include "programmer/fleet/fleet_station_write.h"

#include "common/hex_byte.h"

namespace {

// The port's protocol, noting the serial number of the first read that
// brought one (the backup's), which the safe write's report does not carry.
// A read made just before stands in for the first read (the backup's).
class SerialNoting : public StationProtocol {
public:
    SerialNoting(StationProtocol& inner, const ReadResult* alreadyRead)
        : inner_(inner), alreadyRead_(alreadyRead) {}
    WriteResult write(const StationImage& image, const TransferEvents& events,
                      const std::atomic<bool>* cancel) override {
        return inner_.write(image, events, cancel);
    }
    ReadResult read(const TransferEvents& events, const std::atomic<bool>* cancel) override {
        ReadResult result = alreadyRead_ ? *alreadyRead_ : inner_.read(events, cancel);
        // The ready-made read serves once. Were it kept, the read-back after the write would
        // return the old contents instead of asking the station.
        alreadyRead_ = nullptr;
        if (serial_.isEmpty()) serial_ = serialOfRead(result);
        return result;
    }
    const QString& serial() const { return serial_; }

private:
    StationProtocol& inner_;
    const ReadResult* alreadyRead_;
    QString serial_;
};

}  // namespace

QString serialOfRead(const ReadResult& read) {
    if (read.received < 3) return {};
    const auto& serial = read.image.SerialNumber;
    return HexByte(serial[0]) + HexByte(serial[1]) + HexByte(serial[2]);
}

StationWriteOutcome writeStationSafely(StationProtocol& protocol, const StationImage& image,
                                       const TransferEvents& events, const std::atomic<bool>* cancel,
                                       const ReadResult* alreadyRead) {
    SerialNoting noting(protocol, alreadyRead);
    const SafeWriteReport report =
        writeWithBackupAndVerify(noting, image, SafeWriteOptions{}, events, cancel);

    StationWriteOutcome outcome;
    outcome.ok = report.ok();
    outcome.phase = report.phase;
    outcome.end = report.end;
    outcome.serial = noting.serial();
    outcome.backupPath = report.backupPath;
    // Both flags follow from the phase the write ended in: Backup sets neither, Verify sets both,
    // and a stop in between sets only this one, which is what partialPlan looks for.
    outcome.writeBegun = report.phase != SafeWritePhase::Backup;
    outcome.written = report.phase == SafeWritePhase::Verify;
    outcome.failure = report.message;
    outcome.report = report;
    // A verify that broke off stays NotRun and keeps the report's message; only a finished one can
    // pass or differ.
    if (report.phase == SafeWritePhase::Verify && report.end == TransferEnd::Done) {
        outcome.verify = report.verified ? VerifyEnd::Passed : VerifyEnd::Differs;
        outcome.verifyText = report.verified ? QString::fromUtf8(kVerifiedText) : report.differences.value(0);
        if (!report.verified) outcome.failure = QStringLiteral("Проверка: ") + outcome.verifyText;
    }
    return outcome;
}
