// The protocol document as a reader sees it: python-docx reads the written
// file back, LibreOffice lays it out and prints it.

#include "programmer/protocol/protocol_document.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QStringList kHeaders = {"№",      "Прием",  "Передача", "CTCSS_Rx", "CTCSS_Tx", "DCS_Rx",
                              "DCS_Tx", "Tон_Rx", "Tон_Tx",   "ШП",       "Pmin",     "Pmax",
                              "Скан",   "Sw",     "Id",       "Tx_Off",   "Time",     "Акт"};
// One width for each heading above, in the same order; together they make 807.
const std::vector<double> kWidths = {23, 62, 62, 69, 69, 54, 54, 51, 49, 32, 37, 38, 37, 33, 24, 46, 36, 31};

// Written out here and not taken from the program, so the document is checked against fixed text.
// There are 26 lines, and the paragraph positions in the tests are counted from that.
QStringList templateLines() {
    return {"[Общие установки]",
            "Id_номер=0001",
            "Тон1=700",
            "Тон2=750",
            "Тон3=1000",
            "Тон4=1200",
            "Тон5=1400",
            "Тон6=1550",
            "Тон7=1700",
            "Тон8=1989",
            "Тон9=2100",
            "Тон10=2400",
            "P_1=5",
            "P_2=10",
            "P_3=25",
            "P_4=40",
            "Яркость диодов=1",
            "Громкость=8",
            "МинГромкость=0",
            "Пик_кнопок=+",
            "ФВ=00",
            "Код_DCS=+",
            "Ф_Скан=+",
            "Ф_V=+",
            "ВУ=-",
            "СК=1"};
}

// Every column of a channel holds a text of its own, so a swapped column shows.
ChannelRow channel(int k) {
    ChannelRow r;
    r[Column::Number] = QString::number(k);
    // The number is padded to two digits, so channel 7 gives 140007,25 and channel 99 gives
    // 140099,25. Each channel up to 99 thus has a frequency of its own that can be searched for in
    // the printed text.
    r[Column::Rx] = QStringLiteral("1400%1,25").arg(k, 2, 10, QLatin1Char('0'));
    r[Column::Tx] = QStringLiteral("1450%1,5").arg(k, 2, 10, QLatin1Char('0'));
    r[Column::CtcRx] = "67,0";
    r[Column::CtcTx] = "254,1";
    r[Column::DcsRx] = "Нет";
    r[Column::DcsTx] = "754";
    r[Column::ToneRx] = "3";
    r[Column::ToneTx] = "10";
    r[Column::Squelch] = "6";
    r[Column::PowerMax] = "4";
    r[Column::PowerMin] = "2";
    r[Column::Spacing] = "12,5";
    r[Column::TxOff] = "RSSI";
    r[Column::Time] = "15";
    // The three flags change with different periods, so swapped box columns show in a longer
    // table. Channel 15, for example, has scan and idTone set and active cleared.
    r.scan = k % 2 == 1;
    r.idTone = k % 3 == 0;
    r.active = k % 5 != 0;
    return r;
}

// The number of rows and the stored channel count are separate arguments, since the document has
// to cope with the two being different.
ProtocolInput input(int channels, int channelCount) {
    ProtocolInput in;
    in.serialNumber = QStringLiteral("Т17К-12345");
    in.settingsLines = templateLines();
    for (int k = 1; k <= channels; ++k) in.table.rows.push_back(channel(k));
    in.channelCount = channelCount;
    return in;
}

// A failed build is recorded as a test failure and leaves an empty file behind, because ASSERT
// macros cannot be used in a function with a result. The file is closed on return, so callers can
// read it at once.
QString writeDocx(const QTemporaryDir& dir, const ProtocolInput& in, const QString& name = "p.docx") {
    const Result<QByteArray> docx = protocolDocx(in);
    EXPECT_TRUE(docx.ok()) << docx.error().toStdString();
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    if (docx) f.write(*docx);
    return path;
}

// A value that is no array gives an empty list, so missing JSON shows up as a failed comparison.
QStringList texts(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& t : v.toArray()) out << t.toString();
    return out;
}

