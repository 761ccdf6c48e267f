// Channel tables in and out of CSV: the spreadsheet form, CHIRP's, and the
// differences between two plans.

#include "programmer/plan/chirp_csv.h"
#include "programmer/plan/csv_text.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/plan_csv.h"
#include "programmer/plan/plan_diff.h"
#include "programmer/plan/station_texts.h"
#include "programmer/station/code_tables.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

// A file that can't be opened is recorded as a failure without stopping the test: readAll on the
// closed file then gives empty bytes, and the caller goes on with those.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(T17K_TESTS_DIR "/programmer/csv/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The table's rows in the spreadsheet form, without its byte order mark and
// header: one text line a row, the easiest to read in a failure.
QStringList rowLines(const ChannelTable& table) {
    // mid(3) drops the three bytes of the UTF-8 mark. The text ends with a line end, so the split
    // leaves an empty last piece, which removeLast takes off just as removeFirst takes the header.
    // A cell holding a line break would show up here as two lines.
    QStringList lines = QString::fromUtf8(planCsvBytes(table).mid(3)).split(QStringLiteral("\r\n"));
    lines.removeFirst();
    lines.removeLast();
    return lines;
}

// Tables are compared as written text, so a failure prints whole rows. rowLines drops the header
// line, so a difference in headers goes unnoticed here and has to be checked separately.
void expectSameRows(const ChannelTable& expected, const ChannelTable& actual, const std::string& where) {
    EXPECT_EQ(rowLines(expected), rowLines(actual)) << where;
}

// Tables of at most 99 channels made by the station's own texts.
std::vector<ChannelTable> tablesOf(const std::vector<ChannelValues>& values, const StationProfile& profile) {
    // An empty list of values gives no tables, so a caller that takes element 0 must pass at least
    // one value.
    std::vector<ChannelTable> tables;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A new table starts whenever the current one is full: with 99 to a table, value 99 opens
        // the second table and becomes its channel 1.
        if (i % kMaxChannels == 0) {
            tables.emplace_back();
            tables.back().headers = standardHeaders();
        }
        // The number is set on a copy and replaces whatever number the caller gave, which keeps
        // numbers unique and within range inside a table.
        ChannelValues v = values[i];
        v.number = static_cast<std::uint8_t>(i % kMaxChannels + 1);
        tables.back().rows.push_back(channelRow(v, kDcsPolarityMinus, profile));
    }
    return tables;
}

// A simplex channel on the 6.25 kHz grid, step places above the profile's lower limit: step 1 in
// the 140-174 MHz profile is 140006.25 kHz. Tests give each channel its own step so that mixed-up
// rows show as different frequencies.
ChannelValues plain(const StationProfile& p, int step) {
    ChannelValues v;
    v.rxKHz = p.lowerLimit + 6.25 * step;
    v.txKHz = v.rxKHz;
    // Level 1 and minimum power 1 are what the CHIRP import puts into these columns, since that
    // format carries neither. Other values here would make the CHIRP round trip come back
    // different.
    v.squelchLevel = 1;
    v.powerMin = 1;
    v.powerMax = 4;
    return v;
}

}  // namespace

TEST(CsvText, QuotesWhatNeedsItAndReadsItBack) {
    // The fields hold the separator, quotes, nothing, and a line break in turn. The last record is
    // a single empty field, which is written as a blank line.
    const CsvRecords records{{"a", "b;c", "say \"hi\"", ""}, {"two\r\nlines", "x"}, {""}};
    const QString text = csvText(records, QLatin1Char(';'));
    // Quotes go around just the fields that hold a separator, a quote or a line break, and inner
    // quotes are doubled. An empty last field leaves its separator at the end of the line.
    EXPECT_EQ(text, "a;\"b;c\";\"say \"\"hi\"\"\";\r\n\"two\r\nlines\";x\r\n\r\n");
    auto back = parseCsv(text, QLatin1Char(';'));
    ASSERT_TRUE(back);
    // Equality also shows that the blank line comes back as a record with one empty field, and
    // that the final line end doesn't add a fourth record.
    EXPECT_EQ(back.value(), records);
    // A bare line feed ends a record too, and the last record counts even without a line end after
    // it.
    EXPECT_EQ(parseCsv("a\nb,c", QLatin1Char(',')).value(), (CsvRecords{{"a"}, {"b", "c"}}));
    const auto open = parseCsv("a,\"b\r\nc", QLatin1Char(','));
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error(), "Кавычка, открытая в строке 1, не закрыта до конца файла");
}

