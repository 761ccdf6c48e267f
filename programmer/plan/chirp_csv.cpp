/*
 * Converts between the channel table and CHIRP's CSV layout. Export turns each row into one record
 * and notes what the layout cannot carry. Import maps the header names to positions, lets a
 * RowReader turn each record into typed channel values or a reason to skip it, and gives out
 * channel numbers in a second pass, once the Locations of all accepted rows are known. In between,
 * frequencies are whole hertz, and power levels are matched through the watts that powerWatts
 * finds in the settings lines.
 */
#include "programmer/plan/chirp_csv.h"

#include "common/number_text.h"
#include "programmer/plan/csv_text.h"
#include "programmer/plan/station_texts.h"
#include "programmer/plan/validation_table.h"
#include "programmer/station/code_tables.h"
#include "programmer/station/station_codec.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <variant>

namespace {

constexpr QChar kSeparator = QLatin1Char(',');
// chirpCsvBytes lists its 17 values by position in this order, so the two must change together.
const QStringList kWritten{
    QStringLiteral("Location"),     QStringLiteral("Name"),       QStringLiteral("Frequency"),
    QStringLiteral("Duplex"),       QStringLiteral("Offset"),     QStringLiteral("Tone"),
    QStringLiteral("rToneFreq"),    QStringLiteral("cToneFreq"),  QStringLiteral("DtcsCode"),
    QStringLiteral("DtcsPolarity"), QStringLiteral("RxDtcsCode"), QStringLiteral("CrossMode"),
    QStringLiteral("Mode"),         QStringLiteral("TStep"),      QStringLiteral("Skip"),
    QStringLiteral("Power"),        QStringLiteral("Comment")};

QString none() {
    return QStringLiteral("Нет");
}

// Frequencies travel as whole hertz: CHIRP's six decimals of MHz are exact.
QString mhzText(std::int64_t hz) {
    // The remainder is padded to six digits: 446006250 Hz splits into 446 and 6250 and becomes
    // "446.006250". Without the padding the value would be a different frequency.
    return QStringLiteral("%1.%2").arg(hz / 1000000).arg(hz % 1000000, 6, 10, QLatin1Char('0'));
}
// "446,00625" for the notes.
QString mhzNote(std::int64_t hz) {
    return formatGeneral(static_cast<double>(hz) / 1e6);
}
// Refuses text that is no number, infinities, NaN and magnitudes above 1e6 MHz, which keeps the
// product well inside 64 bits. The C locale makes the decimal point independent of the system's
// language.
std::optional<std::int64_t> hzOfMhz(const QString& text) {
    bool ok = false;
    const double mhz = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(mhz) || std::fabs(mhz) > 1e6) return std::nullopt;
    return std::llround(mhz * 1e6);
}
std::optional<std::int64_t> hzOfKhzCell(const QString& text) {
    const auto khz = parseDecimal(text);
    if (!khz) return std::nullopt;
    // Whole hertz make later comparisons exact: "150262,5" becomes 150262500.
    return std::llround(*khz * 1000.0);
}

QString pointText(const QString& commaText) {
    return QString(commaText).replace(QLatin1Char(','), QLatin1Char('.'));
}

}  // namespace

std::array<double, 4> powerWatts(const QStringList& settingsLines) {
    // These watts stand for each level whose line is missing or unreadable; of repeated lines the
    // last readable one counts.
    std::array<double, 4> watts{5, 10, 25, 40};
    for (const QString& line : settingsLines) {
        const QString l = line.trimmed();
        for (int n = 1; n <= 4; ++n) {
            const QString key = QStringLiteral("P_%1").arg(n);
            if (!l.startsWith(key, Qt::CaseInsensitive)) continue;
            const QString rest = l.mid(key.size()).trimmed();
            // Only spaces may stand between key and '=', so "P_10=..." is not taken for "P_1".
            if (!rest.startsWith(QLatin1Char('='))) continue;
            if (const auto w = parseDecimal(rest.mid(1))) watts[n - 1] = *w;
        }
    }
    return watts;
}

// ---- export ----