// Follows the printed order, which is not that of the plan columns: PowerMin comes before
// PowerMax, and the box columns take "+" or "-" from the flags instead of a cell text.
QStringList expectedChannelTexts(int k) {
    const ChannelRow r = channel(k);
    auto box = [](bool b) { return b ? QStringLiteral("+") : QStringLiteral("-"); };
    return {r[Column::Number], r[Column::Rx],      r[Column::Tx],       r[Column::CtcRx],
            r[Column::CtcTx],  r[Column::DcsRx],   r[Column::DcsTx],    r[Column::ToneRx],
            r[Column::ToneTx], r[Column::Squelch], r[Column::PowerMin], r[Column::PowerMax],
            box(r.scan),       r[Column::Spacing], box(r.idTone),       r[Column::TxOff],
            r[Column::Time],   box(r.active)};
}

// GTEST_SKIP inside SetUp also skips the test body, so on a machine without the Python reader
// these tests count as skipped and not as failed.
class ProtocolDocument : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(kDocxPython))
            GTEST_SKIP() << "needs /usr/bin/python3 with python-docx (scripts/setup.sh)";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_F(ProtocolDocument, PageTitleAndSettingsReadBackLineForLine) {
    const QJsonObject doc = readDocx(writeDocx(dir, input(12, 12)));

    const QJsonObject page = doc["page"].toObject();
    EXPECT_TRUE(page["landscape"].toBool());
    EXPECT_GT(page["width"].toDouble(), page["height"].toDouble());
    EXPECT_DOUBLE_EQ(page["left"].toDouble(), 25);
    EXPECT_DOUBLE_EQ(page["right"].toDouble(), 25);
    EXPECT_DOUBLE_EQ(page["top"].toDouble(), 75);
    EXPECT_DOUBLE_EQ(page["bottom"].toDouble(), 67);

    const QJsonArray paras = doc["paragraphs"].toArray();
    const QStringList settings = templateLines();
    // title, serial, empty, 26 settings lines, the extra paragraph end, the closing paragraph
    ASSERT_EQ(paras.size(), 3 + settings.size() + 2);
    struct Expect {
        int index;
        QString text;
        QString align;
        bool bold;
        double size;
    };
    // The third entry is the empty paragraph. Its bold and size values are placeholders, because
    // the loop leaves an empty text before comparing them.
    const Expect heads[] = {{0, "Радиостанция серии \"Сорвел\"", "centre", true, 20},
                            {1, "Т17К-12345", "centre", true, 20},
                            {2, "", "left", false, 0}};
    for (const Expect& e : heads) {
        const QJsonObject p = paras[e.index].toObject();
        EXPECT_EQ(p["text"].toString(), e.text) << e.index;
        EXPECT_EQ(p["align"].toString(), e.align) << e.index;
        if (e.text.isEmpty()) continue;
        // Compared with an array of one element, so a paragraph that reports a second value fails
        // as well.
        EXPECT_EQ(p["bold"].toArray(), QJsonArray{e.bold}) << e.index;
        EXPECT_EQ(p["size"].toArray(), QJsonArray{e.size}) << e.index;
    }
    for (int i = 0; i < settings.size(); ++i) {
        const QJsonObject p = paras[3 + i].toObject();
        EXPECT_EQ(p["text"].toString(), settings[i]);
        EXPECT_EQ(p["align"].toString(), "left");
        EXPECT_EQ(p["bold"].toArray(), QJsonArray{false});
        EXPECT_EQ(p["size"].toArray(), QJsonArray{12.0});
    }
    EXPECT_EQ(paras[3 + settings.size()].toObject()["text"].toString(), "");

    // The table follows the settings text directly (no padding paragraphs before it).
    const QStringList body = texts(doc["body"]);
    // The table stands at index 30, after the three heading paragraphs, 26 settings lines and the
    // extra paragraph end. The closing paragraph is therefore the only one after it.
    EXPECT_EQ(body.indexOf("tbl"), 3 + settings.size() + 1);
    EXPECT_EQ(body.count("tbl"), 1);
}