TEST(CsvText, ReadsUtf8WithOrWithoutMarkAndWindows1251) {
    EXPECT_EQ(csvFileText("\xEF\xBB\xBF\xD0\x9D\xD0\xB5\xD1\x82"), "Нет");
    EXPECT_EQ(csvFileText("\xD0\x9D\xD0\xB5\xD1\x82"), "Нет");
    // These bytes can't be UTF-8: CD announces a two-byte character, and E5 is not a valid second
    // byte. That is what sends the text to the Windows-1251 reading.
    EXPECT_EQ(csvFileText("\xCD\xE5\xF2"), "Нет");
}

// CHIRP's CSV as CHIRP writes it, one row for every case: the table the
// station gets and one note for every row skipped or changed.
TEST(ChirpCsv, EveryCaseOfTheHandMadeFileImportsAsExpected) {
    const auto imported =
        chirpTableFromCsv(fixture("chirp_every_case.csv"), kProfile144to174, settingsTemplate());
    ASSERT_TRUE(imported) << imported.error().toStdString();
    const QString d = QStringLiteral(";Нет;Нет;1;");  // Тон_Rx, Тон_Tx, ШП
    // Rows stay in file order, so channel 18 stands before 16 and 17. The last two rows bring
    // Location 0 and a second Location 1, and get 16 and 17, the lowest numbers left once 1-15 and
    // 18 are in use. The fields after ШП are P_max, P_min, scan, spacing, Id tone, Tx_Off, time
    // and active.
    const QStringList expected{
        "1;146525,00;146525,00;Нет;Нет;Нет;Нет" + d + "4;1;+;25;-;Норм;Нет;+",      // simplex, High
        "2;145000,00;145600,00;Нет;100,0;Нет;Нет" + d + "2;1;+;25;-;Норм;Нет;+",    // +, Tone, Low
        "3;146950,00;146350,00;131,8;131,8;Нет;Нет" + d + "3;1;+;25;-;Норм;Нет;+",  // -, TSQL, 25 W
        "4;150000,00;160012,50;123,0;123,0;Нет;Нет" + d + "2;1;+;25;-;Норм;Нет;+",  // split, TSQL-R, 10 W
        "5;162550,00;162550,00;Нет;Нет;Нет;Нет" + d + "4;1;+;25;-;OFF;Нет;+",       // off, 40 W
        "6;151000,00;151000,00;Нет;Нет;023;023" + d + "4;1;+;25;-;Норм;Нет;+",      // DTCS NN
        "7;151006,25;151006,25;Нет;Нет;023;047" + d + "4;1;+;25;-;Норм;Нет;+",      // DTCS RN
        "8;151012,50;151012,50;Нет;Нет;116;754" + d + "4;1;+;25;-;Норм;Нет;+",      // DTCS NR
        "9;151018,75;151018,75;Нет;Нет;131;131" + d + "4;1;+;25;-;Норм;Нет;+",      // DTCS-R
        "10;152000,00;152000,00;254,1;67,0;Нет;Нет" + d + "4;1;+;25;-;Норм;Нет;+",  // Tone->Tone
        "11;152006,25;152006,25;Нет;Нет;464;244" + d + "4;1;+;25;-;Норм;Нет;+",     // DTCS->DTCS RR
        "12;152012,50;152012,50;69,4;Нет;Нет;Нет" + d + "4;1;+;25;-;Норм;Нет;+",    // ->Tone
        "13;152018,75;152018,75;Нет;Нет;131;Нет" + d + "4;1;+;25;-;Норм;Нет;+",     // ->DTCS
        "14;152025,00;152025,00;Нет;71,9;Нет;Нет" + d + "4;1;+;25;-;Норм;Нет;+",    // Tone->
        "15;152031,25;152031,25;Нет;Нет;Нет;243" + d + "4;1;+;25;-;Норм;Нет;+",     // DTCS->
        "18;153000,00;153000,00;88,5;88,5;Нет;Нет" + d +
            "2;1;-;12,5;-;Норм;Нет;+",                                           // NFM, skip, 88.45 Hz, 5 W
        "16;156000,00;156000,00;Нет;Нет;Нет;Нет" + d + "3;1;+;25;-;Норм;Нет;+",  // Location 0, 30 W
        "17;157000,00;157000,00;Нет;Нет;Нет;Нет" + d + "4;1;+;25;-;Норм;Нет;+",  // Location 1 again, Skip P
    };
    EXPECT_EQ(rowLines(imported.value().table), expected);
    const QStringList notes{
        "строка 5: обратное подавление TSQL-R станция не знает — взято TSQL",
        "строка 10: обратное подавление DTCS-R станция не знает — взято DTCS",
        "строка 17: CrossMode Tone->DTCS: канал станции работает с CTCSS или с DCS в обе стороны — строка "
        "пропущена",
        "строка 18: CrossMode DTCS->Tone: канал станции работает с CTCSS или с DCS в обе стороны — строка "
        "пропущена",
        "строка 19: мощность 5 Вт ближе всего к P_1, P_max 1 контроль не примет — взят P_max 2",
        "строка 20: частота 446,00625 МГц вне диапазона 140-174 МГц — строка пропущена",
        "строка 21: тон 100,5 Гц не из списка станции — строка пропущена",
        "строка 22: частота 146,52 МГц не кратна 6,25 кГц — строка пропущена",
        "строка 23: режим AM станция не поддерживает (только FM и NFM) — строка пропущена",
        "строка 24: мощности 30 Вт нет среди P_1..P_4 — взят P_max 3 (25 Вт)",
        "строка 24: Location 0 — номер канала 16",
        "строка 25: Skip \"P\" станция не знает — канал сканируется",
        "строка 25: Location 1 — номер канала 17",
    };
    EXPECT_EQ(imported.value().notes, notes);
    EXPECT_EQ(imported.value().skipped, 6);
}

