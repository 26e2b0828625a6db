// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/rigctlCommands.h"

#include "radio/channels.h"
#include "radio/synthesizer.h"
#include "remote/rigctlCapabilities.h"
#include "station/radioControl.h"

#include <algorithm>
#include <cmath>
#include <optional>

using Answer = RigctlAnswer;
using Arguments = QList<QByteArray>;

// Every command the radio has, named as rigctld names it. rigctld gives
// some long commands a one-byte short form, most of them above ASCII, and
// clients such as gpredict send those.
const RigctlCommands::Command RigctlCommands::commands_[] = {
    {'F', "set_freq", 1, true, &RigctlCommands::setFrequency},
    {'f', "get_freq", 0, false, &RigctlCommands::getFrequency},
    {'T', "set_ptt", 1, true, &RigctlCommands::setPushToTalk},
    {'t', "get_ptt", 0, false, &RigctlCommands::getPushToTalk},
    {0x8b, "get_dcd", 0, false, &RigctlCommands::getBusy},
    {'V', "set_vfo", 1, true, &RigctlCommands::setVfo},
    {'v', "get_vfo", 0, false, &RigctlCommands::getVfo},
    {'E', "set_mem", 1, true, &RigctlCommands::setChannel},
    {'e', "get_mem", 0, false, &RigctlCommands::getChannel},
    {'M', "set_mode", 2, true, &RigctlCommands::setMode},
    {'m', "get_mode", 0, false, &RigctlCommands::getMode},
    {'S', "set_split_vfo", 2, true, &RigctlCommands::setSplit},
    {'s', "get_split_vfo", 0, false, &RigctlCommands::getSplit},
    {0x87, "set_powerstat", 1, true, &RigctlCommands::setPower},
    {0x88, "get_powerstat", 0, false, &RigctlCommands::getPower},
    {0xf0, "chk_vfo", 0, false, &RigctlCommands::checkVfo},
    {0x8f, "dump_state", 0, false, &RigctlCommands::dumpState},
    {'1', "dump_caps", 0, false, &RigctlCommands::dumpCapabilities},
    {'_', "get_info", 0, false, &RigctlCommands::getInfo},
    {0xf5, "get_rig_info", 0, false, &RigctlCommands::getRigInfo},
    {0xf6, "get_modes", 0, false, &RigctlCommands::getModes},
    {0xa3, "get_lock_mode", 0, false, &RigctlCommands::getLockMode},
    {0xf3, "get_vfo_info", 1, false, &RigctlCommands::getVfoInfo},
    {'q', "quit", 0, false, &RigctlCommands::quit},
    {'Q', "quit", 0, false, &RigctlCommands::quit},
};

const RigctlCommands::Command* RigctlCommands::findShort(unsigned char name) {
    for (const Command& command : commands_) {
        if (command.shortName != 0 && command.shortName == name) {
            return &command;
        }
    }
    return nullptr;
}

const RigctlCommands::Command* RigctlCommands::findLong(QByteArrayView name) {
    for (const Command& command : commands_) {
        if (name == QByteArrayView(command.longName)) {
            return &command;
        }
    }
    return nullptr;
}