namespace {

// One row's squelch in CHIRP's columns. An empty tone means no squelch; the other members start
// with filler values, which are written even when the tone mode makes no use of them.
struct ChirpSquelch {
    QString tone, rTone = QStringLiteral("88.5"), cTone = QStringLiteral("88.5");
    QString dtcs = QStringLiteral("023"), rxDtcs = QStringLiteral("023"),
            cross = QStringLiteral("Tone->Tone");
};

// The squelch of a row as the check reads it: DCS mode unless both DCS
// cells are "Нет".
ChirpSquelch squelchOfRow(const ChannelRow& row) {
    ChirpSquelch s;
    // A code on either side puts both directions in DCS mode. A CTCSS tone on the other side is
    // then ignored here and named by leftBehind.
    const bool dcs = row[Column::DcsRx] != none() || row[Column::DcsTx] != none();
    const QString rx = dcs ? row[Column::DcsRx] : row[Column::CtcRx];
    const QString tx = dcs ? row[Column::DcsTx] : row[Column::CtcTx];
    const bool hasRx = rx != none(), hasTx = tx != none();
    if (!hasRx && !hasTx) return s;
    if (!dcs) {
        if (hasTx) s.rTone = pointText(tx);
        if (hasRx) s.cTone = pointText(rx);
        // Equal tones both ways are TSQL, a transmit tone alone is Tone; two different tones or a
        // receive tone alone need Cross. Tx "88,5" with Rx "100,0" gives rTone 88.5, cTone 100.0
        // and "Tone->Tone".
        if (hasRx && hasTx && rx == tx)
            s.tone = QStringLiteral("TSQL");
        else if (hasTx && !hasRx)
            s.tone = QStringLiteral("Tone");
        else {
            s.tone = QStringLiteral("Cross");
            s.cross = hasTx ? QStringLiteral("Tone->Tone") : QStringLiteral("->Tone");
        }
        return s;
    }
    if (hasTx) s.dtcs = tx;
    if (hasRx) s.rxDtcs = rx;
    if (hasRx && hasTx && rx == tx) {
        s.tone = QStringLiteral("DTCS");
    } else {
        s.tone = QStringLiteral("Cross");
        // Left of the arrow is transmit, right of it receive; an empty part means no code in that
        // direction.
        s.cross = hasRx && hasTx ? QStringLiteral("DTCS->DTCS")
                  : hasTx        ? QStringLiteral("DTCS->")
                                 : QStringLiteral("->DTCS");
    }
    return s;
}

// The columns CHIRP has no place for, where the row holds more than a new
// table's default.
QStringList leftBehind(const ChannelRow& row) {
    struct Kept {
        Column column;
        const char* name;
        const char* def;
    };
    // The last member is the text that counts as nothing lost. The comparison is by text, so any
    // other spelling of the same value produces a note.
    static constexpr Kept kKept[] = {{Column::ToneRx, "Тон_Rx", "Нет"},
                                     {Column::ToneTx, "Тон_Tx", "Нет"},
                                     {Column::Squelch, "ШП", "1"},
                                     {Column::PowerMin, "P_min", "1"},
                                     {Column::Time, "Время", "Нет"}};
    QStringList lost;
    for (const Kept& k : kKept)
        if (row[k.column] != QString::fromUtf8(k.def))
            lost << QStringLiteral("%1 %2").arg(QString::fromUtf8(k.name), row[k.column]);
    if (row[Column::TxOff] == QLatin1String("RSSI")) lost << QStringLiteral("Tx_Off RSSI");
    if (row.idTone) lost << QStringLiteral("Id_Тон +");
    if (!row.active) lost << QStringLiteral("Акт -");
    const bool dcs = row[Column::DcsRx] != none() || row[Column::DcsTx] != none();
    if (dcs && (row[Column::CtcRx] != none() || row[Column::CtcTx] != none()))
        lost << QStringLiteral("CTCSS при DCS");
    return lost;
}

}  // namespace