TEST(ChirpCsv, RefusesAFileWithoutItsHeaderAndSkipsRowsPastNinetyNine) {
    const auto none = chirpTableFromCsv("1,2,3\r\n", kProfile144to174, {});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "В файле нет строки заголовков CHIRP (Location,Name,Frequency,Duplex,...)");

    // Frequency alone is enough of a header, and the columns that are absent cause neither an
    // error nor a note.
    QByteArray many = "Frequency\r\n";
    for (int i = 0; i < 101; ++i) many += QByteArray::number(150 + i * 0.0125, 'f', 6) + "\r\n";
    const auto imported = chirpTableFromCsv(many, kProfile144to174, {});
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported.value().table.rows.size(), 99u);
    EXPECT_EQ(imported.value().notes, (QStringList{"строка 101: больше 99 каналов — строка пропущена",
                                                   "строка 102: больше 99 каналов — строка пропущена"}));
}

// Every value CHIRP carries, in every profile: export, import, the same table
// and nothing noted on either way.
TEST(ChirpCsv, ExportThenImportKeepsEveryValueItCarriesInEveryProfile) {
    for (const StationProfile* p : kProfiles) {
        const StationProfile profile = *p;
        std::vector<ChannelValues> values;
        int step = 0;
        // Builds one channel for each call: a plain one on the next frequency, then the change the
        // caller wants to see survive the round trip.
        const auto add = [&](auto change) {
            ChannelValues v = plain(*p, step++);
            change(v);
            values.push_back(v);
        };
        // The two limits of the band in one channel give the widest split it allows, here with
        // transmit above receive and in the next channel below it. The limits themselves must be
        // accepted.
        add([&](ChannelValues& v) {
            v.rxKHz = p->lowerLimit;
            v.txKHz = p->upperLimit;
        });
        add([&](ChannelValues& v) {
            v.rxKHz = p->upperLimit;
            v.txKHz = p->lowerLimit;
        });
        // The smallest split is one grid step. Reading rxKHz through its optional is fine because
        // plain has filled it.
        add([&](ChannelValues& v) { v.txKHz = *v.rxKHz + 6.25; });
        add([&](ChannelValues& v) { v.txOff = TxOffMode::Off; });
        add([&](ChannelValues& v) {
            v.narrow = true;
            v.scan = false;
        });
        // Level 1 is left out because the import turns it into 2, so it could not come back
        // unchanged.
        for (std::uint8_t level = 2; level <= 4; ++level) add([&](ChannelValues& v) { v.powerMax = level; });
        for (std::uint8_t i = 1; i < kCtcssCount; ++i) {
            // Gives the code after i, going from the last back to 1, so it differs from i and is
            // not 0. With a count of 5, i = 1 gives 2 and i = 4 gives 4 % 4 + 1 = 1.
            const auto other = static_cast<std::uint8_t>(i % (kCtcssCount - 1) + 1);
            // A tone is tried in four arrangements: receive alone, transmit alone, the same both
            // ways, and two different ones. The CSV expresses these through different Tone and
            // CrossMode values, so one arrangement passing says little about the others.
            add([&](ChannelValues& v) { v.rxSquelch = i; });
            add([&](ChannelValues& v) { v.txSquelch = i; });
            add([&](ChannelValues& v) { v.rxSquelch = v.txSquelch = i; });
            add([&](ChannelValues& v) {
                v.rxSquelch = i;
                v.txSquelch = other;
            });
        }
        for (std::uint8_t i = 1; i < kDcsCount; ++i) {
            const auto other = static_cast<std::uint8_t>(i % (kDcsCount - 1) + 1);
            // The same four arrangements for DCS codes. The first element spells out the pair type
            // and the other three braces take it over.
            for (auto [rx, tx] : {std::pair{i, kNoSquelchCode}, {kNoSquelchCode, i}, {i, i}, {i, other}})
                add([&](ChannelValues& v) {
                    // This flag decides which list the two code fields index. Left true, the
                    // numbers would be taken as CTCSS tones.
                    v.ctcss = false;
                    v.rxSquelch = rx;
                    v.txSquelch = tx;
                });
        }
        for (const ChannelTable& table : tablesOf(values, profile)) {
            QStringList notes;
            // Both directions get the same settings because power travels as watts: the levels
            // P_1..P_4 there turn level 4 into 40.0W and 40 W back into level 4. Different
            // settings could bring back another level or a note.
            const QByteArray csv = chirpCsvBytes(table, settingsTemplate(), &notes);
            EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
            const auto back = chirpTableFromCsv(csv, profile, settingsTemplate());
            ASSERT_TRUE(back) << back.error().toStdString();
            EXPECT_TRUE(back.value().notes.isEmpty()) << back.value().notes.join('\n').toStdString();
            expectSameRows(table, back.value().table, p->caption);
        }
    }
}