TEST_F(ProtocolDocument, RowCountsAndRepeatedHeaders) {
    struct Case {
        int channels;
        int channelCount;
        int rows;
        std::vector<int> headerRows;
    };
    // A header stands before every block of 30 channels. With 31 channels row 1 is a header, rows
    // 2 to 31 hold channels 1 to 30, row 32 is a header again and row 33 holds channel 31. With 60
    // channels there is no third header, since one is written only when a channel follows; 99
    // channels need 4, which makes 103 rows.
    const Case cases[] = {
        {0, 0, 1, {1}},        {30, 30, 31, {1}},         {31, 31, 33, {1, 32}},
        {60, 60, 62, {1, 32}}, {61, 61, 64, {1, 32, 63}}, {99, 99, 103, {1, 32, 63, 94}},
        {10, 4, 5, {1}},  // the count the check stored decides, not the grid's length
        {3, 5, 4, {1}},   // never past the rows the table holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channels " << c.channels << ", count " << c.channelCount);
        const QJsonObject doc = readDocx(writeDocx(dir, input(c.channels, c.channelCount)));
        const QJsonArray tables = doc["tables"].toArray();
        ASSERT_EQ(tables.size(), 1);
        const QJsonArray rows = tables[0].toObject()["rows"].toArray();
        ASSERT_EQ(rows.size(), c.rows);
        // Moves on only at channel rows, so a channel that is lost, doubled or out of order around
        // a repeated header fails the comparison.
        int nextChannel = 1;
        for (int r = 1; r <= rows.size(); ++r) {
            const QJsonObject row = rows[r - 1].toObject();
            const bool header = std::find(c.headerRows.begin(), c.headerRows.end(), r) != c.headerRows.end();
            EXPECT_EQ(row["align"].toArray(), QJsonArray{"centre"}) << "row " << r;
            if (header) {
                EXPECT_EQ(texts(row["texts"]), kHeaders) << "row " << r;
                EXPECT_EQ(row["bold"].toArray(), QJsonArray{true}) << "row " << r;
                EXPECT_EQ(row["size"].toArray(), QJsonArray{11.0}) << "row " << r;
            } else {
                EXPECT_EQ(texts(row["texts"]), expectedChannelTexts(nextChannel)) << "row " << r;
                EXPECT_EQ(row["bold"].toArray(), QJsonArray{false}) << "row " << r;
                ++nextChannel;
            }
        }
        // The smaller number wins: 10 rows with a count of 4 print 4 channels, and 3 rows with a
        // count of 5 print 3.
        EXPECT_EQ(nextChannel - 1, std::min(c.channels, c.channelCount));
    }
}

TEST_F(ProtocolDocument, ColumnWidthsInPoints) {
    const QJsonObject doc = readDocx(writeDocx(dir, input(2, 2)));
    const QJsonArray widths = doc["tables"].toArray()[0].toObject()["widths"].toArray();
    // Has to hold before the loop, which indexes both lists up to 17.
    ASSERT_EQ(widths.size(), 18);
    double total = 0;
    for (int i = 0; i < 18; ++i) {
        EXPECT_DOUBLE_EQ(widths[i].toDouble(), kWidths[i]) << "column " << i + 1;
        total += widths[i].toDouble();
    }
    EXPECT_DOUBLE_EQ(total, 807);
}

TEST_F(ProtocolDocument, BoxColumnsShowPlusAndMinus) {
    ProtocolInput in = input(1, 1);
    // The flags are set here, so the expected signs do not depend on the pattern used in
    // channel().
    in.table.rows[0].scan = true;
    in.table.rows[0].active = true;
    in.table.rows[0].idTone = false;
    const QJsonObject doc = readDocx(writeDocx(dir, in));
    // Row 0 is the header, so the only channel is row 1.
    const QStringList row =
        texts(doc["tables"].toArray()[0].toObject()["rows"].toArray()[1].toObject()["texts"]);
    ASSERT_EQ(row.size(), 18);
    EXPECT_EQ(row[12], "+");  // Скан
    EXPECT_EQ(row[14], "-");  // Id
    EXPECT_EQ(row[17], "+");  // Акт
    EXPECT_EQ(row[10], "2");  // Pmin before Pmax
    EXPECT_EQ(row[11], "4");
}