// Writes one record for each row whose frequencies can be read. notes may be null; the same rows
// are then left out without a word.
QByteArray chirpCsvBytes(const ChannelTable& table, const QStringList& settingsLines, QStringList* notes) {
    const auto watts = powerWatts(settingsLines);
    CsvRecords records{kWritten};
    for (const ChannelRow& row : table.rows) {
        const QString number = row[Column::Number];
        const auto note = [&](const QString& text) {
            if (notes) *notes << QStringLiteral("канал %1: %2").arg(number, text);
        };
        const auto rx = hzOfKhzCell(row[Column::Rx]);
        const bool txOff = row[Column::TxOff] == QLatin1String("OFF");
        // With transmit off the receive frequency stands in for the Tx cell, so an unreadable Tx
        // does not keep the channel from being exported.
        const auto tx = txOff ? rx : hzOfKhzCell(row[Column::Tx]);
        if (!rx || !tx) {
            note(QStringLiteral("частота \"%1\" не записывается в CHIRP — канал не выгружен")
                     .arg(!rx ? row[Column::Rx] : row[Column::Tx]));
            continue;
        }
        QString duplex;
        std::int64_t offset = 0;
        if (txOff) {
            duplex = QStringLiteral("off");
            // An unreadable Tx cell gives nullopt, which also differs from rx and is noted.
            if (hzOfKhzCell(row[Column::Tx]) != rx)
                note(QStringLiteral("частота передачи %1 при Tx_Off OFF в CHIRP не переносится")
                         .arg(row[Column::Tx]));
        } else if (*tx != *rx) {
            // Rx 150000 kHz with Tx 145000 kHz gives "-" and an offset of 5000000 Hz, written as
            // "5.000000".
            duplex = *tx > *rx ? QStringLiteral("+") : QStringLiteral("-");
            offset = std::llabs(*tx - *rx);
        }
        const ChirpSquelch s = squelchOfRow(row);
        // An unreadable P_max counts as level 4; other values are clamped to 1..4 before they
        // index the array.
        const int level = parseInteger(row[Column::PowerMax]).value_or(4);
        const double w = watts[static_cast<std::size_t>(std::clamp(level, 1, 4) - 1)];
        if (const QStringList lost = leftBehind(row); !lost.isEmpty())
            note(QStringLiteral("в CHIRP не переносятся: ") + lost.join(QStringLiteral(", ")));
        // The channel number serves as both Location and Name. Power goes out in watts: level 4
        // with the default powers is "40.0W".
        records.push_back(
            {number, number, mhzText(*rx), duplex, mhzText(offset), s.tone, s.rTone, s.cTone, s.dtcs,
             QStringLiteral("NN"), s.rxDtcs, s.cross,
             row[Column::Spacing] == QLatin1String("12,5") ? QStringLiteral("NFM") : QStringLiteral("FM"),
             QStringLiteral("6.25"), row.scan ? QString() : QStringLiteral("S"),
             QLocale::c().toString(w, 'f', 1) + QLatin1Char('W'), QString()});
    }
    return csvText(records, kSeparator).toUtf8();
}

// ---- import ----

namespace {

// One record's fields by column name.
struct Fields {
    // Both pointers are borrowed, so the record and the header map must outlive this object.
    const QStringList* record;
    const QHash<QString, int>* at;
    QString operator()(const char* name) const {
        // Names are looked up in lower case, as the header map stores them. A column the header
        // lacks and a record that is too short both give an empty text, which callers cannot tell
        // from an empty cell.
        const int i = at->value(QString::fromLatin1(name).toLower(), -1);
        return i >= 0 && i < record->size() ? (*record)[i].trimmed() : QString();
    }
};

// The reason a record cannot become a channel. Where RowReader's steps return an optional Skip,
// nullopt means success.
struct Skip {
    QString why;
};

// The CTCSS byte of a tone in Hz: the nearest entry within 0,1 Hz.
std::optional<std::uint8_t> ctcssOfHz(const QString& text) {
    bool ok = false;
    const double hz = QLocale::c().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    const QStringList& table = CtcssTable();
    int best = -1;
    double bestDistance = 0.1 + 1e-9;
    // Index 0 is not offered as a match. An entry that does not parse counts as -1000, far from
    // any positive frequency.
    for (int i = 1; i < table.size(); ++i) {
        const double d = std::fabs(parseDecimal(table[i]).value_or(-1000) - hz);
        // A later entry has to be nearer by more than 1e-9, so of two equally near tones the lower
        // index stays.
        if (d < bestDistance - 1e-9) {
            best = i;
            bestDistance = d;
        }
    }
    if (best < 0) return std::nullopt;
    return static_cast<std::uint8_t>(best);
}

// The DcsTable index of a code, its partner when reversed.
std::optional<std::uint8_t> dcsOfCode(const QString& text, QChar polarity) {
    // Leading zeros lost on the way, as a spreadsheet drops them, are put back: "23" is looked up
    // as "023".
    QString code = text;
    while (code.size() < 3) code.prepend(QLatin1Char('0'));
    const int index = DcsTable().indexOf(code);
    // An unknown code (-1) and entry 0 are both refused. The pair table has no place for entry 0,
    // hence index - 1 below.
    if (index <= 0) return std::nullopt;
    if (polarity == QLatin1Char('R')) return DcsPairTable()[static_cast<std::size_t>(index - 1)];
    return static_cast<std::uint8_t>(index);
}

constexpr int kNoLocation = -1;   // the file has none: numbered in order, silently
constexpr int kBadLocation = -2;  // not a number

// An accepted record on its way into the table. The number in values is filled in by the second
// pass; changes collects notes on what was taken otherwise than the file says.
struct Parsed {
    ChannelValues values;
    int location = kNoLocation;
    QStringList changes;
};

// Reads one record. It holds only references, so the fields, the profile and the watts must
// outlive it; the import loop uses it as a temporary within one statement.
class RowReader {
public:
    RowReader(const Fields& f, const StationProfile& profile, const std::array<double, 4>& watts)
        : f_(f), profile_(profile), watts_(watts) {}