TEST(ChirpCsv, ExportNamesWhatCannotGoAndWritesItsColumns) {
    // Four values CHIRP has no column for. The channel is still exported, and a single note lists
    // what was left behind.
    ChannelValues v = plain(kProfile144to174, 0);
    v.rxTone = 2;
    v.squelchLevel = 3;
    v.idTone = true;
    v.txOff = TxOffMode::Rssi;
    ChannelTable table = tablesOf({v, plain(kProfile144to174, 1)}, kProfile144to174)[0];
    // Set in the table itself because ChannelValues holds frequencies as numbers and can't express
    // this text. A channel without a numeric frequency has nothing to write, so it is left out
    // whole.
    table.rows[1][Column::Tx] = QStringLiteral("РЕТР_ПР");
    QStringList notes;
    const QString csv = QString::fromUtf8(chirpCsvBytes(table, settingsTemplate(), &notes));
    // Channel 1 has no squelch code, so Tone is empty, while the tone and code columns still carry
    // the fillers 88.5 and 023. The frequency goes from kHz to MHz with six decimals.
    EXPECT_EQ(csv,
              "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
              "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment\r\n"
              "1,1,140.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,6.25,,40.0W,\r\n");
    EXPECT_EQ(notes,
              (QStringList{"канал 1: в CHIRP не переносятся: Тон_Rx 2, ШП 3, Tx_Off RSSI, Id_Тон +",
                           "канал 2: частота \"РЕТР_ПР\" не записывается в CHIRP — канал не выгружен"}));
}

