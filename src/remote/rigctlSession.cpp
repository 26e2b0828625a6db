#include "remote/rigctlSession.h"

#include "radio/channels.h"
#include "radio/synthesizer.h"
#include "remote/radioControl.h"

#include <QList>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// What a client needs to know of the radio before it talks to it: the
// protocol version, the band for receiving and transmitting (AM, the VFO
// and the memory channels), the 5 kHz step, no filters, shifts, levels or
// functions, and push-to-talk by command.
const QByteArray capabilities = QByteArrayLiteral("1\n"
                                                  "2\n"
                                                  "0\n"
                                                  "26000000.000000 28000000.000000 0x1 -1 -1 "
                                                  "0x10000001 0x1\n"
                                                  "0 0 0 0 0 0 0\n"
                                                  "26000000.000000 28000000.000000 0x1 -1 -1 "
                                                  "0x10000001 0x1\n"
                                                  "0 0 0 0 0 0 0\n"
                                                  "0x1 5000\n"
                                                  "0 0\n"
                                                  "0 0\n"
                                                  "0\n"
                                                  "0\n"
                                                  "0\n"
                                                  "0\n"
                                                  "\n"
                                                  "\n"
                                                  "0x0\n"
                                                  "0x0\n"
                                                  "0x0\n"
                                                  "0x0\n"
                                                  "0x0\n"
                                                  "0x0\n"
                                                  "vfo_ops=0x0\n"
                                                  "ptt_type=0x1\n"
                                                  "targetable_vfo=0x0\n"
                                                  "has_set_vfo=1\n"
                                                  "has_get_vfo=1\n"
                                                  "has_set_freq=1\n"
                                                  "has_get_freq=1\n"
                                                  "done\n");

enum class Kind { Set, Get, CheckVfo, DumpState, Quit };

struct Command {
    char shortName; // 0: long form only
    const char* longName;
    Kind kind;
    int arguments; // -1: any number
};

const Command commands[] = {
    {'F', "set_freq", Kind::Set, 1},       {'f', "get_freq", Kind::Get, 0},
    {'T', "set_ptt", Kind::Set, 1},        {'t', "get_ptt", Kind::Get, 0},
    {0, "get_dcd", Kind::Get, 0},          {'V', "set_vfo", Kind::Set, 1},
    {'v', "get_vfo", Kind::Get, 0},        {'E', "set_mem", Kind::Set, 1},
    {'e', "get_mem", Kind::Get, 0},        {'M', "set_mode", Kind::Set, -1},
    {'m', "get_mode", Kind::Get, 0},       {'s', "get_split_vfo", Kind::Get, 0},
    {0, "get_powerstat", Kind::Get, 0},    {0, "chk_vfo", Kind::CheckVfo, 0},
    {0, "dump_state", Kind::DumpState, 0}, {'q', "quit", Kind::Quit, -1},
    {'Q', "quit", Kind::Quit, -1},
};

const Command* findCommand(QByteArrayView name, bool longForm) {
    for (const Command& command : commands) {
        if (longForm ? name == QByteArrayView(command.longName)
                     : (command.shortName != 0 && name.size() == 1 &&
                        name.front() == command.shortName)) {
            return &command;
        }
    }
    return nullptr;
}

// A get command's answer: its values with their labels, or an error.
struct Values {
    int error = RigctlSession::Ok;
    QList<std::pair<QByteArray, QByteArray>> items;
};

Values failed(int error) {
    Values values;
    values.error = error;
    return values;
}

Values one(const char* label, const QByteArray& value) {
    Values values;
    values.items.append({QByteArray(label), value});
    return values;
}