    // The channel, or why the row is skipped.
    std::variant<Parsed, Skip> read() {
        Parsed p;
        // Squelch level and P_min have no CHIRP column and get the values leftBehind treats as
        // defaults. P_max 4 stands unless power() finds another level.
        p.values.squelchLevel = 1;
        p.values.powerMin = 1;
        p.values.powerMax = 4;
        // These three steps can refuse the record, and the first refusal ends the reading. skip()
        // and power() only set values and add notes.
        if (auto s = frequencies(p)) return *s;
        if (auto s = squelch(p)) return *s;
        if (auto s = mode(p)) return *s;
        skip(p);
        power(p);
        bool ok = false;
        const QString locationText = f_("Location");
        const int location = locationText.toInt(&ok);
        // A Location that is no number does not cost the row; it only affects how the channel is
        // numbered and whether that is noted.
        p.location = ok ? location : locationText.isEmpty() ? kNoLocation : kBadLocation;
        return p;
    }

private:
    // The raster is tested before the range, so a frequency that fails both is reported for the
    // raster. The profile's limits are in kHz and are divided by 1000 for the message.
    std::optional<Skip> checkFrequency(std::int64_t hz, const QString& what) const {
        if (!onFrequencyRaster(hz))
            return Skip{QStringLiteral("%1 %2 МГц не кратна 6,25 кГц").arg(what, mhzNote(hz))};
        if (!inFrequencyRange(hz, profile_))
            return Skip{QStringLiteral("%1 %2 МГц вне диапазона %3-%4 МГц")
                            .arg(what, mhzNote(hz), formatGeneral(profile_.lowerLimit / 1000.0),
                                 formatGeneral(profile_.upperLimit / 1000.0))};
        return std::nullopt;
    }

    std::optional<Skip> frequencies(Parsed& p) const {
        const auto rx = hzOfMhz(f_("Frequency"));
        if (!rx) return Skip{QStringLiteral("частота \"%1\" не число").arg(f_("Frequency"))};
        if (auto s = checkFrequency(*rx, QStringLiteral("частота"))) return s;
        const QString duplex = f_("Duplex").toLower();
        const QString offsetText = f_("Offset");
        // An empty Offset counts as 0. One that is filled in must be a number even when Duplex
        // makes no use of it.
        const auto offset = offsetText.isEmpty() ? std::optional<std::int64_t>(0) : hzOfMhz(offsetText);
        if (!offset) return Skip{QStringLiteral("Offset \"%1\" не число").arg(offsetText)};
        std::int64_t tx = *rx;
        // Offset is a distance for "+" and "-" but the transmit frequency itself for "split".
        // 150.000000 with "-" and 5.000000 transmits on 145 MHz; "off" and an empty Duplex leave
        // tx at the receive frequency.
        if (duplex == QLatin1String("+"))
            tx = *rx + *offset;
        else if (duplex == QLatin1String("-"))
            tx = *rx - *offset;
        else if (duplex == QLatin1String("split"))
            tx = *offset;
        else if (duplex == QLatin1String("off"))
            p.values.txOff = TxOffMode::Off;
        else if (!duplex.isEmpty())
            return Skip{QStringLiteral("Duplex \"%1\" станция не поддерживает").arg(f_("Duplex"))};
        // An equal frequency has passed the same check above, so only a different one is tested.
        if (tx != *rx)
            if (auto s = checkFrequency(tx, QStringLiteral("частота передачи"))) return s;
        p.values.rxKHz = static_cast<double>(*rx) / 1000.0;
        p.values.txKHz = static_cast<double>(tx) / 1000.0;
        return std::nullopt;
    }

