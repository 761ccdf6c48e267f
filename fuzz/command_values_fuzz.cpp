// The values the command line gives t17k, on any bytes as UTF-8 (the way the
// arguments arrive): "--port N|DEVICE", "--id-from NNNN" and the identifiers
// counted on from it, "--profile BAND" through the command line's parser to
// the station type, and "--serial TEXT" as the protocol's file name. What
// must hold: a port number 1..7 gives its mapped device, any other number is
// refused, anything else is taken as the device it names; only "0001".."9999"
// starts identifiers, and those counted stay in that range, each once; a
// "--profile" value arrives whole and names a type only when it is one of
// the three names, a type whose band code selects it again; a
// serial number of any length makes one file name within the file system's
// 255 bytes, in the folder it is meant for.

#include "cli/command_line.h"
#include "cli/port_choice.h"
#include "cli/profile_choice.h"
#include "programmer/fleet/fleet_identifiers.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/protocol/protocol_saving.h"

#include "common/ini_document.h"

#include "fuzz/fuzz_input.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The options file's text maps every port, so that no system port is listed
// and no file is read per input.
QString mappedDevice(int port) {
    return QStringLiteral("/dev/ttyFUZZ%1").arg(port);
}

const IniDocument& everyPortMapped() {
    static const IniDocument options = [] {
        IniDocument o;
        for (int n = 1; n <= 7; ++n)
            o.writeString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n), mappedDevice(n));
        return o;
    }();
    return options;
}

bool asciiDigits(const QString& text, qsizetype count = -1) {
    if (text.isEmpty() || (count >= 0 && text.size() != count)) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

void checkPort(const QString& value) {
    const Result<QString> choice = resolvePort(value, everyPortMapped());
    const QString device = choice ? *choice : QString();
    fuzz::require(device.isEmpty() != choice.error().isEmpty(), "a port gives a device or says why", value);
    // Digits and one line break after them ("4\n" from a script) count as the number.
    const QString number = value.endsWith(u'\n') ? value.chopped(1) : value;
    if (asciiDigits(number)) {
        const int n = number.size() <= 9 ? number.toInt() : 0;
        if (n >= 1 && n <= 7)
            fuzz::require(device == mappedDevice(n), "a port number gives its device", value);
        else if (number.size() <= 9)
            fuzz::require(!choice.ok(), "a number outside 1..7 is refused", value);
    } else if (!value.isEmpty() && !device.isEmpty()) {
        fuzz::require(device == value, "a device is taken as given", value);
    }
}

void checkIdentifiers(const QString& value) {
    auto identifiers = FleetIdentifiers::startingAt(value);
    const bool valid = asciiDigits(value, 4) && value != u"0000";
    fuzz::require(identifiers.ok() == valid, "only 0001..9999 starts the identifiers", value);
    if (!identifiers) {
        fuzz::require(identifiers.error().contains(value), "a refused identifier is named",
                      identifiers.error());
        return;
    }
    FleetIdentifiers& ids = identifiers.value();
    QStringList taken;
    for (int i = 0; i < 3; ++i) {
        const auto next = ids.take();
        if (!next) break;
        fuzz::require(asciiDigits(*next, 4) && *next >= value && *next != u"0000", "an identifier counts on",
                      *next);
        fuzz::require(!taken.contains(*next), "an identifier is given once", *next);
        taken << *next;
    }
    if (!taken.isEmpty()) {
        ids.giveBack(taken.front());
        const auto again = ids.take();
        fuzz::require(again.ok() && *again == taken.front(), "a number given back is the next one taken");
    }
}

void checkProfile(const QString& value) {
    QStringList forms{QStringLiteral("--profile=") + value};
    // A separate value that looks like an option or asks for help is the parser's to refuse.
    if (!value.startsWith(u'-')) forms << QStringLiteral("--profile") << value;
    for (int at = 0; at < forms.size(); at += at == 0 ? 1 : 2) {
        // One parser for every input, as its parse starts afresh.
        static CommandLine& cl = *[] {
            auto* line = new CommandLine(QStringLiteral("import"),
                                         QStringLiteral("FILE.csv [--profile BAND]"), QString());
            line->addArgument(QStringLiteral("FILE.csv"), QString());
            line->addValue({QStringLiteral("profile")}, QStringLiteral("BAND"), QString());
            return line;
        }();
        const QStringList args = forms.mid(at, at == 0 ? 1 : 2) << QStringLiteral("plan.csv");
        fuzz::require(!cl.parse(args, 1, 1).has_value(), "a --profile value is taken", value);
        fuzz::require(cl.value(QStringLiteral("profile")) == value, "a --profile value arrives whole", value);
    }
    const StationProfile* found = profileNamed(value);
    const bool named = value == u"30-60" || value == u"144-174" || value == u"400-486";
    fuzz::require((found != nullptr) == named, "only the three names name a station type", value);
    if (!found) return;
    ProgrammerState state;
    fuzz::require(
        SelectProfileByBandCode(state, found->bandCode) == found && state.profile.bandCode == found->bandCode,
        "a named type's band code selects it", value);
}

void checkSerial(const QString& serial) {
    for (const int n : {1, 2, 9999}) {
        const QString name = protocolCandidateName(serial, n);
        const QByteArray bytes = QFile::encodeName(name);
        fuzz::require(bytes.size() <= 255, "a protocol's file name fits in 255 bytes", name);
        fuzz::require(QFile::decodeName(bytes) == name,
                      "a protocol's file name is what the file system stores", name);
        fuzz::require(!name.contains(u'/') && !name.contains(QChar(0)),
                      "a protocol's file name stays in its folder", name);
        fuzz::require(name.endsWith(QStringLiteral(".docx")) && name.startsWith(QStringLiteral("Протокол")),
                      "a protocol's file name is a protocol's", name);
        fuzz::require(n == 1 || name != protocolCandidateName(serial, 1), "the candidates differ", name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString value = QString::fromUtf8(fuzz::bytes(data, size));
    checkPort(value);
    checkIdentifiers(value);
    checkProfile(value);
    checkSerial(value);
    return 0;
}
