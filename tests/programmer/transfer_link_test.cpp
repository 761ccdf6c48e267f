// The write and the read over a real pseudo-terminal against the virtual
// station, through the programs' serial link.

#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/serial_link.h"
#include "programmer/link/link_transfer.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/station_read.h"
#include "programmer/plan/station_texts.h"
#include "programmer/station/image_checks.h"

#include "common/number_text.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>

using namespace transfer_test;

namespace {

// What a transfer reported, in order.
struct Recorder {
    std::vector<int> gauges;
    QStringList indicators;
    QStringList memo;
    // The callbacks hold a pointer to this recorder, so it must stay in place and outlive the
    // transfer that uses them. Clearing the memo drops the earlier lines, so the list ends up as
    // the text a user would see.
    TransferEvents events() {
        TransferEvents e;
        e.gauge = [this](int v) { gauges.push_back(v); };
        e.indicator = [this](const QString& t) { indicators << t; };
        e.memoCleared = [this] { memo.clear(); };
        e.memoLine = [this](const QString& l) { memo << l; };
        return e;
    }
};

// Members are destroyed in reverse order, so the link goes before the station at its other end,
// and the configuration folder goes last.
struct Bench {
    ScopedConfigFolder config;
    StationFixture station;
    std::unique_ptr<SerialLink> link = makeSerialLink();
    Bench() { testApplication(); }
};

// Everything of the plan a read could touch, as texts: settings, table,
// band, module, profile and every byte of the image.
QStringList planSnapshot(const ProgrammerState& s) {
    // Flattens the plan into one list of texts, so a single comparison shows that a failed read
    // left it alone. The three row flags become digits: a scanned, active row without an ID tone
    // gives "101".
    QStringList out = s.generalSettings;
    for (const QString& h : s.table.headers) out << h;
    for (const ChannelRow& row : s.table.rows) {
        for (const QString& cell : row.cells) out << cell;
        out << QStringLiteral("%1%2%3").arg(row.scan).arg(row.idTone).arg(row.active);
    }
    out << QStringLiteral("band %1 module %2 profile %3 %4 %5 %6")
               .arg(s.BandCode)
               .arg(s.ModuleType)
               .arg(s.profile.lowerLimit)
               .arg(s.profile.upperLimit)
               .arg(s.profile.dividerFactor)
               .arg(s.profile.ifOffset);
    QString bytes;
    for (const std::uint8_t b : readStream(s.image)) bytes += QString::number(b) + QLatin1Char(' ');
    // The channel records are added straight from the image as well, so the comparison covers the
    // array itself and not just what the read stream carries of it.
    for (const ChannelRecord& r : s.image.Channels)
        for (const std::uint8_t b : r) bytes += QString::number(b) + QLatin1Char(' ');
    out << bytes << QString::number(s.image.IdNumber);
    return out;
}

// The gauge values a full write must report: five for the part before the records, one percentage
// per record, and a closing 100. Three records give 33, 67, 100 and then 100 again. Halves go to
// the even number, so the first of eight records would show 12 for 12,5.
std::vector<int> writeGauges(int count) {
    std::vector<int> g{0, 33, 66, 100, 0};
    for (int j = 1; j <= count; ++j) g.push_back(static_cast<int>(roundHalfEven(j * 100.0 / count)));
    g.push_back(100);
    return g;
}

QString settingValue(const QStringList& lines, const QString& key) {
    return settingsDocument(lines).readString(QString::fromUtf8(kGeneralSection), key,
                                              QStringLiteral("<none>"));
}

}  // namespace