    // Works in two steps: the tone mode settles which kind of squelch and which column apply to
    // each direction, then side() turns that column's text into a table byte.
    std::optional<Skip> squelch(Parsed& p) const {
        QString mode = f_("Tone");
        const QString polarity =
            f_("DtcsPolarity").isEmpty() ? QStringLiteral("NN") : f_("DtcsPolarity").toUpper();
        // The pattern guarantees the two letters that polarity[0] and polarity[1] read below. It
        // is applied to each record that gets this far, with or without DCS.
        static const QRegularExpression twoLetters(QStringLiteral("^[NR]{2}$"));
        if (!twoLetters.match(polarity).hasMatch())
            return Skip{QStringLiteral("DtcsPolarity \"%1\" не из двух букв N/R").arg(f_("DtcsPolarity"))};
        if (mode == QLatin1String("TSQL-R") || mode == QLatin1String("DTCS-R")) {
            // The first four letters are the plain mode: "DTCS-R" becomes "DTCS".
            const QString plain = mode.left(4);
            p.changes
                << QStringLiteral("обратное подавление %1 станция не знает — взято %2").arg(mode, plain);
            mode = plain;
        }
        // Which side takes what: t = transmit, r = receive; "T"/"D" tone/code.
        QString txKind, rxKind, txField, rxField;
        if (mode.isEmpty()) {
        } else if (mode == QLatin1String("Tone")) {
            txKind = QStringLiteral("T"), txField = QStringLiteral("rToneFreq");
        } else if (mode == QLatin1String("TSQL")) {
            txKind = rxKind = QStringLiteral("T"), txField = rxField = QStringLiteral("cToneFreq");
        } else if (mode == QLatin1String("DTCS")) {
            txKind = rxKind = QStringLiteral("D"), txField = rxField = QStringLiteral("DtcsCode");
        } else if (mode == QLatin1String("Cross")) {
            const QString cross = f_("CrossMode");
            const int arrow = cross.indexOf(QLatin1String("->"));
            if (arrow < 0) return Skip{QStringLiteral("CrossMode \"%1\" не понят").arg(cross)};
            const QString from = cross.left(arrow), to = cross.mid(arrow + 2);
            // An empty side is allowed and means no squelch in that direction; "?" marks a name
            // that is not understood and leads to the refusal below.
            const auto kindOf = [](const QString& side) {
                return side == QLatin1String("Tone")   ? QStringLiteral("T")
                       : side == QLatin1String("DTCS") ? QStringLiteral("D")
                       : side.isEmpty()                ? QString()
                                                       : QStringLiteral("?");
            };
            txKind = kindOf(from), rxKind = kindOf(to);
            if (txKind == QLatin1String("?") || rxKind == QLatin1String("?") ||
                (txKind.isEmpty() && rxKind.isEmpty()))
                return Skip{QStringLiteral("CrossMode \"%1\" не понят").arg(cross)};
            // The channel values hold one ctcss flag for both directions, so a tone one way and a
            // code the other cannot be expressed.
            if (!txKind.isEmpty() && !rxKind.isEmpty() && txKind != rxKind)
                return Skip{
                    QStringLiteral("CrossMode %1: канал станции работает с CTCSS или с DCS в обе стороны")
                        .arg(cross)};
            // An empty kind is given a column name here too; side() returns before using it.
            txField = txKind == QLatin1String("T") ? QStringLiteral("rToneFreq") : QStringLiteral("DtcsCode");
            rxField =
                rxKind == QLatin1String("T") ? QStringLiteral("cToneFreq") : QStringLiteral("RxDtcsCode");
        } else {
            return Skip{QStringLiteral("режим тона \"%1\" станция не поддерживает").arg(mode)};
        }
        // Also true when neither direction has a squelch.
        p.values.ctcss = txKind != QLatin1String("D") && rxKind != QLatin1String("D");
        // Fills out only on success. An empty kind leaves the byte at its initial value.
        const auto side = [&](const QString& kind, const QString& field, QChar pol,
                              std::uint8_t& out) -> std::optional<Skip> {
            if (kind.isEmpty()) return std::nullopt;
            const QString text = f_(field.toLatin1().constData());
            const auto byte = kind == QLatin1String("T") ? ctcssOfHz(text) : dcsOfCode(text, pol);
            if (!byte)
                return Skip{kind == QLatin1String("T")
                                ? QStringLiteral("тон %1 Гц не из списка станции")
                                      .arg(QString(text).replace(QLatin1Char('.'), QLatin1Char(',')))
                                : QStringLiteral("код DCS %1 не из списка станции").arg(text)};
            out = *byte;
            return std::nullopt;
        };
        // The first polarity letter belongs to transmit, the second to receive. With "NR" and DTCS
        // the transmit code is taken as it stands and the receive code is replaced by its partner
        // from DcsPairTable.
        if (auto s = side(txKind, txField, polarity[0], p.values.txSquelch)) return s;
        if (auto s = side(rxKind, rxField, polarity[1], p.values.rxSquelch)) return s;
        return std::nullopt;
    }

