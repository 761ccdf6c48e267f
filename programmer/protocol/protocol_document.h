#pragma once
// The test protocol of a checked channel plan: title, serial number, the
// general settings and the table of all channels, as a .docx document.

#include "programmer/plan/channel_table.h"
#include "programmer/protocol/docx_document.h"
#include "programmer/protocol/docx_package.h"

#include <QString>
#include <QStringList>
#include <vector>

struct ProgrammerState;

struct ProtocolInput {
    QString serialNumber;        // printed under the title, as typed
    QStringList settingsLines;   // the general settings, line for line
    ChannelTable table;
    int channelCount = 0;        // the ChannelCount the check stored
};

ProtocolInput protocolInputFromState(const ProgrammerState& state, const QString& serialNumber);

// One column of the protocol's channel table.
struct ProtocolColumn {
    const char16_t* header;
    double widthPt;
    Column source;  // the table column printed; a box column prints "+" or "-"
};
inline constexpr int kProtocolColumnCount = 18;

inline constexpr double kProtocolTitleSizePt = 20;
inline constexpr double kProtocolTextSizePt = 12;
inline constexpr double kProtocolHeaderSizePt = 11;

// The table rows: the header first and again before channels 31, 61 and 91.
// Channels beyond the rows the table holds are left out.
std::vector<DocxTableRow> protocolTableRows(const ProtocolInput& input);

DocxDocument buildProtocolDocument(const ProtocolInput& input);
Result<QByteArray> protocolDocx(const ProtocolInput& input);