// The spreadsheet form keeps every text of every column, boxes both ways,
// and fields that need quotes.
TEST(PlanCsv, ExportThenImportKeepsEveryColumnValueInEveryProfile) {
    for (const StationProfile* p : kProfiles) {
        const StationProfile profile = *p;
        std::vector<ChannelValues> values;
        // 120 channels are more than one table holds, so a second table of 21 rows is tested as
        // well. The cycles below have different lengths, which mixes the column values instead of
        // repeating a few fixed combinations.
        for (int i = 0; i < 120; ++i) {
            ChannelValues v = plain(*p, i);
            v.ctcss = i % 2 == 0;
            v.rxSquelch = static_cast<std::uint8_t>(v.ctcss ? i % kCtcssCount : i % kDcsCount);
            v.txSquelch = static_cast<std::uint8_t>(v.ctcss ? (i + 7) % kCtcssCount : (i + 7) % kDcsCount);
            // Code 0 stands for no entry of the lists here, so it is replaced by the mark for no
            // code. The tones and the time below simply stay unset when their remainder is 0.
            if (v.rxSquelch == 0) v.rxSquelch = kNoSquelchCode;
            if (v.txSquelch == 0) v.txSquelch = kNoSquelchCode;
            if (i % 11) v.rxTone = static_cast<std::uint8_t>(i % 11);
            if ((i + 3) % 11) v.txTone = static_cast<std::uint8_t>((i + 3) % 11);
            v.squelchLevel = static_cast<std::uint8_t>(i % 6 + 1);
            v.powerMax = static_cast<std::uint8_t>(i % 4 + 1);
            v.powerMin = static_cast<std::uint8_t>((i + 1) % 4 + 1);
            v.scan = i % 2;
            v.idTone = i % 3 == 0;
            v.active = i % 5 != 0;
            v.narrow = i % 2;
            v.txOff = static_cast<TxOffMode>(i % 3);
            if (i % 16) v.time = static_cast<std::uint8_t>(i % 16);
            // Channels without a receive or a transmit frequency: a half-filled row must survive
            // the file too, since judging its contents is the data check's work.
            if (i == 7) v.rxKHz.reset();
            if (i == 8) v.txKHz.reset();
            values.push_back(v);
        }
        for (ChannelTable table : tablesOf(values, profile)) {
            // A cell with both the separator and quotes, which would break the row apart if it
            // were written bare. Setting it is why the loop takes each table by value.
            table.rows[0][Column::Number] = QStringLiteral("a;\"b\"");
            const auto back = planTableFromCsv(planCsvBytes(table));
            ASSERT_TRUE(back) << back.error().toStdString();
            EXPECT_TRUE(back.value().notes.isEmpty());
            // Checked on its own because expectSameRows leaves the headers out.
            EXPECT_EQ(back.value().table.headers, standardHeaders());
            expectSameRows(table, back.value().table, p->caption);
        }
    }
}