    std::optional<Skip> mode(Parsed& p) const {
        const QString mode = f_("Mode");
        // A missing Mode counts as FM, and the comparison is case-sensitive.
        if (mode == QLatin1String("NFM"))
            p.values.narrow = true;
        else if (mode == QLatin1String("FM") || mode.isEmpty())
            p.values.narrow = false;
        else
            return Skip{QStringLiteral("режим %1 станция не поддерживает (только FM и NFM)").arg(mode)};
        return std::nullopt;
    }

    void skip(Parsed& p) const {
        const QString skip = f_("Skip");
        // Only "S" takes the channel out of scanning. Another mark, such as CHIRP's "P", is noted
        // and the channel is scanned.
        p.values.scan = skip != QLatin1String("S");
        if (!skip.isEmpty() && skip != QLatin1String("S"))
            p.changes << QStringLiteral("Skip \"%1\" станция не знает — канал сканируется").arg(skip);
    }

    // Does not refuse a record: text it cannot read leaves P_max at 4 and adds a note. A number,
    // with or without "W", picks the nearest of the four configured powers.
    void power(Parsed& p) const {
        const QString text = f_("Power");
        if (text.isEmpty() || text.compare(QLatin1String("High"), Qt::CaseInsensitive) == 0) return;
        if (text.compare(QLatin1String("Low"), Qt::CaseInsensitive) == 0) {
            p.values.powerMax = 2;
            return;
        }
        QString number = text;
        if (number.endsWith(QLatin1Char('W'), Qt::CaseInsensitive)) number.chop(1);
        bool ok = false;
        const double w = QLocale::c().toDouble(number.trimmed(), &ok);
        if (!ok) {
            p.changes << QStringLiteral("мощность \"%1\" не понята — взят P_max 4").arg(text);
            return;
        }
        int best = 0;
        // Because of <= a tie goes to the higher level. With 5, 10, 25 and 40 W, "7.5W" is 2.5
        // away from both 5 and 10 and takes level 2.
        for (int i = 1; i < 4; ++i)
            if (std::fabs(watts_[i] - w) <= std::fabs(watts_[best] - w)) best = i;
        int level = best + 1;
        // Export rounds to one decimal, so a configured 7.46 W comes back as 7.5; a distance under
        // 0.05 W counts as the same power and gets no note.
        const bool exact = std::fabs(watts_[best] - w) < 0.05;
        // The refused level is raised by one even when the watts match exactly: "5W" with the
        // default powers finds level 1 and ends as P_max 2 with a note.
        if (level == kRefusedPowerMax) {
            level = kRefusedPowerMax + 1;
            p.changes << QStringLiteral(
                             "мощность %1 Вт ближе всего к P_1, P_max 1 контроль не примет — взят P_max 2")
                             .arg(formatGeneral(w));
        } else if (!exact) {
            p.changes << QStringLiteral("мощности %1 Вт нет среди P_1..P_4 — взят P_max %2 (%3 Вт)")
                             .arg(formatGeneral(w))
                             .arg(level)
                             .arg(formatGeneral(watts_[best]));
        }
        p.values.powerMax = static_cast<std::uint8_t>(level);
    }