TEST(TransferLink, CheckedPlanWrittenAndReadBackIsTheSamePlan) {
    struct Case {
        const StationProfile* profile;
        int count;
        std::uint8_t module;
    };
    // One case per band, each with its own module code. The counts take in a single channel and
    // 99, the largest count the table builder accepts.
    for (const Case c :
         {Case{&kProfile144to174, 10, 0}, Case{&kProfile30to60, 1, 3}, Case{&kProfile400to486, 99, 5}}) {
        SCOPED_TRACE(c.profile->caption);
        Bench bench;
        ASSERT_TRUE(bench.station.ok());
        const ProgrammerState written = checkedPlan(c.count, *c.profile, c.module);
        Recorder w;
        const WriteResult wr = writeImage(*bench.link, bench.station.link(), written.image, w.events());
        EXPECT_EQ(wr.end, TransferEnd::Done);
        // 26 bytes come before the records and each record takes 18, so 10 channels make 206 bytes
        // and 99 make 1808.
        EXPECT_EQ(wr.bytesSent, 26 + 18 * c.count);
        EXPECT_EQ(w.gauges, writeGauges(c.count));
        EXPECT_EQ(w.indicators, (QStringList{"ПР", "- -"}));
        EXPECT_FALSE(bench.link->isOpen());
        // The bytes are also checked at the station's end, so a fault in the write cannot be
        // hidden by a matching fault in the read.
        EXPECT_EQ(bench.station->received(), writeStream(written.image));

        ProgrammerState read;  // a fresh program: 144-174 MHz, no module
        Recorder r;
        const ReadResult rr = readImage(*bench.link, bench.station.link(), r.events());
        ASSERT_EQ(rr.end, TransferEnd::Done) << rr.message.toStdString();
        EXPECT_FALSE(bench.link->isOpen());
        const ReadApplied applied = applyReadResult(rr, read);
        EXPECT_TRUE(applied.complete);
        EXPECT_EQ(applied.profile, c.profile);
        EXPECT_EQ(read.BandCode, written.BandCode);
        EXPECT_EQ(read.ModuleType, c.module);
        EXPECT_EQ(read.profile.ifOffset, written.profile.ifOffset);
        ASSERT_EQ(read.table.rows.size(), written.table.rows.size());
        for (std::size_t i = 0; i < read.table.rows.size(); ++i) {
            const ChannelRow& a = written.table.rows[i];
            const ChannelRow& b = read.table.rows[i];
            for (int col = 0; col < kColumnCount; ++col) {
                // These three columns are left out of the comparison, so a difference in them
                // after a read does not fail the test. They are the ones a newly built table
                // leaves empty.
                if (col == 12 || col == 14 || col == 17) continue;
                QString want = a.cells[col];
                // The read writes frequencies with two decimals, so a planned "401000" is expected
                // as "401000,00". A text with an underscore is not a number and must come back
                // unchanged.
                if (col == 1 || col == 2)
                    want = want.contains(QLatin1Char('_')) ? want
                                                           : formatFixed(parseDecimal(want).value(), 2, 6);
                EXPECT_EQ(b.cells[col], want) << "row " << i << " column " << col;
            }
            EXPECT_EQ(b.scan, a.scan);
            EXPECT_EQ(b.idTone, a.idTone);
            EXPECT_EQ(b.active, a.active);
        }
        for (const QString& key : layoutKeys()) {
            // The serial number belongs to the station and not to the written plan, so it is left
            // out here and checked by itself below.
            if (key == QStringLiteral("Серийный номер")) continue;
            QString want = settingValue(written.generalSettings, key);
            // The template's 1989 is 198,9 tens, which rounds to 199 and reads back as 1990.
            if (key == QStringLiteral("Тон8")) want = QStringLiteral("1990");  // kept in tens of Hz
            EXPECT_EQ(settingValue(read.generalSettings, key), want) << key.toStdString();
        }
        // The lines shown in the memo during the read are the very lines that become the plan's
        // settings.
        EXPECT_EQ(read.generalSettings, r.memo);
        EXPECT_EQ(read.generalSettings.size(), 27);
        EXPECT_EQ(settingValue(read.generalSettings, QStringLiteral("Серийный номер")),
                  QStringLiteral("170001"));
        EXPECT_EQ(r.indicators, (QStringList{"ПП", "- -"}));
        EXPECT_FALSE(read.DataChecked);
    }
}