TEST(PlanCsv, WritesTheSpreadsheetFormAndSkipsRowsItCannotTake) {
    ChannelTable table = tablesOf({plain(kProfile144to174, 0)}, kProfile144to174)[0];
    table.headers = standardHeaders();
    const QByteArray bytes = planCsvBytes(table);
    // The whole file byte for byte: the mark, the header, decimal commas, and a line end after the
    // last row.
    EXPECT_EQ(bytes,
              "\xEF\xBB\xBF" +
                  QStringLiteral("№ кан.;Rx, кГц;Tx, кГц;CTC_Rx;CTC_Tx;DCS_Rx;DCS_Tx;Тон_Rx;Тон_Tx;"
                                 "ШП;P_max;P_min;Скан.;SW;Id_Тон;Tx_Off;Время;Акт\r\n"
                                 "1;140000,00;140000,00;Нет;Нет;Нет;Нет;Нет;Нет;1;4;1;+;25;-;Норм;Нет;+\r\n")
                      .toUtf8());

    // Columns in another order, a loaded plan's "кГЦ", a spreadsheet's "67"
    // and "23", a blank line, and rows that cannot be taken.
    const QString text =
        "Акт;№ кан.;Rx, кГц;Tx, "
        "кГЦ;CTC_Rx;CTC_Tx;DCS_Rx;DCS_Tx;Тон_Rx;Тон_Tx;ШП;P_max;P_min;Скан.;SW;Id_Тон;Tx_Off;Время\r\n"
        "-;5;140000;140000;67;Нет;Нет;Нет;Нет;Нет;1;4;1;+;25;-;Норм;Нет\r\n"
        "+;6;140000;140000;Нет;Нет;23;Нет;Нет;Нет;1;4;1;да;25;-;Норм;Нет\r\n"
        ";;;;;;;;;;;;;;;;;\r\n"
        "+;7;140000\r\n"
        "+;8;140000;140000;Нет;Нет;Нет;23;Нет;Нет;1;4;1;+;25;-;Норм;Нет\r\n";
    // Columns are found by header name, so Акт may come first. "67" and "23" return to their list
    // forms "67,0" and "023", while the frequency "140000" stays as it was typed.
    const auto imported = planTableFromCsv(text.toUtf8());
    ASSERT_TRUE(imported) << imported.error().toStdString();
    EXPECT_EQ(rowLines(imported.value().table),
              (QStringList{"5;140000;140000;67,0;Нет;Нет;Нет;Нет;Нет;1;4;1;+;25;-;Норм;Нет;-",
                           "8;140000;140000;Нет;Нет;Нет;023;Нет;Нет;1;4;1;+;25;-;Норм;Нет;+"}));
    EXPECT_EQ(imported.value().notes,
              (QStringList{"строка 3: в столбце \"Скан.\" \"да\" вместо + или - — строка пропущена",
                           "строка 5: нет столбца \"Tx, кГц\" — строка пропущена"}));
    EXPECT_EQ(imported.value().skipped, 2);

    const auto noHeader = planTableFromCsv("1;140000;140000\r\n");
    ASSERT_FALSE(noHeader);
    EXPECT_TRUE(noHeader.error().startsWith("В файле нет строки заголовков таблицы каналов"));
    // These three names are enough for the line to be taken as a header, so the error lists the
    // missing columns instead of saying there is no header.
    const auto missing = planTableFromCsv("№ кан.;Rx, кГц;Tx, кГц\r\n");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().startsWith("В строке заголовков нет столбцов \"CTC_Rx\", \"CTC_Tx\""));
}

