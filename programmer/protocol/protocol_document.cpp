/*
 * Turns the programmer's state into the printed protocol. protocolInputFromState gathers what is
 * needed, protocolTableRows lays out the channels, buildProtocolDocument puts titles, settings and
 * table in order, and protocolDocx packs the result. kColumns drives headers, widths and cells
 * alike, so the three stay in step when a column is moved.
 */
#include "programmer/protocol/protocol_document.h"

#include "programmer/plan/programmer_state.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace {

// Min power comes before max power here, the other way round from the grid;
// the tone headers start with a Latin T.
const std::array<ProtocolColumn, kProtocolColumnCount> kColumns{{
    {u"№", 23, Column::Number},
    {u"Прием", 62, Column::Rx},
    {u"Передача", 62, Column::Tx},
    {u"CTCSS_Rx", 69, Column::CtcRx},
    {u"CTCSS_Tx", 69, Column::CtcTx},
    {u"DCS_Rx", 54, Column::DcsRx},
    {u"DCS_Tx", 54, Column::DcsTx},
    {u"Tон_Rx", 51, Column::ToneRx},
    {u"Tон_Tx", 49, Column::ToneTx},
    {u"ШП", 32, Column::Squelch},
    {u"Pmin", 37, Column::PowerMin},
    {u"Pmax", 38, Column::PowerMax},
    {u"Скан", 37, Column::Scan},
    {u"Sw", 33, Column::Spacing},
    {u"Id", 24, Column::IdTone},
    {u"Tx_Off", 46, Column::TxOff},
    {u"Time", 36, Column::Time},
    {u"Акт", 31, Column::Active},
}};

// The channels before which the header row is repeated, one page's worth apart.
constexpr std::array<int, 3> kRepeatHeaderBefore{31, 61, 91};

QString boxText(bool ticked) { return ticked ? QStringLiteral("+") : QStringLiteral("-"); }

// Three columns are flags of the row and print as a sign; the others are texts taken from the row
// as they stand.
QString cellText(const ChannelRow& row, Column c) {
    switch (c) {
    case Column::Scan: return boxText(row.scan);
    case Column::IdTone: return boxText(row.idTone);
    case Column::Active: return boxText(row.active);
    default: return row[c];
    }
}

// Used for the first header and for each repeat. These are ordinary rows placed by channel number,
// not by where the word processor really breaks the page.
DocxTableRow headerRow() {
    DocxTableRow r;
    r.bold = true;
    r.sizePt = kProtocolHeaderSizePt;
    r.keepWithNext = true;  // a header never ends a page without its channels
    for (const ProtocolColumn& c : kColumns) r.cells.push_back(QString::fromUtf16(c.header));
    return r;
}

DocxParagraph paragraph(const QString& text, DocxAlign align, bool bold, double size) {
    return DocxParagraph{text, align, bold, size};
}

}  // namespace

// The channel count comes from the image, not from the size of the table; protocolTableRows
// reconciles the two.
ProtocolInput protocolInputFromState(const ProgrammerState& state, const QString& serialNumber) {
    return ProtocolInput{serialNumber, state.generalSettings, state.table, state.image.ChannelCount};
}

std::vector<DocxTableRow> protocolTableRows(const ProtocolInput& input) {
    // A negative count leaves the header alone, and a count above the rows held is cut, so the
    // index c - 1 below stays in range.
    const int n = std::clamp(input.channelCount, 0, static_cast<int>(input.table.rows.size()));
    std::vector<DocxTableRow> rows;
    // Room for the top header and at most three repeats. With 35 channels: header, 1 to 30,
    // header, 31 to 35, 37 rows in all.
    rows.reserve(static_cast<std::size_t>(n) + 4);
    rows.push_back(headerRow());
    for (int c = 1; c <= n; ++c) {
        if (std::find(kRepeatHeaderBefore.begin(), kRepeatHeaderBefore.end(), c) != kRepeatHeaderBefore.end())
            rows.push_back(headerRow());
        const ChannelRow& channel = input.table.rows[static_cast<std::size_t>(c - 1)];
        DocxTableRow r;  // channel rows keep the font of the text around the table
        for (const ProtocolColumn& col : kColumns) r.cells.push_back(cellText(channel, col.source));
        rows.push_back(std::move(r));
    }
    return rows;
}

DocxDocument buildProtocolDocument(const ProtocolInput& input) {
    DocxDocument doc;
    // Channel rows leave their size at 0 and so print in this size, while header rows carry their
    // own.
    doc.defaultSizePt = kProtocolTextSizePt;
    doc.page.landscape = true;
    doc.page.leftPt = 25;
    doc.page.rightPt = 25;
    doc.page.topPt = 75;
    doc.page.bottomPt = 67;

    doc.body.push_back(paragraph(QStringLiteral("Радиостанция серии \"Сорвел\""), DocxAlign::Centre, true,
                                 kProtocolTitleSizePt));
    doc.body.push_back(paragraph(input.serialNumber, DocxAlign::Centre, true, kProtocolTitleSizePt));
    doc.body.push_back(paragraph(QString(), DocxAlign::Left, false, kProtocolTextSizePt));
    // One paragraph a memo line; a line break inside a line still starts a new one.
    for (const QString& line : input.settingsLines)
        for (const QString& piece : line.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            doc.body.push_back(paragraph(piece, DocxAlign::Left, false, kProtocolTextSizePt));
    doc.body.push_back(paragraph(QString(), DocxAlign::Left, false, kProtocolTextSizePt));

    DocxTable table;
    for (const ProtocolColumn& c : kColumns) table.columnWidthsPt.push_back(c.widthPt);
    table.rows = protocolTableRows(input);
    table.cellAlign = DocxAlign::Centre;
    // The table is the last block, so documentXml adds its small closing paragraph after it.
    doc.body.push_back(std::move(table));
    return doc;
}

Result<QByteArray> protocolDocx(const ProtocolInput& input) {
    return packDocx(buildProtocolDocument(input));
}
