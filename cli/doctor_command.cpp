// t17k doctor: what stands between this computer and a station.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/output.h"
#include "cli/port_choice.h"
#include "programmer/link/link_doctor.h"

#include <QJsonArray>

namespace {

// A time of 0 ms stays 0; only an unknown one becomes null.
QJsonValue msOrNull(const std::optional<int>& ms) {
    return ms ? QJsonValue(*ms) : QJsonValue(QJsonValue::Null);
}

// The keys are the same for each device. What could not be found out is null or an empty list, so
// a reader need not test whether a key exists.
QJsonObject deviceJson(const SerialDeviceFacts& d) {
    return {{QStringLiteral("path"), d.path},
            {QStringLiteral("node"), d.node},
            {QStringLiteral("exists"), d.exists},
            {QStringLiteral("driver"), textOrNull(d.driver)},
            {QStringLiteral("usbVendorId"), textOrNull(d.usbVendorId)},
            {QStringLiteral("usbProductId"), textOrNull(d.usbProductId)},
            {QStringLiteral("usbManufacturer"), textOrNull(d.usbManufacturer)},
            {QStringLiteral("usbProduct"), textOrNull(d.usbProduct)},
            {QStringLiteral("portNames"), QJsonArray::fromStringList(d.portNames)},
            {QStringLiteral("accessible"), d.accessible},
            {QStringLiteral("group"), textOrNull(d.groupName)},
            {QStringLiteral("holders"), QJsonArray::fromStringList(d.holders)},
            {QStringLiteral("latencyTimerMs"), msOrNull(d.latencyTimerMs)}};
}

// The whole value is null when no probe was asked for. Within a probe the answer byte and the
// reply time are null unless the station answered, so that leftover field values are not taken for
// a reply.
QJsonValue probeJson(const std::optional<ProbeFacts>& p) {
    if (!p) return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("device"), p->device},
        {QStringLiteral("opened"), p->opened},
        {QStringLiteral("openError"), textOrNull(p->openError)},
        {QStringLiteral("answered"), p->answered},
        {QStringLiteral("answerByte"), p->answered ? QJsonValue(p->answerByte) : QJsonValue::Null},
        {QStringLiteral("replyMs"), p->answered ? QJsonValue(p->replyMs) : QJsonValue::Null},
        {QStringLiteral("latencyBeforeMs"), msOrNull(p->latencyBeforeMs)},
        {QStringLiteral("latencyAfterMs"), msOrNull(p->latencyAfterMs)}};
}

// Puts the raw facts, the probe and the finished report into one document, so a script can use the
// fields while a person reads "report".
QJsonObject doctorJson(const DoctorFacts& facts, const std::optional<ProbeFacts>& probe,
                       const DoctorReport& report) {
    QJsonArray devices, ports;
    for (const SerialDeviceFacts& d : facts.devices) devices.append(deviceJson(d));
    for (const PortFacts& p : facts.ports)
        ports.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("COM%1").arg(p.number)},
                                 {QStringLiteral("device"), textOrNull(p.device)},
                                 {QStringLiteral("fromOptionsFile"), p.fromOptionsFile}});
    // The findings are picked out of the report by their mark: a line whose first visible
    // character is "!" counts, so "  ! no access" gives "no access". A change to that mark in the
    // report's wording would empty this list.
    QStringList findings;
    for (const QString& line : report.lines)
        if (line.trimmed().startsWith(QLatin1Char('!'))) findings << line.trimmed().mid(1).trimmed();
    // The same rule as the return value of runDoctor(); the two must be changed together.
    return {
        {QStringLiteral("status"), report.problems == 0 ? 0 : 1},
        {QStringLiteral("problems"), report.problems},
        {QStringLiteral("findings"), QJsonArray::fromStringList(findings)},
        {QStringLiteral("user"),
         QJsonObject{{QStringLiteral("name"), facts.user.name},
                     {QStringLiteral("root"), facts.user.root},
                     {QStringLiteral("sessionGroups"), QJsonArray::fromStringList(facts.user.sessionGroups)},
                     {QStringLiteral("memberOf"), QJsonArray::fromStringList(facts.user.memberOf)}}},
        {QStringLiteral("devices"), devices},
        {QStringLiteral("ports"), ports},
        {QStringLiteral("probe"), probeJson(probe)},
        {QStringLiteral("report"), QJsonArray::fromStringList(report.lines)}};
}

}  // namespace

// Settles which device --port means, gathers the facts, probes if asked, and lets describeLinks
// turn it all into a report. The number of problems in that report decides between exit status 0
// and 1; only usage errors end the command earlier with 2.
int runDoctor(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("doctor"), QStringLiteral("[--port N|DEVICE] [--json]"),
        QStringLiteral("Lists the serial devices (path, driver, USB vendor and product), the port\n"
                       "numbers COM1..COM7 that lead to them, whether this user may open each (and\n"
                       "the command that gives access), whether another process holds it, and a USB\n"
                       "adapter's latency timer. With --port it also sends the port search's probe\n"
                       "(175, then 5) to the station there and prints the reply time. Changes nothing."));
    cl.addValue({QStringLiteral("port")}, QStringLiteral("N|DEVICE"),
                QStringLiteral("Also probe the station on port number 1..7 (COM1..COM7) or on a device."));
    addJsonOption(cl);
    if (auto status = cl.parse(args, 0, 0)) return *status;

    const bool probing = cl.isSet(QStringLiteral("port"));
    // Starts as a success holding an empty text, so the code below can test it the same way
    // whether or not a port was given.
    Result<QString> port = QString();  // no device when not probing
    if (probing) {
        port = resolvePort(cl.value(QStringLiteral("port")));
        // Two kinds of failure are told apart by the start of the message. One that begins with
        // "--port" is a usage error and ends with 2; another goes on and appears in the report.
        // The wording used by resolvePort therefore affects the exit status.
        if (!port && port.error().startsWith(QLatin1String("--port"))) {
            printErr(port.error());
            return 2;
        }
    }
    // Empty both without --port and when the port leads to no device.
    const QString device = port ? *port : QString();
    // The facts are gathered before the probe, so they describe the links as the command found
    // them.
    const DoctorFacts facts = examineLinks(device);
    std::optional<ProbeFacts> probe;
    if (probing && port) {
        probe = probeStation(device);
    } else if (probing) {  // a port number that leads to no device
        // Nothing is sent in this case. The record is filled by hand with a name such as COM3 and
        // the message of resolvePort, so the report and the JSON treat it like a probe that could
        // not open its device.
        probe = ProbeFacts{};
        probe->device =
            QStringLiteral("COM%1").arg(portNumberOf(cl.value(QStringLiteral("port"))).value_or(0));
        probe->openError = port.error();
    }
    // probe is still unset here when --port was not given.
    const DoctorReport report = describeLinks(facts, probe);
    if (cl.isSet(QStringLiteral("json")))
        printJson(doctorJson(facts, probe, report));
    else
        printOut(report.lines.join(QLatin1Char('\n')));
    return report.problems == 0 ? 0 : 1;
}