// Whatever the user typed into the memo or the serial field still gives a file
// a reader opens: characters XML cannot carry are dropped, tabs kept as tabs,
// markup characters stay text.
TEST_F(ProtocolDocument, TextsTheUserTypedStayReadable) {
    ProtocolInput in = input(1, 1);
    // The control character U+0001 is not allowed in XML 1.0 and must vanish, while the angle
    // brackets, the ampersand and the quotes have to come back as typed.
    in.serialNumber = QStringLiteral("<Т17К & \"1\">\x01");
    // Four lines with one case each: plain text, a control character together with a tab, blanks
    // at both ends, and an empty line that must still give a paragraph.
    in.settingsLines = {QStringLiteral("[Общие установки]"), QStringLiteral("Ключ=\x02знач\tение"),
                        QStringLiteral("  два пробела  "), QString()};
    in.table.rows[0][Column::Rx] = QStringLiteral("РЕТР_ПП");
    const QJsonObject doc = readDocx(writeDocx(dir, in));
    const QJsonArray paras = doc["paragraphs"].toArray();
    // Three heading paragraphs, four settings lines and two at the end make 9, so the settings
    // stand at indexes 3 to 6.
    ASSERT_EQ(paras.size(), 3 + 4 + 2);
    EXPECT_EQ(paras[1].toObject()["text"].toString(), "<Т17К & \"1\">");
    EXPECT_EQ(paras[4].toObject()["text"].toString(), "Ключ=знач\tение");
    EXPECT_EQ(paras[5].toObject()["text"].toString(), "  два пробела  ");
    EXPECT_EQ(paras[6].toObject()["text"].toString(), "");
    const QStringList row =
        texts(doc["tables"].toArray()[0].toObject()["rows"].toArray()[1].toObject()["texts"]);
    EXPECT_EQ(row[1], "РЕТР_ПП");
}