TEST(PlanDiff, EqualPlansHaveNoLinesAndChangesAreNamedOneByOne) {
    ChannelPlan a;
    a.settingsLines = settingsTemplate();
    a.table = tablesOf({plain(kProfile144to174, 0), plain(kProfile144to174, 1), plain(kProfile144to174, 2)},
                       kProfile144to174)[0];
    EXPECT_TRUE(planDifferences(a, a).isEmpty());
    ChannelPlan b = a;
    b.table.headers = {};  // headers are not the plan
    EXPECT_TRUE(planDifferences(a, b).isEmpty());

    b.bandCode = 3;
    // The replacement works on parts of lines, so it relies on no other template line containing
    // this text. A line МинГромкость=8 would be changed as well and would add a difference.
    b.settingsLines.replaceInStrings(QStringLiteral("Громкость=8"), QStringLiteral("Громкость=7"));
    b.settingsLines << QStringLiteral("Новый=1");
    b.table.rows[0][Column::CtcRx] = QStringLiteral("88,5");
    b.table.rows[0].scan = false;
    // Removing the middle row moves channel 3 from row 3 to row 2. Channels are matched by number,
    // so this is reported as one missing channel and one move, not as two changed rows.
    b.table.rows.erase(b.table.rows.begin() + 1);
    // The copy is taken after row 0 was edited, but it appears as one line because a channel found
    // on one side is not compared cell by cell.
    ChannelRow extra = b.table.rows[0];
    extra[Column::Number] = QStringLiteral("9");
    b.table.rows.push_back(extra);
    const QStringList lines = planDifferences(a, b, QStringLiteral("в A"), QStringLiteral("в B"));
    // The order is fixed: the type, the settings, the channels of the first plan, and then those
    // found just in the second.
    EXPECT_EQ(lines, (QStringList{"Тип: 0 → 3", "Общие установки, Громкость: 8 → 7",
                                  "Общие установки, Новый: только в B (1)", "канал 1, CTC_Rx: Нет → 88,5",
                                  "канал 1, Скан.: + → -", "канал 2: только в A", "канал 3: строка 3 → 2",
                                  "канал 9: только в B"}))
        << lines.join('\n').toStdString();
}

TEST(PlanCsv, FormulaLikeTextsAreMarkedForSpreadsheetsAndComeBackAsTheyWere) {
    // A text that starts like a formula gets an apostrophe in front, while numbers and a lone sign
    // stay bare because they are ordinary cell values. "'=1+1" gets a second apostrophe, so that
    // the import, taking one off, gives back the user's own. "'abc" needs none, as what follows
    // its apostrophe is no formula.
    static constexpr struct {
        const char* text;
        const char* written;
    } kCases[] = {
        {"=1+1", "'=1+1"},   {"@SUM(A1)", "'@SUM(A1)"},
        {"+A1", "'+A1"},     {"-A1", "'-A1"},
        {"'=1+1", "''=1+1"}, {"-5", "-5"},
        {"+12,5", "+12,5"},  {"-0.5", "-0.5"},
        {"+", "+"},          {"'abc", "'abc"},
        {"1=1", "1=1"},      {"", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        ChannelTable table = tablesOf({plain(kProfile144to174, 0)}, kProfile144to174)[0];
        table.rows[0][Column::Number] = QString::fromUtf8(c.text);
        table.rows[0][Column::TxOff] = QString::fromUtf8(c.text);
        // A plain split is enough because none of the cases holds a separator, a quote or a line
        // break.
        const QStringList fields = rowLines(table).value(0).split(QLatin1Char(';'));
        ASSERT_EQ(fields.size(), kColumnCount);
        EXPECT_EQ(fields[col(Column::Number)], QString::fromUtf8(c.written));
        EXPECT_EQ(fields[col(Column::TxOff)], QString::fromUtf8(c.written));
        const auto back = planTableFromCsv(planCsvBytes(table));
        ASSERT_TRUE(back) << back.error().toStdString();
        // With an empty number the row still has other filled cells, so it must not be taken for a
        // blank line.
        ASSERT_EQ(back.value().table.rows.size(), 1u);
        EXPECT_EQ(back.value().table.rows[0][Column::Number], QString::fromUtf8(c.text));
        EXPECT_EQ(back.value().table.rows[0][Column::TxOff], QString::fromUtf8(c.text));
    }
}