namespace {

bool isAscii(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Answer reported(int error) {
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

// The frequencies "F" takes: the VFO band limits on the 5 kHz raster,
// within the synthesizer's band.
capabilities::Band acceptedBand(const RadioControl& radio) {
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

RigctlAnswer RigctlCommands::run(const Command& command, const Arguments& arguments) {
    if (!std::all_of(arguments.begin(), arguments.end(), isAscii)) {
        return reported(Answer::InvalidArgument);
    }
    // Once the radio is in the mode chosen (the operator clicked it, say),
    // the client follows the radio again.
    if (choice_ == (radio_.vfoMode() ? Choice::Vfo : Choice::Memory)) {
        choice_ = Choice::Radio;
    }
    return (this->*command.handler)(arguments);
}

bool RigctlCommands::choosesVfo() const {
    return choice_ == Choice::Radio ? radio_.vfoMode() : choice_ == Choice::Vfo;
}

// The frequency of the VFO or of the current channel: what the radio is
// on when it is the one in use (the transmit frequency while transmitting),
// else what the radio holds for it.
int64_t RigctlCommands::frequencyKhzOf(bool vfo) const {
    if (vfo == radio_.vfoMode()) {
        return radio_.transmitting() ? radio_.transmitKhz() : radio_.receiveKhz();
    }
    return vfo ? radio_.vfoKhz() : radio_.channelReceiveKhz(radio_.currentChannel());
}

// Setting the frequency the radio is on changes nothing and is no error,
// in either mode: a client may set back what it has just read, and a
// channel may lie outside the VFO band limits. (A client that chose the
// other mode with "V" speaks of that one, not of what the radio is on.)
// While transmitting, a command that would retune is refused: its load
// would drop the transmit line while the radio still shows TX-.
RigctlAnswer RigctlCommands::setFrequency(const Arguments& arguments) {
    const std::optional<int32_t> khz = rasterKhz(arguments.at(0));
    if (khz && choice_ == Choice::Radio && *khz == frequencyKhzOf(radio_.vfoMode())) {
        return reported(Answer::Ok);
    }
    const capabilities::Band band = acceptedBand(radio_);
    if (!khz || *khz < band.lowKhz || *khz > band.highKhz) {
        return reported(Answer::InvalidArgument);
    }
    if (radio_.transmitting()) {
        return reported(radio_.vfoMode() && *khz == radio_.receiveKhz() ? Answer::Ok
                                                                        : Answer::Rejected);
    }
    // Only the VFO tunes to a frequency: from memory mode it is selected first.
    if (!radio_.vfoMode()) {
        radio_.selectVfo();
    }
    radio_.tuneVfo(*khz);
    choice_ = Choice::Radio;
    return reported(Answer::Ok);
}

RigctlAnswer RigctlCommands::getFrequency(const Arguments&) {
    return one("Frequency", Answer::hz(frequencyKhzOf(choosesVfo())));
}

// 1 keys from the microphone, 2 and 3 for data: the radio has one key. It
// keys what the client chose, switching the radio to it first.
RigctlAnswer RigctlCommands::setPushToTalk(const Arguments& arguments) {
    const std::optional<int> value = wholeNumber(arguments.at(0));
    if (!value || *value < 0 || *value > 3) {
        return reported(Answer::InvalidArgument);
    }
    if (*value == 0) {
        if (radio_.transmitting()) {
            radio_.releaseTransmitter();
        }
        return reported(Answer::Ok);
    }
    if (choice_ != Choice::Radio) {
        if (radio_.transmitting()) {
            return reported(Answer::Rejected);
        }
        switchToChoice();
    }
    radio_.keyTransmitter();
    return reported(Answer::Ok);
}

RigctlAnswer RigctlCommands::getPushToTalk(const Arguments&) {
    return one("PTT", radio_.transmitting() ? "1" : "0");
}

RigctlAnswer RigctlCommands::getBusy(const Arguments&) {
    return one("DCD", radio_.busy() ? "1" : "0");
}

// A choice of the mode the radio is not in is refused while transmitting,
// as the operator cannot switch then either.
RigctlAnswer RigctlCommands::setVfo(const Arguments& arguments) {
    const VfoName chosen = vfoName(arguments.at(0));
    if (chosen == VfoName::Unknown) {
        return reported(Answer::InvalidArgument);
    }
    const bool vfo = chosen == VfoName::Vfo;
    if (chosen == VfoName::Current || vfo == radio_.vfoMode()) {
        choice_ = Choice::Radio;
        return reported(Answer::Ok);
    }
    if (radio_.transmitting()) {
        return reported(Answer::Rejected);
    }
    choice_ = vfo ? Choice::Vfo : Choice::Memory;
    return reported(Answer::Ok);
}

RigctlAnswer RigctlCommands::getVfo(const Arguments&) {
    return one("VFO", choosesVfo() ? "VFOA" : "MEM");
}

RigctlAnswer RigctlCommands::setChannel(const Arguments& arguments) {
    const std::optional<int> channel = wholeNumber(arguments.at(0));
    if (!channel || *channel < 1 || *channel > channelCount) {
        return reported(Answer::InvalidArgument);
    }
    if (radio_.transmitting()) {
        return reported(!radio_.vfoMode() && *channel == radio_.currentChannel()
                            ? Answer::Ok
                            : Answer::Rejected);
    }
    radio_.selectChannel(*channel);
    choice_ = Choice::Radio;
    return reported(Answer::Ok);
}

RigctlAnswer RigctlCommands::getChannel(const Arguments&) {
    return one("Memory#", QByteArray::number(radio_.currentChannel()));
}

// AM through the one filter is all the radio has; a passband of -1 means
// "as it is", 0 the normal one.
RigctlAnswer RigctlCommands::setMode(const Arguments& arguments) {
    bool ok = false;
    const qlonglong passband = arguments.at(1).toLongLong(&ok);
    return reported(arguments.at(0).toUpper() == "AM" && ok && passband >= -1
                        ? Answer::Ok
                        : Answer::InvalidArgument);
}

RigctlAnswer RigctlCommands::getMode(const Arguments&) {
    Answer mode = one("Mode", "AM");
    mode.values.append({QByteArrayLiteral("Passband"), QByteArrayLiteral("10000")});
    return mode;
}

// One VFO: no split.
RigctlAnswer RigctlCommands::setSplit(const Arguments& arguments) {
    const std::optional<int> split = wholeNumber(arguments.at(0));
    if (!split || (*split != 0 && *split != 1) || vfoName(arguments.at(1)) == VfoName::Unknown) {
        return reported(Answer::InvalidArgument);
    }
    return reported(*split == 0 ? Answer::Ok : Answer::NotAvailable);
}

RigctlAnswer RigctlCommands::getSplit(const Arguments&) {
    Answer split = one("Split", "0");
    split.values.append({QByteArrayLiteral("TX VFO"), choosesVfo() ? "VFOA" : "MEM"});
    return split;
}

// The program cannot switch the radio off or to standby.
RigctlAnswer RigctlCommands::setPower(const Arguments& arguments) {
    const std::optional<int> state = wholeNumber(arguments.at(0));
    return reported(!state        ? Answer::InvalidArgument
                    : *state == 1 ? Answer::Ok
                                  : Answer::NotAvailable);
}

RigctlAnswer RigctlCommands::getPower(const Arguments&) {
    return one("Power Status", "1");
}

// Not in rigctld's VFO mode: no command takes a VFO before its arguments.
RigctlAnswer RigctlCommands::checkVfo(const Arguments&) {
    Answer answer;
    answer.plainBlock = QByteArrayLiteral("0\n");
    answer.extendedBlock = QByteArrayLiteral("ChkVFO: 0\n");
    answer.bare = true;
    return answer;
}

RigctlAnswer RigctlCommands::dumpState(const Arguments&) {
    return block(capabilities::stateBlock(acceptedBand(radio_)));
}

RigctlAnswer RigctlCommands::dumpCapabilities(const Arguments&) {
    Answer caps = block(capabilities::text(acceptedBand(radio_)));
    caps.reportAlways = true;
    return caps;
}

RigctlAnswer RigctlCommands::getInfo(const Arguments&) {
    return one("Info", "ZELVAR 27 MHz CB transceiver");
}

RigctlAnswer RigctlCommands::getRigInfo(const Arguments&) {
    const auto vfoLine = [this](const char* name, bool vfo) {
        const QByteArray inUse = vfo == radio_.vfoMode() ? "1" : "0";
        return "VFO=" + QByteArray(name) + " Freq=" + Answer::hz(frequencyKhzOf(vfo)) +
               " Mode=AM Width=10000 RX=" + inUse + " TX=" + inUse + '\n';
    };
    QByteArray text = vfoLine("VFOA", true) + vfoLine("MEM", false) +
                      "Split=0 SatMode=0\nRig=ZELVAR\nApp=Hamlib\nVersion=20210506 1.0.0\n";
    text += "CRC=0x" + QByteArray::number(crc32(text), 16).rightJustified(8, '0') + "\n\n";
    return block(text);
}

RigctlAnswer RigctlCommands::getModes(const Arguments&) {
    Answer modes;
    modes.plainBlock = "AM\n" + capabilities::bandwidths();
    modes.extendedBlock = "Modes: AM\n" + capabilities::bandwidths();
    return modes;
}

RigctlAnswer RigctlCommands::getLockMode(const Arguments&) {
    Answer lock = one("Locked", "0");
    lock.reportAlways = true;
    return lock;
}

RigctlAnswer RigctlCommands::getVfoInfo(const Arguments& arguments) {
    const VfoName name = vfoName(arguments.at(0));
    if (name == VfoName::Unknown) {
        return reported(Answer::InvalidArgument);
    }
    const bool vfo = name == VfoName::Current ? choosesVfo() : name == VfoName::Vfo;
    Answer info = one("Freq", Answer::hz(frequencyKhzOf(vfo)));
    info.values.append({QByteArrayLiteral("Mode"), QByteArrayLiteral("AM")});
    info.values.append({QByteArrayLiteral("Width"), QByteArrayLiteral("10000")});
    info.values.append({QByteArrayLiteral("Split"), QByteArrayLiteral("0")});
    info.values.append({QByteArrayLiteral("SatMode"), QByteArrayLiteral("0")});
    return info;
}

// rigctld answers it alike in every form. The session leaves once the
// answer is on its way.
RigctlAnswer RigctlCommands::quit(const Arguments&) {
    Answer answer = block(QByteArrayLiteral("RPRT 0\n"));
    answer.bare = true;
    answer.closes = true;
    return answer;
}

void RigctlCommands::leave() {
    if (choice_ == (radio_.vfoMode() ? Choice::Vfo : Choice::Memory)) {
        choice_ = Choice::Radio;
    }
    if (choice_ != Choice::Radio && !radio_.transmitting()) {
        switchToChoice();
    }
}

void RigctlCommands::switchToChoice() {
    if (choice_ == Choice::Vfo) {
        radio_.selectVfo();
    } else {
        radio_.selectChannel(radio_.currentChannel());
    }
    choice_ = Choice::Radio;
}