TEST(TransferLink, SilentStationEndsWriteAndReadAfterTheTimeOut) {
    Bench bench;
    ASSERT_TRUE(bench.station.ok());
    vstation::Faults silent;
    silent.silent = true;
    bench.station->setFaults(silent);
    const ProgrammerState plan = checkedPlan(3);

    Recorder w;
    QElapsedTimer clock;
    clock.start();
    const WriteResult wr = writeImage(*bench.link, bench.station.link(), plan.image, w.events());
    // Returns the elapsed time and starts the clock again in one call. It is restarted once more
    // before the read, so neither figure includes the checks in between.
    const qint64 writeMs = clock.restart();
    EXPECT_EQ(wr.end, TransferEnd::TimedOut);
    // The write waits for the answer to each byte before it sends the next, so a silent station
    // gets just the first.
    EXPECT_EQ(wr.bytesSent, 1);
    EXPECT_EQ(w.indicators.last(), QStringLiteral("- -"));
    // The lower bound shows that the time-out was really waited for. The upper one leaves room for
    // a slow machine but would catch a time-out spent again on byte after byte.
    EXPECT_GE(writeMs, 190);
    EXPECT_LT(writeMs, 1500);
    EXPECT_FALSE(bench.link->isOpen());

    Recorder r;
    clock.restart();
    const ReadResult rr = readImage(*bench.link, bench.station.link(), r.events());
    const qint64 readMs = clock.elapsed();
    EXPECT_EQ(rr.end, TransferEnd::TimedOut);
    EXPECT_EQ(r.indicators, (QStringList{"ПП", "AK"}));
    // The header and the gauge's starting 100 are reported before any byte arrives, so both are
    // there although the station said nothing.
    EXPECT_EQ(r.memo, QStringList{"[Общие установки]"});
    EXPECT_EQ(r.gauges, std::vector<int>{100});
    EXPECT_GE(readMs, 190);
    EXPECT_LT(readMs, 1500);
    EXPECT_FALSE(bench.link->isOpen());

    ProgrammerState state = checkedPlan(3);
    const QStringList before = planSnapshot(state);
    EXPECT_FALSE(applyReadResult(rr, state).changed);
    EXPECT_EQ(planSnapshot(state), before);
    // The channel count never arrived, so the text can name only the least an answer may have: the
    // 28 bytes that come before the records.
    EXPECT_EQ(readShortText(rr),
              QStringLiteral("Чтение прервано: принято 0 байт из не менее 28, план не изменен."));
}

TEST(TransferLink, StationStoppingMidRecordsEndsTheWriteAtOnce) {
    Bench bench;
    ASSERT_TRUE(bench.station.ok());
    // 26 + 36 + 5 = 67 bytes are answered. The 68th is sent and gets no answer, so the station
    // holds 68 at the end.
    const int answered = 26 + 18 * 2 + 5;  // two records and five bytes of the third
    vstation::Faults stop;
    stop.stopAfter = answered;
    bench.station->setFaults(stop);
    const ProgrammerState plan = checkedPlan(4);
    Recorder w;
    const WriteResult wr = writeImage(*bench.link, bench.station.link(), plan.image, w.events());
    EXPECT_EQ(wr.end, TransferEnd::TimedOut);
    EXPECT_EQ(wr.bytesAcknowledged, answered);
    EXPECT_EQ(w.indicators.last(), QStringLiteral("AK"));
    EXPECT_EQ(w.gauges.back(), 50);  // two of four records
    // Leaves time for a stray byte to arrive; without the pause the count could be taken before a
    // write that wrongly went on had shown itself.
    QThread::msleep(300);
    EXPECT_EQ(static_cast<int>(bench.station->received().size()),
              answered + 1);  // nothing after the unanswered byte
    EXPECT_FALSE(bench.link->isOpen());
    EXPECT_EQ(bench.station->completedWrites(), 0);
}

