/*
 * Builds the two sides of a transfer test: a plan that has passed the data check, and the virtual
 * station memory that a full write of its image would leave. Data runs one way, from the generated
 * channel table through RunDataCheck to the image, then through the write stream to the station's
 * bytes. Equal arguments therefore give a plan and a station that agree.
 */
#pragma once
// Plans and stations for the transfer tests.

#include "programmer/editor/data_check.h"
#include "programmer/plan/general_settings.h"
#include "programmer/editor/table_builder.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/image_streams.h"
#include "tools/virtual-station/station_memory.h"

#include <QString>
#include <gtest/gtest.h>

namespace transfer_test {

// A checked plan of count channels in the profile, with CTCSS, DCS,
// selective tones, a repeater marker and the other columns varied.
inline ProgrammerState checkedPlan(int count, const StationProfile& profile = kProfile144to174,
                                   std::uint8_t moduleType = 0) {
    ProgrammerState state;
    // The profile goes in first because the table below is built from state.profile.
    ApplyProfileState(state, profile);
    const QString start = QString::number(profile.lowerLimit + 1000);
    const auto ok = BuildChannelTable(QString::number(count), start, QStringLiteral("12,5"), state.profile);
    EXPECT_TRUE(ok.ok()) << ok.error().toStdString();
    state.table = ok->table;
    state.generalSettings = ok->settings;
    for (int i = 0; i < count; ++i) {
        ChannelRow& row = state.table.rows[static_cast<std::size_t>(i)];
        // Rows repeat in fours, the first staying as generated: channels 2, 6, 10 get CTCSS, 3, 7,
        // 11 get DCS, and 4, 8, 12 are inactive.
        switch (i % 4) {
        case 1:
            row[Column::CtcRx] = QStringLiteral("67,0");
            row[Column::CtcTx] = QStringLiteral("254,1");
            row[Column::ToneRx] = QStringLiteral("3");
            row.scan = false;
            break;
        case 2:
            row[Column::DcsRx] = QStringLiteral("023");
            row[Column::DcsTx] = QStringLiteral("754");
            row[Column::TxOff] = QStringLiteral("RSSI");
            row[Column::Time] = QStringLiteral("15");
            row.idTone = true;
            break;
        case 3:
            row[Column::Spacing] = QStringLiteral("12,5");
            row[Column::Squelch] = QStringLiteral("6");
            row[Column::PowerMax] = QStringLiteral("3");
            row[Column::PowerMin] = QStringLiteral("2");
            row[Column::TxOff] = QStringLiteral("OFF");
            row.active = false;
            break;
        default: break;
        }
    }
    // Row 2 exists from three channels up; it also carries the DCS codes and the time of 15 set
    // above.
    if (count > 2) state.table.rows[2][Column::Tx] = QStringLiteral("РЕТР_ПР");
    std::array<bool, 6> ticks{};
    // The index into the six ticks is not bounds-checked, so callers must pass 0 to 5.
    ticks[moduleType] = true;
    // The check also builds state.image from the table, so edits made after it need another run.
    const CheckOutcome check = RunDataCheck(state, ticks);
    EXPECT_TRUE(check.passed) << check.message.toStdString();
    return state;
}

// The station memory a complete write of the image leaves.
inline vstation::StationMemory memoryOf(const StationImage& image) {
    const auto stream = writeStream(image);
    vstation::StationMemory m = vstation::defaultStationMemory();
    // Byte 0 of the stream is the command, so the general block starts at offset 1.
    std::copy_n(stream.begin() + 1, vstation::kWriteGeneralBytes, m.general.begin());
    // The default records go, leaving one per channel of the image, in channel order.
    m.records.clear();
    for (int i = 0; i < image.ChannelCount; ++i) {
        vstation::Record r{};
        std::copy(image.Channels[static_cast<std::size_t>(i)].begin(), image.Channels[static_cast<std::size_t>(i)].end(), r.begin());
        m.records.push_back(r);
    }
    return m;
}

// A station of count channels with the given module and band code.
inline vstation::StationMemory stationOf(int count, const StationProfile& profile = kProfile144to174,
                                         std::uint8_t moduleType = 0) {
    return memoryOf(checkedPlan(count, profile, moduleType).image);
}

}  // namespace transfer_test
