// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/rigctlCapabilities.h"

#include "remote/rigctlAnswer.h"

namespace capabilities {

// The block, one field a line, in the order Hamlib's NET client reads it as
// it opens the radio: it reads each line into a 96-byte buffer and stops at
// "done". The ranges are the band "F" takes now, for receiving and
// transmitting alike; the radio has AM through one 10 kHz filter, the 5 kHz
// step, no shifts, levels or functions, and push-to-talk by command. A
// client that cannot address a VFO directly selects it with "V" around its
// questions, which changes nothing on the radio.
QByteArray stateBlock(const Band& band) {
    // Start and end in Hz, the modes (AM), the low and high power (-1: not
    // known), the VFOs and the antennas. The VFOs are VFOA, VFOB and the
    // memory channels: the client takes its list of VFOs from here, and
    // Hamlib 4.0 to 4.2 refuse "V VFOA" and "V VFOB" themselves unless both
    // are listed. Both name the one VFO.
    const QByteArray range = RigctlAnswer::hz(band.lowKhz) + ".000000 " +
                             RigctlAnswer::hz(band.highKhz) + ".000000 0x1 -1 -1 0x10000003 0x1";
    const QByteArray lines[] = {
        "1",                  // protocol version: 1 adds the "name=value" lines
        "2",                  // rig model: NET rigctl
        "0",                  // ITU region
        range,                // receive range
        "0 0 0 0 0 0 0",      // end of the receive ranges
        range,                // transmit range
        "0 0 0 0 0 0 0",      // end of the transmit ranges
        "0x1 5000",           // tuning step: its modes, the step in Hz
        "0 0",                // end of the tuning steps
        "0x1 10000",          // filter: its modes, the width in Hz
        "0 0",                // end of the filters
        "0",                  // largest RIT in Hz
        "0",                  // largest XIT in Hz
        "0",                  // largest IF shift in Hz
        "0",                  // announcements
        "",                   // preamplifier settings: none
        "",                   // attenuator settings: none
        "0x0",                // functions it can get
        "0x0",                // functions it can set
        "0x0",                // levels it can get
        "0x0",                // levels it can set
        "0x0",                // parameters it can get
        "0x0",                // parameters it can set
        "vfo_ops=0x0",        // VFO operations: none
        "ptt_type=0x1",       // push-to-talk: by command
        "targetable_vfo=0x0", // no command names its VFO: "V" selects it
        "has_set_vfo=1",      // "V"
        "has_get_vfo=1",      // "v"
        "has_set_freq=1",     // "F"
        "has_get_freq=1",     // "f"
        "done",               // end of the block
    };
    QByteArray block;
    for (const QByteArray& line : lines) {
        block += line + '\n';
    }
    return block;
}

QByteArray bandwidths() {
    return QByteArrayLiteral(
        "Bandwidths:\n\tAM\tNormal: 10.0000 kHz,\tNarrow: 0.0 Hz,\tWide: 0.0 Hz\n");
}

// The human-readable capabilities, in the layout of Hamlib 4.5's dump_caps.
QByteArray text(const Band& band) {
    const QByteArray range = "\t" + RigctlAnswer::hz(band.lowKhz) + " Hz - " +
                             RigctlAnswer::hz(band.highKhz) +
                             " Hz\n"
                             "\t\tVFO list: VFOA MEM \n"
                             "\t\tMode list: AM \n"
                             "\t\tAntenna list: ANT1 \n";
    QByteArray caps = QByteArrayLiteral("Caps dump for model: 2\n"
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
    caps += range + "\t\tLow power: -0.001 W, High power: -0.001 W\n";
    caps += "RX ranges #1 for ZELVAR:\n" + range;
    caps += QByteArrayLiteral("Tuning steps:\n"
                              "\t5.0000 kHz:   \tAM \n"
                              "Filters:\n"
                              "\t10.0000 kHz:   \tAM \n") +
            bandwidths();
    const char* const abilities[][2] = {
        {"Can set Frequency", "Y"},  {"Can get Frequency", "Y"}, {"Can set Mode", "Y"},
        {"Can get Mode", "Y"},       {"Can set VFO", "Y"},       {"Can get VFO", "Y"},
        {"Can set PTT", "Y"},        {"Can get PTT", "Y"},       {"Can get DCD", "Y"},
        {"Can set Split VFO", "Y"},  {"Can get Split VFO", "Y"}, {"Can set Power Stat", "Y"},
        {"Can get Power Stat", "Y"}, {"Can set Mem", "Y"},       {"Can get Mem", "Y"},
        {"Can ctl Mem/VFO", "N"},    {"Can Scan", "N"},          {"Can get Info", "Y"},
    };
    for (const auto& [label, value] : abilities) {
        caps += QByteArray(label) + ":\t" + value + '\n';
    }
    return caps + "\nOverall backend warnings: 0   \n";
}

} // namespace capabilities