// The step is 100 divided by the count, rounded once and then taken off per record. Eight channels
// give 12,5, rounded to 12, so the gauge is at 4 after the last record and the closing 0 follows.
// Six give 17, which would end at -2 and is held at 0.
TEST(TransferLink, ReadGaugeFallsByTheRoundedStepPerRecord) {
    struct Case {
        int count;
        std::vector<int> gauges;
    };
    const Case cases[] = {
        {8, {100, 88, 76, 64, 52, 40, 28, 16, 4, 0}}, {6, {100, 83, 66, 49, 32, 15, 0, 0}}, {1, {100, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Bench bench;
        ASSERT_TRUE(bench.station.ok());
        bench.station->setMemory(stationOf(c.count));
        Recorder r;
        const ReadResult rr = readImage(*bench.link, bench.station.link(), r.events());
        EXPECT_EQ(rr.end, TransferEnd::Done);
        EXPECT_EQ(r.gauges, c.gauges);
    }
}

TEST(TransferLink, ReadAppliesTheReceivedBandAndModule) {
    Bench bench;
    ASSERT_TRUE(bench.station.ok());
    bench.station->setMemory(stationOf(3, kProfile400to486, 2));
    ProgrammerState state;  // 144-174 MHz at start
    const ReadResult rr = readImage(*bench.link, bench.station.link(), {});
    const ReadApplied applied = applyReadResult(rr, state);
    // Compares addresses: the result must point to the shared profile itself and not to a copy
    // with the same values.
    EXPECT_EQ(applied.profile, &kProfile400to486);
    EXPECT_EQ(state.ModuleType, 2);
    EXPECT_EQ(state.BandCode, 3);
    EXPECT_EQ(state.profile.ifOffset, -45000);
    EXPECT_EQ(state.table.rows[0][Column::Rx], QStringLiteral("401000,00"));
    EXPECT_EQ(state.table.headers, standardHeaders());
}

TEST(TransferLink, ImagesOutsideTheDataModelAreRefusedAndChangeNothing) {
    const vstation::StationMemory good = stationOf(4);
    // Both helpers copy the good memory and change a single byte before the stream is made, so a
    // refusal can come only from that byte.
    auto withGeneral = [&](int offset, std::uint8_t value) {
        auto m = good;
        m.general[static_cast<std::size_t>(offset)] = value;
        return vstation::readStream(m);
    };
    auto withRecordByte = [&](int rec, int offset, std::uint8_t value) {
        auto m = good;
        m.records[static_cast<std::size_t>(rec)][static_cast<std::size_t>(offset)] = value;
        return vstation::readStream(m);
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
    };
    // The good memory has four channels, with indexes 0 to 3, so a special channel of 4 is the
    // first value past the end.
    const Case cases[] = {
        {"no channels", vstation::badReadStream(good, 0)},
        {"150 channels", vstation::badReadStream(good, 150)},
        {"special channel past the end", withGeneral(vstation::general::SpecialChannelIndex, 4)},
        {"CTCSS code past the table", withRecordByte(1, record::RxSquelchCode, 56)},
        {"DCS code past the table", withRecordByte(2, record::TxSquelchCode, 85)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_TRUE(bench.station.ok());
        bench.station->setReadStreamOverride(c.stream);
        Recorder r;
        const ReadResult rr = readImage(*bench.link, bench.station.link(), r.events());
        EXPECT_EQ(rr.end, TransferEnd::Refused);
        EXPECT_FALSE(rr.message.isEmpty());
        // 150 channels would take 28 + 18 × 150 = 2728 bytes. The read may not take in more than
        // the 1810 of a full 99-channel plan, whatever count the station names.
        EXPECT_LE(rr.received, 28 + 18 * 99);
        EXPECT_FALSE(bench.link->isOpen());
        EXPECT_EQ(r.indicators.last(), QStringLiteral("- -"));
        ProgrammerState state = checkedPlan(2);
        const ProgrammerState before = state;
        // A refused result can still be handed to the apply step, which must report no change and
        // leave settings, image and table as they were.
        EXPECT_FALSE(applyReadResult(rr, state).changed);
        EXPECT_EQ(state.generalSettings, before.generalSettings);
        EXPECT_EQ(state.image.Channels, before.image.Channels);
        EXPECT_EQ(state.image.ChannelCount, before.image.ChannelCount);
        EXPECT_EQ(state.table.rows.size(), before.table.rows.size());
    }
}

TEST(TransferLink, ReadThatStopsShortChangesNothing) {
    const auto memory = stationOf(4, kProfile30to60, 1);
    const auto full = vstation::readStream(memory);
    struct Case {
        int bytes;  // what the station sends of its stream
        bool sized;
        const char* memoLines;
    };
    const int whole = static_cast<int>(full.size());
    // The cuts fall inside the general part, right after it, in the middle of the third record,
    // and one byte before the end. The settings lines appear as their bytes arrive: 14 bytes are
    // enough for 7 lines, and the 28 bytes before the records for all 26.
    for (const Case c : {Case{1, false, "1"}, Case{10 + 4, false, "7"}, Case{28, true, "26"},
                         Case{28 + 18 * 2 + 7, true, "26"}, Case{whole - 1, true, "26"}}) {
        SCOPED_TRACE(c.bytes);
        Bench bench;
        ASSERT_TRUE(bench.station.ok());
        bench.station->setReadStreamOverride(std::vector<std::uint8_t>(full.begin(), full.begin() + c.bytes));
        Recorder r;
        const ReadResult rr = readImage(*bench.link, bench.station.link(), r.events());
        EXPECT_EQ(rr.end, TransferEnd::TimedOut);
        EXPECT_EQ(rr.sized, c.sized);
        EXPECT_FALSE(rr.complete);
        EXPECT_EQ(r.indicators.last(), QStringLiteral("AK"));
        EXPECT_EQ(QString::number(r.memo.size()), QString::fromLatin1(c.memoLines));
        EXPECT_FALSE(bench.link->isOpen());

        ProgrammerState state = checkedPlan(2);  // another band, other channels, DataChecked set
        const QStringList before = planSnapshot(state);
        const ReadApplied applied = applyReadResult(rr, state);
        EXPECT_FALSE(applied.changed);
        EXPECT_EQ(planSnapshot(state), before);
        EXPECT_TRUE(state.DataChecked);
        // The whole length is 28 + 18 × 4 = 100 bytes. The 14-byte answer already has it in its
        // message although the result is not yet marked as sized; after a single byte only the
        // minimum can be named.
        const QString expected = c.bytes > 5 ? QString::number(whole) : QStringLiteral("не менее 28");
        EXPECT_EQ(readShortText(rr),
                  QStringLiteral("Чтение прервано: принято %1 байт из %2, план не изменен.")
                      .arg(c.bytes)
                      .arg(expected));
    }
}

TEST(TransferLink, PortsThatDoNotOpenAreReportedByName) {
    testApplication();
    ScopedConfigFolder config;
    // Port 0 stands for no port chosen, so the result is an error text for the user and not a
    // device path.
    const Result<QString> unchosen = linkDeviceForPort(0);
    EXPECT_FALSE(unchosen.ok());
    EXPECT_TRUE(unchosen.error().contains(QStringLiteral("USB")));
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM4"), missingDevicePath());
    ASSERT_TRUE(linkDeviceForPort(4).ok());
    EXPECT_EQ(*linkDeviceForPort(4), missingDevicePath());
    auto link = makeSerialLink();
    Recorder r;
    const ReadResult rr = readImage(*link, missingDevicePath(), r.events());
    EXPECT_EQ(rr.end, TransferEnd::NotOpened);
    EXPECT_TRUE(rr.message.contains(missingDevicePath()));
    // The indicator is switched on before the port is opened, but no memo line follows when the
    // open fails. The write below reuses this recorder, so these checks have to come first.
    EXPECT_EQ(r.indicators, QStringList{"ПП"});
    EXPECT_TRUE(r.memo.isEmpty());
    const WriteResult wr = writeImage(*link, missingDevicePath(), checkedPlan(1).image, r.events());
    EXPECT_EQ(wr.end, TransferEnd::NotOpened);
    EXPECT_EQ(wr.bytesSent, 0);
}

TEST(TransferLink, DroppedLineAndCancelBothCloseThePort) {
    Bench bench;
    ASSERT_TRUE(bench.station.ok());
    vstation::Faults drop;
    drop.dropAfter = 10;
    bench.station->setFaults(drop);
    const ProgrammerState plan = checkedPlan(2);
    WriteResult wr = writeImage(*bench.link, bench.station.link(), plan.image, {});
    // A line that drops during a write ends it in the same way as a station that stops answering,
    // with the ten answered bytes counted.
    EXPECT_EQ(wr.end, TransferEnd::TimedOut);
    EXPECT_EQ(wr.bytesAcknowledged, 10);
    EXPECT_FALSE(bench.link->isOpen());

    // Clears the fault, so the next write runs on a working line, through the same link object
    // that was just closed.
    bench.station->setFaults({});
    std::atomic<bool> cancel{false};
    TransferEvents e;
    e.gauge = [&](int v) {
        // Raises the flag from inside the gauge report. The write stops with 16 bytes sent, still
        // ahead of the channel records, which start after 26.
        if (v == 66) cancel = true;
    };
    wr = writeImage(*bench.link, bench.station.link(), plan.image, e, &cancel);
    EXPECT_EQ(wr.end, TransferEnd::Cancelled);
    EXPECT_EQ(wr.bytesSent, 16);
    EXPECT_FALSE(bench.link->isOpen());
}

TEST(TransferLink, ReadRightAfterAnAbandonedReadWaitsForTheOldAnswerAndSucceeds) {
    testApplication();
    ScopedConfigFolder config;
    StationFixtureOptions paced;
    paced.paced = true;  // at the line rate: the old answer takes its time
    StationFixture station(paced);
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    const ProgrammerState plan = checkedPlan(10);
    station->setMemory(memoryOf(plan.image));
    auto link = makeSerialLink();

    // Abandoned after its first record: 8 records of the answer are still to come.
    std::atomic<bool> cancel{false};
    TransferEvents first;
    first.gauge = [&](int v) {
        // The read reports 100 at its start and a lower value after each record, 90 after the
        // first of ten, so this skips the start and cancels at the first record.
        if (v < 100) cancel = true;
    };
    const ReadResult abandoned = readImage(*link, station.link(), first, &cancel);
    ASSERT_EQ(abandoned.end, TransferEnd::Cancelled);

    QStringList notices;
    TransferEvents second;
    second.notice = [&](const QString& text) { notices << text; };
    const ReadResult retry = readImage(*link, station.link(), second);
    ASSERT_EQ(retry.end, TransferEnd::Done) << retry.message.toStdString();
    EXPECT_TRUE(retry.complete);
    // 28 + 180 = 208 bytes: what was left of the old answer is neither counted nor mixed into the
    // new image.
    EXPECT_EQ(retry.received, 28 + 18 * 10);
    EXPECT_EQ(retry.image.Channels, plan.image.Channels);
    // The user is told exactly once that the station is still sending.
    EXPECT_EQ(notices, QStringList{QString::fromUtf8(kStillSendingText)});
}

namespace {

// The real line, counting the quiet waits the exchanges make on it.
class QuietWaitCountingLink final : public SerialLink {
public:
    // Takes ownership of the real line and passes each call on to it, so the exchanges run as
    // usual while the waits are counted.
    explicit QuietWaitCountingLink(std::unique_ptr<SerialLink> line) : line_(std::move(line)) {}
    int quietWaits = 0;
    bool open(const QString& device, const SerialSettings& settings) override {
        return line_->open(device, settings);
    }
    void close() override { line_->close(); }
    bool isOpen() const override { return line_->isOpen(); }
    QString error() const override { return line_->error(); }
    bool sendByte(std::uint8_t byte) override { return line_->sendByte(byte); }
    bool byteWaiting() override { return line_->byteWaiting(); }
    std::optional<std::uint8_t> takeByte() override { return line_->takeByte(); }
    std::optional<std::uint8_t> waitByte(int timeoutMs) override {
        // A quiet wait is known only by its time-out value. Another wait that used the same number
        // of milliseconds would be counted too, so the two must stay different.
        if (timeoutMs == kQuietLineMs) ++quietWaits;
        return line_->waitByte(timeoutMs);
    }
    void discardInput() override { line_->discardInput(); }
    void discardOutput() override { line_->discardOutput(); }
    bool flush(int timeoutMs) override { return line_->flush(timeoutMs); }

private:
    std::unique_ptr<SerialLink> line_;
};

// How the line was left just before the read under test. Only a clean end on the same device lets
// that read start at once.
enum class Before { CleanRead, CleanWrite, AbandonedRead, CleanReadOfAnotherLine };

struct QuietWaitCase {
    const char* name;
    Before before;
    bool waits;  // the read after it waits for a quiet line
};

class ReadAfterAnExchange : public ::testing::TestWithParam<QuietWaitCase> {};

}  // namespace

TEST_P(ReadAfterAnExchange, WaitsForAQuietLineUnlessTheLastExchangeEndedClean) {
    testApplication();
    ScopedConfigFolder config;
    StationFixtureOptions paced;
    paced.paced = true;
    StationFixture station(paced);
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    const ProgrammerState plan = checkedPlan(3);
    station->setMemory(memoryOf(plan.image));
    QuietWaitCountingLink link(makeSerialLink());
    // Passed to both exchanges, it carries over how the first one ended and on which line; the
    // second read decides from it whether to wait.
    LineHistory history;

    switch (GetParam().before) {
        case Before::CleanRead:
            ASSERT_EQ(readImage(link, station.link(), {}, nullptr, &history).end, TransferEnd::Done);
            break;
        case Before::CleanWrite:
            ASSERT_EQ(writeImage(link, station.link(), plan.image, {}, nullptr, &history).end,
                      TransferEnd::Done);
            break;
        case Before::AbandonedRead: {
            std::atomic<bool> cancel{false};
            TransferEvents first;
            first.gauge = [&](int v) {
                // Three channels give a step of 33, so the first record lowers the gauge to 67 and
                // the read is abandoned with two records still to come.
                if (v < 100) cancel = true;
            };
            ASSERT_EQ(readImage(link, station.link(), first, &cancel, &history).end, TransferEnd::Cancelled);
            break;
        }
        // The exchange ends clean but on a second station's device. That says nothing about the
        // line read next, so the wait is still due.
        case Before::CleanReadOfAnotherLine: {
            StationFixture other(paced);
            ASSERT_TRUE(other.ok()) << other.error().toStdString();
            other->setMemory(memoryOf(plan.image));
            ASSERT_EQ(readImage(link, other.link(), {}, nullptr, &history).end, TransferEnd::Done);
            break;
        }
    }
    // The first exchange may have waited as well, so only the waits added after this point are
    // held against the case.
    const int before = link.quietWaits;
    const ReadResult read = readImage(link, station.link(), {}, nullptr, &history);
    ASSERT_EQ(read.end, TransferEnd::Done) << read.message.toStdString();
    // The image must be right in each case, so a skipped wait is shown to do no harm to the data.
    EXPECT_EQ(read.image.Channels, plan.image.Channels);
    EXPECT_EQ(link.quietWaits > before, GetParam().waits);
}

// The last argument takes the case's own name as the test's suffix. Names must be unique and made
// of letters, digits or underscores, or the framework rejects them.
INSTANTIATE_TEST_SUITE_P(TransferLink, ReadAfterAnExchange,
                         ::testing::Values(QuietWaitCase{"CleanRead", Before::CleanRead, false},
                                           QuietWaitCase{"CleanWrite", Before::CleanWrite, false},
                                           QuietWaitCase{"AbandonedRead", Before::AbandonedRead, true},
                                           QuietWaitCase{"CleanReadOfAnotherLine",
                                                         Before::CleanReadOfAnotherLine, true}),
                         [](const auto& info) { return std::string(info.param.name); });