    const Fields& f_;
    const StationProfile& profile_;
    const std::array<double, 4>& watts_;
};

}  // namespace

// Fails as a whole only when the text cannot be parsed or has no Frequency column. Other trouble
// skips single rows or adds notes, so a result can hold an empty table.
Result<CsvImport> chirpTableFromCsv(const QByteArray& bytes, const StationProfile& profile,
                                    const QStringList& settingsLines) {
    auto parsed = parseCsv(csvFileText(bytes), kSeparator);
    if (!parsed) return Failure{parsed.error()};
    const CsvRecords& records = parsed.value();
    // Blank records at the top are passed over; the first other one has to be the header.
    std::size_t first = 0;
    while (first < records.size() && isBlankRecord(records[first])) ++first;
    // Trimmed lower-case names lead to positions, so the file's column order and letter case do
    // not matter. Of a repeated name the last position stays.
    QHash<QString, int> at;
    if (first < records.size())
        for (qsizetype i = 0; i < records[first].size(); ++i)
            at.insert(records[first][i].trimmed().toLower(), static_cast<int>(i));
    if (!at.contains(QStringLiteral("frequency")))
        return Failure{
            QStringLiteral("В файле нет строки заголовков CHIRP (Location,Name,Frequency,Duplex,...)")};

    const auto watts = powerWatts(settingsLines);
    struct Taken {
        Parsed parsed;
        int line;
    };
    std::vector<Taken> taken;
    CsvImport result;
    // Notes are collected with their line and sorted at the end, because the second pass adds
    // notes for rows that stand before some already skipped.
    std::vector<std::pair<int, QString>> ordered;
    for (std::size_t r = first + 1; r < records.size(); ++r) {
        if (isBlankRecord(records[r])) continue;
        const int line = static_cast<int>(r) + 1;
        // Only accepted rows count towards the limit. The loop goes on past it so that each
        // further row gets its note and is counted as skipped.
        if (static_cast<int>(taken.size()) == kMaxChannels) {
            ordered.emplace_back(
                line,
                rowNote(line, QStringLiteral("больше %1 каналов — строка пропущена").arg(kMaxChannels)));
            ++result.skipped;
            continue;
        }
        const Fields fields{&records[r], &at};
        auto outcome = RowReader(fields, profile, watts).read();
        if (auto* s = std::get_if<Skip>(&outcome)) {
            ordered.emplace_back(line, rowNote(line, s->why + QStringLiteral(" — строка пропущена")));
            ++result.skipped;
            continue;
        }
        taken.push_back({std::get<Parsed>(std::move(outcome)), line});
    }

    // Channel numbers: the Location where it is 1..99 and the first of its
    // number, else the lowest number no row claims.
    std::set<int> claimed;
    std::vector<bool> keeps(taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const int loc = taken[i].parsed.location;
        // The insert comes last in the condition, so only numbers in range are claimed, and it
        // fails for a repeated one. Locations 5, 5 and 0 keep the first 5; the other two rows get
        // 1 and 2.
        keeps[i] = loc >= 1 && loc <= kMaxChannels && claimed.insert(loc).second;
    }
    // Moves only forward, since the numbers below it are already claimed. At most kMaxChannels
    // rows share as many numbers, so the search ends within the range.
    int next = 1;
    result.table.headers = standardHeaders();
    for (std::size_t i = 0; i < taken.size(); ++i) {
        Parsed& p = taken[i].parsed;
        int number = p.location;
        if (!keeps[i]) {
            while (claimed.count(next)) ++next;
            number = next;
            claimed.insert(next);
            if (p.location != kNoLocation)
                p.changes << QStringLiteral("Location %1 — номер канала %2")
                                 .arg(p.location == kBadLocation ? QStringLiteral("не число")
                                                                 : QString::number(p.location))
                                 .arg(number);
        }
        p.values.number = static_cast<std::uint8_t>(number);
        // Rows stay in the order of the file; they are not sorted by channel number.
        result.table.rows.push_back(channelRow(p.values, kDcsPolarityMinus, profile));
        for (const QString& change : p.changes)
            ordered.emplace_back(taken[i].line, rowNote(taken[i].line, change));
    }
    // The stable sort keeps several notes for one line in the order they were added.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, note] : ordered) result.notes << note;
    return result;
}
