// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/rigctlSession.h"

#include "radio/channels.h"
#include "radio/synthesizer.h"
#include "station/radioControl.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

enum class Id {
    SetFreq,
    GetFreq,
    SetPtt,
    GetPtt,
    GetDcd,
    SetVfo,
    GetVfo,
    SetMem,
    GetMem,
    SetMode,
    GetMode,
    SetSplitVfo,
    GetSplitVfo,
    SetPowerstat,
    GetPowerstat,
    CheckVfo,
    DumpState,
    DumpCaps,
    GetInfo,
    GetRigInfo,
    GetModes,
    GetLockMode,
    GetVfoInfo,
    Quit,
};

} // namespace

struct RigctlSession::Command {
    char shortName; // 0: long form only
    const char* longName;
    Id id;
    int arguments;
    bool set; // answers with an RPRT line in the plain form too
};

// A command's answer: its values with their labels, or an error; the
// multi-line answers as blocks of text.
struct RigctlSession::Answer {
    int error = Ok;
    QList<std::pair<QByteArray, QByteArray>> values;
    QByteArray plainBlock;
    QByteArray extendedBlock;
    bool reportAlways = false; // an RPRT line after the values, as rigctld gives one
};

namespace {

using Command = RigctlSession::Command;
using Answer = RigctlSession::Answer;

const Command commands[] = {
    {'F', "set_freq", Id::SetFreq, 1, true},
    {'f', "get_freq", Id::GetFreq, 0, false},
    {'T', "set_ptt", Id::SetPtt, 1, true},
    {'t', "get_ptt", Id::GetPtt, 0, false},
    {0, "get_dcd", Id::GetDcd, 0, false},
    {'V', "set_vfo", Id::SetVfo, 1, true},
    {'v', "get_vfo", Id::GetVfo, 0, false},
    {'E', "set_mem", Id::SetMem, 1, true},
    {'e', "get_mem", Id::GetMem, 0, false},
    {'M', "set_mode", Id::SetMode, 2, true},
    {'m', "get_mode", Id::GetMode, 0, false},
    {'S', "set_split_vfo", Id::SetSplitVfo, 2, true},
    {'s', "get_split_vfo", Id::GetSplitVfo, 0, false},
    {0, "set_powerstat", Id::SetPowerstat, 1, true},
    {0, "get_powerstat", Id::GetPowerstat, 0, false},
    {0, "chk_vfo", Id::CheckVfo, 0, false},
    {0, "dump_state", Id::DumpState, 0, false},
    {0, "dump_caps", Id::DumpCaps, 0, false},
    {'_', "get_info", Id::GetInfo, 0, false},
    {0, "get_rig_info", Id::GetRigInfo, 0, false},
    {0, "get_modes", Id::GetModes, 0, false},
    {0, "get_lock_mode", Id::GetLockMode, 0, false},
    {0, "get_vfo_info", Id::GetVfoInfo, 1, false},
    {'q', "quit", Id::Quit, 0, false},
    {'Q', "quit", Id::Quit, 0, false},
};

const Command* findShort(char name) {
    for (const Command& command : commands) {
        if (command.shortName != 0 && command.shortName == name) {
            return &command;
        }
    }
    return nullptr;
}

const Command* findLong(QByteArrayView name) {
    for (const Command& command : commands) {
        if (name == QByteArrayView(command.longName)) {
            return &command;
        }
    }
    return nullptr;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The characters rigctld takes for an answer-form prefix: ASCII punctuation
// but for the backslash, the underscore (a command), "#" (a comment) and
// the parentheses.
bool isPrefix(char c) {
    const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') ||
                             (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
    return punctuation && c != '\\' && c != '_' && c != '#' && c != '(' && c != ')';
}

bool isAscii(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QByteArray report(int error) {
    return QByteArrayLiteral("RPRT ") + QByteArray::number(-error) + '\n';
}

Answer failed(int error) {
    Answer answer;
    answer.error = error;
    return answer;
}

Answer one(const char* label, const QByteArray& value) {
    Answer answer;
    answer.values.append({QByteArray(label), value});
    return answer;
}

Answer block(const QByteArray& text) {
    Answer answer;
    answer.plainBlock = text;
    answer.extendedBlock = text;
    return answer;
}

std::optional<int> wholeNumber(const QByteArray& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

QByteArray hz(int64_t khz) {
    return QByteArray::number(khz * 1000);
}

// What "V" and the VFO arguments name: the one VFO (Hamlib's clients also
// ask for VFOB, and name them Main and Sub when a radio has those), the
// memory channels, or whatever the client uses now.
enum class VfoName { Vfo, Memory, Current, Unknown };

VfoName vfoName(const QByteArray& name) {
    if (name == "VFOA" || name == "VFOB" || name == "VFO" || name == "Main" || name == "Sub") {
        return VfoName::Vfo;
    }
    if (name == "MEM") {
        return VfoName::Memory;
    }
    return name == "currVFO" ? VfoName::Current : VfoName::Unknown;
}

// The frequencies "F" takes, in kHz: the VFO band limits on the 5 kHz
// raster, within the synthesizer's band.
struct Band {
    int32_t lowKhz;
    int32_t highKhz;
};

Band acceptedBand(const RadioControl& radio) {
    const int32_t step = synthesizer::stepKhz;
    const int32_t low = std::max(radio.bandLowKhz(), synthesizer::bandLowKhz);
    const int32_t high = std::min(radio.bandHighKhz(), synthesizer::bandHighKhz);
    return {(low + step - 1) / step * step, high / step * step};
}

// A frequency in Hz as Hamlib sends it ("27205000.000000"), in kHz, when it
// lies within half a hertz of a 5 kHz step: anything else would be rounded
// to a frequency the client did not ask for.
std::optional<int32_t> rasterKhz(const QByteArray& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 1e10) {
        return std::nullopt;
    }
    const double stepHz = synthesizer::stepKhz * 1000.0;
    const double steps = std::round(value / stepHz);
    if (std::fabs(value - steps * stepHz) > 0.5) {
        return std::nullopt;
    }
    return static_cast<int32_t>(steps) * synthesizer::stepKhz;
}

QByteArray rangeLine(const Band& band) {
    return hz(band.lowKhz) + ".000000 " + hz(band.highKhz) + ".000000 0x1 -1 -1 0x10000001 0x1\n";
}

// What a client needs to know of the radio before it talks to it: the
// protocol version, the band "F" takes now for receiving and transmitting
// (AM, the VFO and the memory channels), the 5 kHz step, the one 10 kHz
// filter, no shifts, levels or functions, and push-to-talk by command. A
// client that cannot address a VFO directly (targetable_vfo 0) selects it
// with "V" around its questions, which changes nothing here.
QByteArray capabilities(const Band& band) {
    return QByteArrayLiteral("1\n"
                             "2\n"
                             "0\n") +
           rangeLine(band) + "0 0 0 0 0 0 0\n" + rangeLine(band) +
           QByteArrayLiteral("0 0 0 0 0 0 0\n"
                             "0x1 5000\n"
                             "0 0\n"
                             "0x1 10000\n"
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
}

const QByteArray bandwidths =
    QByteArrayLiteral("Bandwidths:\n\tAM\tNormal: 10.0000 kHz,\tNarrow: 0.0 Hz,\tWide: 0.0 Hz\n");

// The human-readable capabilities, in the layout of Hamlib 4.5's dump_caps.
QByteArray capabilityText(const Band& band) {
    const QByteArray range = "\t" + hz(band.lowKhz) + " Hz - " + hz(band.highKhz) +
                             " Hz\n"
                             "\t\tVFO list: VFOA MEM \n"
                             "\t\tMode list: AM \n"
                             "\t\tAntenna list: ANT1 \n";
    QByteArray text = QByteArrayLiteral("Caps dump for model: 2\n"
                                        "Model name:\tZELVAR\n"
                                        "Mfg name:\tHome-built\n"
                                        "Backend version:\t" ZELVAR_VERSION "\n"
                                        "Backend copyright:\tZELVAR\n"
                                        "Backend status:\tStable\n"
                                        "Rig type:\tTransceiver \n"
                                        "PTT type:\tRig capable\n"
                                        "DCD type:\tRig capable\n"
                                        "Port type:\tParallel\n"
                                        "Write delay: 0mS, timeout 0mS, 0 retry\n"
                                        "Post Write delay: 0mS\n"
                                        "Has targetable VFO: N\n"
                                        "Has async data support: N\n"
                                        "Announce: 0x0\n"
                                        "Max RIT: -0.0kHz/+0.0kHz\n"
                                        "Max XIT: -0.0kHz/+0.0kHz\n"
                                        "Max IF-SHIFT: -0.0kHz/+0.0kHz\n"
                                        "Preamp: None\n"
                                        "Attenuator: None\n"
                                        "Get functions: \n"
                                        "Set functions: \n"
                                        "Get level: \n"
                                        "Set level: \n"
                                        "Get parameters: \n"
                                        "Set parameters: \n"
                                        "Mode list: AM \n"
                                        "VFO list: VFOA MEM \n"
                                        "VFO Ops: \n"
                                        "Scan Ops: \n"
                                        "Number of banks:\t0\n"
                                        "Memory name desc size:\t7\n"
                                        "Memories:\n"
                                        "\t1..8:   \tMEM\n"
                                        "\t  Mem caps: FREQ TXFREQ NAME \n"
                                        "TX ranges #1 for ZELVAR:\n");
    text += range + "\t\tLow power: -0.001 W, High power: -0.001 W\n";
    text += "RX ranges #1 for ZELVAR:\n" + range;
    text += QByteArrayLiteral("Tuning steps:\n"
                              "\t5.0000 kHz:   \tAM \n"
                              "Filters:\n"
                              "\t10.0000 kHz:   \tAM \n") +
            bandwidths;
    const char* const abilities[][2] = {
        {"Can set Frequency", "Y"},  {"Can get Frequency", "Y"}, {"Can set Mode", "Y"},
        {"Can get Mode", "Y"},       {"Can set VFO", "Y"},       {"Can get VFO", "Y"},
        {"Can set PTT", "Y"},        {"Can get PTT", "Y"},       {"Can get DCD", "Y"},
        {"Can set Split VFO", "Y"},  {"Can get Split VFO", "Y"}, {"Can set Power Stat", "Y"},
        {"Can get Power Stat", "Y"}, {"Can set Mem", "Y"},       {"Can get Mem", "Y"},
        {"Can ctl Mem/VFO", "N"},    {"Can Scan", "N"},          {"Can get Info", "Y"},
    };
    for (const auto& [label, value] : abilities) {
        text += QByteArray(label) + ":\t" + value + '\n';
    }
    return text + "\nOverall backend warnings: 0   \n";
}

// Hamlib's checksum of the rig information: CRC-32 as zlib computes it.
uint32_t crc32(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace

bool RigctlSession::handleLine(QByteArrayView line, QByteArray& reply) {
    try {
        return runLine(line, reply);
    } catch (...) {
        separator_ = 0;
        pending_ = nullptr;
        pendingArguments_.clear();
        throw;
    }
}

bool RigctlSession::runLine(QByteArrayView line, QByteArray& reply) {
    qsizetype at = 0;
    const qsizetype size = line.size();
    const auto word = [&] {
        const qsizetype begin = at;
        while (at < size && !isBlank(line[at])) {
            ++at;
        }
        return line.sliced(begin, at - begin).toByteArray();
    };
    for (;;) {
        while (at < size && isBlank(line[at])) {
            ++at;
        }
        if (at == size) {
            return false;
        }
        if (pending_ != nullptr) {
            pendingArguments_.append(word());
            if (pendingArguments_.size() == pending_->arguments) {
                const Command& command = *std::exchange(pending_, nullptr);
                reply += run(command, std::exchange(pendingArguments_, {}), pendingSeparator_);
            }
            continue;
        }
        const char c = line[at];
        if (c == '#') {
            return false;
        }
        ++at;
        if (isPrefix(c)) {
            // "+;f" and ";+f" alike ask for the ";" form.
            if (c != '+') {
                separator_ = c;
            } else if (separator_ == 0) {
                separator_ = '\n';
            }
            continue;
        }
        const Command* command = c == '\\' ? findLong(word()) : findShort(c);
        const char separator = std::exchange(separator_, 0);
        if (command == nullptr) {
            reply += report(NotAvailable);
            return false;
        }
        if (command->id == Id::Quit) {
            reply += report(Ok);
            leave();
            return true;
        }
        if (command->arguments > 0) {
            pending_ = command;
            pendingSeparator_ = separator;
            continue;
        }
        reply += run(*command, {}, separator);
    }
}

QByteArray RigctlSession::run(const Command& command, const QList<QByteArray>& arguments,
                              char separator) {
    if (command.id == Id::CheckVfo) {
        return separator == 0 ? QByteArrayLiteral("0\n") : QByteArrayLiteral("ChkVFO: 0\n");
    }
    const Answer result = answer(command, arguments);
    if (separator == 0) {
        if (result.error != Ok) {
            return report(result.error);
        }
        QByteArray text;
        for (const auto& [label, value] : result.values) {
            text += value + '\n';
        }
        text += result.plainBlock;
        if (command.set || result.reportAlways) {
            text += report(Ok);
        }
        return text;
    }
    QByteArray text = QByteArray(command.longName) + ':';
    for (const QByteArray& argument : arguments) {
        text += ' ' + argument;
    }
    text += separator;
    if (result.error == Ok) {
        for (const auto& [label, value] : result.values) {
            text += label + ": " + value + separator;
        }
        text += result.extendedBlock;
    }
    return text + report(result.error);
}

bool RigctlSession::choosesVfo() const {
    return choice_ == Choice::Radio ? radio_.vfoMode() : choice_ == Choice::Vfo;
}

// The frequency of the VFO or of the current channel: what the radio is
// on when it is the one in use (the transmit frequency while transmitting),
// else what the radio holds for it.
int64_t RigctlSession::frequencyKhzOf(bool vfo) const {
    if (vfo == radio_.vfoMode()) {
        return radio_.transmitting() ? radio_.transmitKhz() : radio_.receiveKhz();
    }
    return vfo ? radio_.vfoKhz() : radio_.channelReceiveKhz(radio_.currentChannel());
}

RigctlSession::Answer RigctlSession::answer(const Command& command,
                                            const QList<QByteArray>& arguments) {
    if (!std::all_of(arguments.begin(), arguments.end(), isAscii)) {
        return failed(InvalidArgument);
    }
    // Once the radio is in the mode chosen (the operator clicked it, say),
    // the client follows the radio again.
    if (choice_ == (radio_.vfoMode() ? Choice::Vfo : Choice::Memory)) {
        choice_ = Choice::Radio;
    }
    const auto done = [](int error) { return failed(error); };
    switch (command.id) {
    case Id::SetFreq:
        return done(setFrequency(arguments.at(0)));
    case Id::GetFreq:
        return one("Frequency", hz(frequencyKhzOf(choosesVfo())));
    case Id::SetPtt:
        return done(setPushToTalk(arguments.at(0)));
    case Id::GetPtt:
        return one("PTT", radio_.transmitting() ? "1" : "0");
    case Id::GetDcd:
        return one("DCD", radio_.busy() ? "1" : "0");
    case Id::SetVfo:
        return done(setVfo(arguments.at(0)));
    case Id::GetVfo:
        return one("VFO", choosesVfo() ? "VFOA" : "MEM");
    case Id::SetMem:
        return done(setChannel(arguments.at(0)));
    case Id::GetMem:
        return one("Memory#", QByteArray::number(radio_.currentChannel()));
    case Id::SetMode: {
        // AM through the one filter is all the radio has; a passband of -1
        // means "as it is", 0 the normal one.
        bool ok = false;
        const qlonglong passband = arguments.at(1).toLongLong(&ok);
        return done(arguments.at(0).toUpper() == "AM" && ok && passband >= -1 ? Ok
                                                                              : InvalidArgument);
    }
    case Id::GetMode: {
        Answer mode = one("Mode", "AM");
        mode.values.append({QByteArrayLiteral("Passband"), QByteArrayLiteral("10000")});
        return mode;
    }
    case Id::SetSplitVfo: {
        const std::optional<int> split = wholeNumber(arguments.at(0));
        if (!split || (*split != 0 && *split != 1) ||
            vfoName(arguments.at(1)) == VfoName::Unknown) {
            return done(InvalidArgument);
        }
        return done(*split == 0 ? Ok : NotAvailable); // one VFO: no split
    }
    case Id::GetSplitVfo: {
        Answer split = one("Split", "0");
        split.values.append({QByteArrayLiteral("TX VFO"), choosesVfo() ? "VFOA" : "MEM"});
        return split;
    }
    case Id::SetPowerstat: {
        // The program cannot switch the radio off or to standby.
        const std::optional<int> state = wholeNumber(arguments.at(0));
        return done(!state ? InvalidArgument : *state == 1 ? Ok : NotAvailable);
    }
    case Id::GetPowerstat:
        return one("Power Status", "1");
    case Id::DumpState:
        return block(capabilities(acceptedBand(radio_)));
    case Id::DumpCaps: {
        Answer caps = block(capabilityText(acceptedBand(radio_)));
        caps.reportAlways = true;
        return caps;
    }
    case Id::GetInfo:
        return one("Info", "ZELVAR 27 MHz CB transceiver");
    case Id::GetRigInfo: {
        const auto vfoLine = [this](const char* name, bool vfo) {
            const QByteArray inUse = vfo == radio_.vfoMode() ? "1" : "0";
            return "VFO=" + QByteArray(name) + " Freq=" + hz(frequencyKhzOf(vfo)) +
                   " Mode=AM Width=10000 RX=" + inUse + " TX=" + inUse + '\n';
        };
        QByteArray text = vfoLine("VFOA", true) + vfoLine("MEM", false) +
                          "Split=0 SatMode=0\nRig=ZELVAR\nApp=Hamlib\nVersion=20210506 1.0.0\n";
        text += "CRC=0x" + QByteArray::number(crc32(text), 16).rightJustified(8, '0') + "\n\n";
        return block(text);
    }
    case Id::GetModes: {
        Answer modes;
        modes.plainBlock = "AM\n" + bandwidths;
        modes.extendedBlock = "Modes: AM\n" + bandwidths;
        return modes;
    }
    case Id::GetLockMode: {
        Answer lock = one("Locked", "0");
        lock.reportAlways = true;
        return lock;
    }
    case Id::GetVfoInfo: {
        const VfoName name = vfoName(arguments.at(0));
        if (name == VfoName::Unknown) {
            return done(InvalidArgument);
        }
        const bool vfo = name == VfoName::Current ? choosesVfo() : name == VfoName::Vfo;
        Answer info = one("Freq", hz(frequencyKhzOf(vfo)));
        info.values.append({QByteArrayLiteral("Mode"), QByteArrayLiteral("AM")});
        info.values.append({QByteArrayLiteral("Width"), QByteArrayLiteral("10000")});
        info.values.append({QByteArrayLiteral("Split"), QByteArrayLiteral("0")});
        info.values.append({QByteArrayLiteral("SatMode"), QByteArrayLiteral("0")});
        return info;
    }
    case Id::CheckVfo:
    case Id::Quit:
        break;
    }
    return done(NotAvailable);
}

// While transmitting, a command that would retune is refused: its load
// would drop the transmit line while the radio still shows TX-. One that
// changes nothing is no retune.
int RigctlSession::setFrequency(const QByteArray& text) {
    const std::optional<int32_t> khz = rasterKhz(text);
    const Band band = acceptedBand(radio_);
    if (!khz || *khz < band.lowKhz || *khz > band.highKhz) {
        return InvalidArgument;
    }
    if (radio_.transmitting()) {
        return radio_.vfoMode() && *khz == radio_.receiveKhz() ? Ok : Rejected;
    }
    // Only the VFO tunes to a frequency: from memory mode it is selected first.
    if (!radio_.vfoMode()) {
        radio_.selectVfo();
    }
    radio_.tuneVfo(*khz);
    choice_ = Choice::Radio;
    return Ok;
}

// 1 keys from the microphone, 2 and 3 for data: the radio has one key. It
// keys what the client chose, switching the radio to it first.
int RigctlSession::setPushToTalk(const QByteArray& text) {
    const std::optional<int> value = wholeNumber(text);
    if (!value || *value < 0 || *value > 3) {
        return InvalidArgument;
    }
    if (*value == 0) {
        if (radio_.transmitting()) {
            radio_.releaseTransmitter();
        }
        return Ok;
    }
    if (choice_ != Choice::Radio) {
        if (radio_.transmitting()) {
            return Rejected;
        }
        switchToChoice();
    }
    radio_.keyTransmitter();
    return Ok;
}

// A choice of the mode the radio is not in is refused while transmitting,
// as the operator cannot switch then either.
int RigctlSession::setVfo(const QByteArray& name) {
    const VfoName chosen = vfoName(name);
    if (chosen == VfoName::Unknown) {
        return InvalidArgument;
    }
    const bool vfo = chosen == VfoName::Vfo;
    if (chosen == VfoName::Current || vfo == radio_.vfoMode()) {
        choice_ = Choice::Radio;
        return Ok;
    }
    if (radio_.transmitting()) {
        return Rejected;
    }
    choice_ = vfo ? Choice::Vfo : Choice::Memory;
    return Ok;
}

int RigctlSession::setChannel(const QByteArray& text) {
    const std::optional<int> channel = wholeNumber(text);
    if (!channel || *channel < 1 || *channel > channelCount) {
        return InvalidArgument;
    }
    if (radio_.transmitting()) {
        return !radio_.vfoMode() && *channel == radio_.currentChannel() ? Ok : Rejected;
    }
    radio_.selectChannel(*channel);
    choice_ = Choice::Radio;
    return Ok;
}

void RigctlSession::leave() {
    if (choice_ == (radio_.vfoMode() ? Choice::Vfo : Choice::Memory)) {
        choice_ = Choice::Radio;
    }
    if (choice_ != Choice::Radio && !radio_.transmitting()) {
        switchToChoice();
    }
}

void RigctlSession::switchToChoice() {
    if (choice_ == Choice::Vfo) {
        radio_.selectVfo();
    } else {
        radio_.selectChannel(radio_.currentChannel());
    }
    choice_ = Choice::Radio;
}