// LibreOffice lays out a full protocol: it must convert, keep the page
// landscape and keep every word of the table on the page.
TEST_F(ProtocolDocument, LibreOfficePrintsNinetyNineChannelsOnLandscapePages) {
    if (!QFile::exists("/usr/bin/soffice") || !QFile::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "needs LibreOffice and poppler-utils (scripts/setup.sh)";
    const QString docx = writeDocx(dir, input(99, 99), "protocol99.docx");
    QProcess office;
    // LibreOffice gets a user profile inside the temporary folder. With a shared profile, an
    // instance already running could take over the request, and this process would end without
    // converting anything itself.
    office.start("/usr/bin/soffice",
                 {"-env:UserInstallation=" +
                      QUrl::fromLocalFile(dir.filePath("lo-profile")).toString(QUrl::FullyEncoded),
                  "--headless", "--convert-to", "pdf", "--outdir", dir.path(), docx});
    ASSERT_TRUE(office.waitForFinished(240000));
    const QString pdf = dir.filePath("protocol99.pdf");
    // waitForFinished only tells that the process ended, not that it succeeded, so the existence
    // of the PDF is the real test of the conversion.
    ASSERT_TRUE(QFile::exists(pdf)) << office.readAllStandardError().toStdString();

    QProcess info;
    info.start("/usr/bin/pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // Captures width and height. The width serves twice: it must exceed the height, and it is the
    // right-hand limit for the word boxes below.
    const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(infoText);
    ASSERT_TRUE(size.hasMatch()) << infoText.toStdString();
    const double pageWidth = size.captured(1).toDouble();
    EXPECT_GT(pageWidth, size.captured(2).toDouble());
    const int pages = QRegularExpression(R"(Pages:\s+(\d+))").match(infoText).captured(1).toInt();
    EXPECT_GE(pages, 3);

    // Every word lies inside the page, and the last channel is printed.
    QProcess words;
    words.start("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
    ASSERT_TRUE(words.waitForFinished(60000));
    const QString html = QString::fromUtf8(words.readAllStandardOutput());
    // Group 1 is the left edge of a word, group 2 its right edge and group 3 its text.
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)</word>)re");
    int count = 0;
    QStringList all;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        ++count;
        all << m.captured(3);
        EXPECT_GE(m.captured(1).toDouble(), 0) << m.captured(3).toStdString();
        EXPECT_LE(m.captured(2).toDouble(), pageWidth) << m.captured(3).toStdString();
    }
    // The channel rows alone have 99 * 18 = 1782 cells with text; headings and settings lines come
    // on top, so the count must be higher.
    EXPECT_GT(count, 99 * 18);
    // A header row never ends a page: every page after the first opens with one.
    const QStringList pageTexts = html.split(QStringLiteral("<page "));
    ASSERT_EQ(pageTexts.size(), pages + 1);
    for (int pg = 2; pg <= pages; ++pg) {
        const auto first = word.match(pageTexts[pg]);
        ASSERT_TRUE(first.hasMatch()) << "page " << pg;
        // The first word on the page has to be the first heading cell. A header left behind at the
        // foot of the page before would make this a channel number.
        EXPECT_EQ(first.captured(3), "№") << "page " << pg;
    }
    EXPECT_TRUE(all.contains("140099,25"));
    EXPECT_TRUE(all.contains("Tон_Rx"));
    // One for each header row, which for 99 channels are rows 1, 32, 63 and 94.
    EXPECT_EQ(all.count("Передача"), 4);

    // The pages stay in the build tree for a look; docs/protocol-page1.png is a copy.
    const QString keep = QStringLiteral(T17K_BINARY_DIR "/test-tmp");
    QDir().mkpath(keep);
    // QFile::copy does not overwrite, so a PDF from an earlier run has to go first or the old one
    // would stay.
    QFile::remove(keep + "/protocol-99.pdf");
    QFile::copy(pdf, keep + "/protocol-99.pdf");
    const QString pngBase = keep + "/protocol-page1";
    QProcess png;
    // Renders page 1 only, at 60 dpi. With -singlefile the name gets no page number, which is why
    // the check below can expect exactly pngBase + ".png".
    png.start("/usr/bin/pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, pngBase});
    ASSERT_TRUE(png.waitForFinished(60000));
    EXPECT_TRUE(QFile::exists(pngBase + ".png"));
}

// 30, 60 and 90 channels fill their last table page exactly: the paragraph
// that must close the document after the table may not spill onto a page of
// its own. Every page of the PDF holds words.
TEST_F(ProtocolDocument, NoBlankLastPageAfterAFullTablePage) {
    if (!QFile::exists("/usr/bin/soffice") || !QFile::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "needs LibreOffice and poppler-utils (scripts/setup.sh)";
    const int counts[] = {30, 60, 90};
    QStringList docs;
    // The documents are all written first, so that one LibreOffice run can convert the three of
    // them.
    for (int n : counts) docs << writeDocx(dir, input(n, n), QStringLiteral("protocol%1.docx").arg(n));
    QProcess office;
    office.start("/usr/bin/soffice",
                 QStringList{"-env:UserInstallation=" +
                                 QUrl::fromLocalFile(dir.filePath("lo-profile")).toString(QUrl::FullyEncoded),
                             "--headless", "--convert-to", "pdf", "--outdir", dir.path()} +
                     docs);
    ASSERT_TRUE(office.waitForFinished(240000));
    for (int n : counts) {
        const QString pdf = dir.filePath(QStringLiteral("protocol%1.pdf").arg(n));
        ASSERT_TRUE(QFile::exists(pdf)) << n;
        QProcess text;
        text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QChar(u'\f'));
        // pdftotext ends each page with a form feed, so the split leaves one empty piece at the
        // end. Only that one is removed: two pages of text followed by a blank one split into four
        // pieces, and the third stays in the list and fails the check.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();  // after the last page's feed
        std::printf("%d channels: %lld pages\n", n, static_cast<long long>(pages.size()));
        for (qsizetype pg = 0; pg < pages.size(); ++pg)
            EXPECT_FALSE(pages[pg].trimmed().isEmpty()) << n << " channels, page " << pg + 1 << " is blank";
        // Looks for the Rx text of the last channel, such as 140030,25 for 30 channels, so a last
        // page that holds anything but the end of the table fails too.
        EXPECT_TRUE(pages.last().contains(QStringLiteral("1400%1,25").arg(n, 2, 10, QLatin1Char('0'))))
            << n << " channels: the last page holds the last channel";
    }
}

}  // namespace