std::optional<int> wholeNumber(const QByteArray& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

QByteArray vfoName(const RadioControl& radio) {
    return radio.vfoMode() ? QByteArrayLiteral("VFOA") : QByteArrayLiteral("MEM");
}

int setFrequency(RadioControl& radio, const QByteArray& text) {
    bool ok = false;
    const double hz = text.toDouble(&ok);
    if (!ok || !std::isfinite(hz) || hz < 0 || hz > 1e12) {
        return RigctlSession::InvalidArgument;
    }
    const auto khz = static_cast<int64_t>(std::floor(hz / 1000));
    if (khz < radio.bandLowKhz() || khz > radio.bandHighKhz() || !synthesizer::inBand(khz)) {
        return RigctlSession::InvalidArgument;
    }
    if (!radio.vfoMode()) {
        radio.selectVfo();
    }
    radio.tuneVfo(static_cast<int32_t>(khz));
    return RigctlSession::Ok;
}

int setPushToTalk(RadioControl& radio, const QByteArray& text) {
    const std::optional<int> value = wholeNumber(text);
    if (!value || *value < 0 || *value > 3) {
        return RigctlSession::InvalidArgument;
    }
    // 1 keys from the microphone, 2 and 3 for data: the radio has one key.
    if (*value == 0) {
        radio.releasePushToTalk();
    } else {
        radio.pressPushToTalk();
    }
    return RigctlSession::Ok;
}

// The radio has one VFO; Hamlib's clients also ask for VFOB when they open.
// They switch to the VFO and back around their first questions, so a mode
// change while transmitting is refused: its loads would drop the transmit
// line with the radio still showing TX-.
int setVfo(RadioControl& radio, const QByteArray& name) {
    const bool vfo = name == "VFOA" || name == "VFOB" || name == "VFO";
    if (!vfo && name != "MEM") {
        return name == "currVFO" ? RigctlSession::Ok : RigctlSession::InvalidArgument;
    }
    if (radio.transmitting() && vfo != radio.vfoMode()) {
        return RigctlSession::Rejected;
    }
    if (vfo) {
        radio.selectVfo();
    } else {
        radio.selectChannel(radio.currentChannel());
    }
    return RigctlSession::Ok;
}

int setChannel(RadioControl& radio, const QByteArray& text) {
    const std::optional<int> channel = wholeNumber(text);
    if (!channel || *channel < 1 || *channel > channelCount) {
        return RigctlSession::InvalidArgument;
    }
    radio.selectChannel(*channel);
    return RigctlSession::Ok;
}

int runSet(RadioControl& radio, const Command& command, const QList<QByteArray>& arguments) {
    switch (command.shortName) {
    case 'F':
        return setFrequency(radio, arguments.front());
    case 'T':
        return setPushToTalk(radio, arguments.front());
    case 'V':
        return setVfo(radio, arguments.front());
    case 'E':
        return setChannel(radio, arguments.front());
    default:
        return RigctlSession::NotAvailable; // the radio has no mode control
    }
}

Values runGet(RadioControl& radio, const Command& command) {
    const QByteArrayView name(command.longName);
    if (name == "get_freq") {
        const int64_t khz = radio.transmitting() ? radio.transmitKhz() : radio.receiveKhz();
        return one("Frequency", QByteArray::number(khz * 1000));
    }
    if (name == "get_ptt") {
        return one("PTT", radio.transmitting() ? "1" : "0");
    }
    if (name == "get_dcd") {
        return one("DCD", radio.busy() ? "1" : "0");
    }
    if (name == "get_vfo") {
        return one("VFO", vfoName(radio));
    }
    if (name == "get_mem") {
        return one("Memory#", QByteArray::number(radio.currentChannel()));
    }
    if (name == "get_split_vfo") {
        Values values = one("Split", "0");
        values.items.append({QByteArrayLiteral("TX VFO"), vfoName(radio)});
        return values;
    }
    if (name == "get_powerstat") {
        return one("Power Status", "1");
    }
    return failed(RigctlSession::NotAvailable); // get_mode
}

QByteArray report(int error) {
    return QByteArrayLiteral("RPRT ") + QByteArray::number(-error) + '\n';
}

} // namespace

RigctlSession::Reply RigctlSession::handleLine(QByteArrayView line) {
    QByteArray text = line.toByteArray().trimmed();
    if (text.isEmpty()) {
        return {};
    }
    bool extended = false;
    if (text.startsWith('+')) {
        extended = true;
        text = text.mid(1).trimmed();
    }
    const bool longForm = text.startsWith('\\');
    QByteArray name;
    QByteArray rest;
    if (longForm) {
        const qsizetype space = text.indexOf(' ');
        name = text.mid(1, space < 0 ? -1 : space - 1);
        rest = space < 0 ? QByteArray() : text.mid(space);
    } else {
        name = text.left(1);
        rest = text.mid(1);
        if (!rest.isEmpty() && rest.front() != ' ' && rest.front() != '\t') {
            return {report(NotAvailable)};
        }
    }
    const Command* command = findCommand(name, longForm);
    if (command == nullptr) {
        return {report(NotAvailable)};
    }
    rest = rest.simplified();
    const QList<QByteArray> arguments = rest.isEmpty() ? QList<QByteArray>() : rest.split(' ');
    const QByteArray heading = QByteArray(command->longName) + ':';

    switch (command->kind) {
    case Kind::Quit:
        return {report(Ok), true};
    case Kind::CheckVfo:
        return {extended ? QByteArrayLiteral("ChkVFO: 0\n") : QByteArrayLiteral("0\n")};
    case Kind::DumpState:
        return {extended ? heading + '\n' + capabilities + report(Ok) : capabilities};
    case Kind::Set: {
        const int error = command->arguments >= 0 && arguments.size() != command->arguments
                              ? InvalidArgument
                              : runSet(radio_, *command, arguments);
        if (!extended) {
            return {report(error)};
        }
        return {heading + (rest.isEmpty() ? QByteArray() : ' ' + rest) + '\n' + report(error)};
    }
    case Kind::Get:
        break;
    }
    const Values values = arguments.isEmpty() ? runGet(radio_, *command) : failed(InvalidArgument);
    QByteArray reply = extended ? heading + '\n' : QByteArray();
    for (const auto& [label, value] : values.items) {
        reply += extended ? label + ": " + value + '\n' : value + '\n';
    }
    if (extended || values.error != Ok) {
        reply += report(values.error);
    }
    return {reply};
}
