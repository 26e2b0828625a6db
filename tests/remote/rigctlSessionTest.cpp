// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol session on the station core: each command's reply, what
// reached the port and what the display shows, as tables.
#include "remote/rigctlSession.h"
#include "support/stationCoreFixture.h"

#include <QtTest>

// Table-driven QtTest cases: each name_data slot builds rows that QtTest feeds, one at a time, to
// the slot of the same name without the suffix, where QFETCH and QTEST read the columns.
class RigctlSessionTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void choiceFollowsTheOperator();
    void setBack_data();
    void setBack();
    void shortForms_data();
    void shortForms();
    void quit_data();
    void quit();
    void capabilities_data();
    void capabilities();
    void readableCapabilities();
    void rigInformation_data();
    void rigInformation();
};

namespace {

// The VFO on 27200 kHz after the first tick, or channel 3 clicked after it.
struct Remote {
    // Builds a fresh station for one row. adjust edits the StationState handed to CoreStation,
    // status is what the status register answers, and start picks the mode. Any start other than
    // "M3" leaves the radio on the VFO.
    explicit Remote(const QString& start, uint8_t status = 0,
                    const std::function<void(StationState&)>& adjust = {})
        : station(adjust) {
        // In the rows below, 0x80 reads as busy and 0x7f as free for \\get_dcd.
        station.recorder.setRestingStatus(status);
        // The first tick brings the VFO up on 27200 kHz, the frequency every VFO row starts from.
        station.tick();
        // Clicking channel 3 here, as the operator would, puts the radio in memory mode, receiving
        // on 27030 kHz and transmitting on 27130 kHz, the values the M3 rows read back.
        if (start == u"M3") {
            station.core->onChannelClicked(3);
        }
        // Drains the log of the setup's own loads, so each test compares only what its lines
        // cause.
        station.log();
    }
    // Feeds the lines in order through one session, so a V choice or a lone prefix carries from
    // line to line, and gathers every reply into one buffer. handleLine's result, which marks a
    // quit, is ignored, so run never stops early.
    QByteArray run(const QByteArrayList& lines) {
        QByteArray replies;
        for (const QByteArray& line : lines) {
            session.handleLine(line, replies);
        }
        return replies;
    }

    // Must stay declared before session: members are built in declaration order, and session binds
    // to *station.core, which has to exist first.
    CoreStation station;
    RigctlSession session{*station.core};
};

} // namespace

// Each row gives the starting mode and status, the lines sent, the exact bytes answered, the port
// log those lines produce and the display text afterward.
void RigctlSessionTest::commands_data() {
    QTest::addColumn<QString>("start"); // "VFO" or "M3"
    QTest::addColumn<int>("status");    // what the status register reads
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("replies");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("display");

    // Tuning: only frequencies on the 5 kHz raster, within the band limits.
    QTest::newRow("F tunes the VFO, f reads it back")
        << "VFO" << 0 << QByteArrayList{"F 27205000", "f"} << QByteArray("RPRT 0\n27205000\n")
        << QStringList{"rx 27205"} << "27205";
    // Hamlib sends a frequency with six decimal places. A fraction of zero still lands on the
    // raster.
    QTest::newRow("F as Hamlib sends it, with a fraction")
        << "VFO" << 0 << QByteArrayList{"F 27300000.000000"} << QByteArray("RPRT 0\n")
        << QStringList{"rx 27300"} << "27300";
    // The allowance is half a hertz. 27204999.9 is 0.1 Hz from 27205000 and is taken as that step.
    // 27210000.5 sits exactly half a hertz above 27210000. 2.7215e7, in exponent form, is
    // 27215000.
    QTest::newRow("F within half a hertz of a step")
        << "VFO" << 0 << QByteArrayList{"F 27204999.9", "f", "F 27210000.5", "F 2.7215e7"}
        << QByteArray("RPRT 0\n27205000\nRPRT 0\nRPRT 0\n")
        << QStringList{"rx 27205", "rx 27210", "rx 27215"} << "27215";
    // 27207000 and 27209999 lie between steps, 27204999.4 is 0.6 Hz from the nearest one, just
    // past the half-hertz allowance, and 27200001 is one hertz off. Each answers RPRT -1, and the
    // VFO stays on 27200 kHz.
    QTest::newRow("F off the raster is refused, not rounded")
        << "VFO" << 0
        << QByteArrayList{"F 27207000", "F 27209999", "F 27204999.4", "F 27200001", "f"}
        << QByteArray("RPRT -1\nRPRT -1\nRPRT -1\nRPRT -1\n27200000\n") << QStringList{} << "27200";
    // The VFO already sits on 27200 kHz, so the F is acknowledged without a new load in the log.
    QTest::newRow("F on the frequency already set loads nothing")
        << "VFO" << 0 << QByteArrayList{"F 27200000"} << QByteArray("RPRT 0\n") << QStringList{}
        << "27200";
    QTest::newRow("long forms") << "VFO" << 0 << QByteArrayList{"\\set_freq 27450000", "\\get_freq"}
                                << QByteArray("RPRT 0\n27450000\n") << QStringList{"rx 27450"}
                                << "27450";
    // With the default limits of 27000 to 27450 kHz, 26995000 is one step below, 27455000 one step
    // above and 26965000 further below.
    QTest::newRow("F outside the VFO band limits changes nothing")
        << "VFO" << 0 << QByteArrayList{"F 26995000", "F 27455000", "F 26965000", "f"}
        << QByteArray("RPRT -1\nRPRT -1\nRPRT -1\n27200000\n") << QStringList{} << "27200";
    // None of these parse as a frequency: a word, NaN, infinity, a negative value and hexadecimal
    // each answer RPRT -1.
    QTest::newRow("F without a frequency")
        << "VFO" << 0 << QByteArrayList{"F abc", "F nan", "F inf", "F -27200000", "F 0x19F0"}
        << QByteArray("RPRT -1\n").repeated(5) << QStringList{} << "27200";
    // Leaving channel 3 first loads the VFO's 27200 kHz and then the new 27300 kHz, so the log
    // shows two loads and v reports VFOA afterward.
    QTest::newRow("F in memory mode returns to the VFO first")
        << "M3" << 0 << QByteArrayList{"F 27300000", "v"} << QByteArray("RPRT 0\nVFOA\n")
        << QStringList{"rx 27200", "rx 27300"} << "27300";
    // 28000000 is above the 27450 kHz limit, so the refusal leaves the radio on channel 3 with
    // nothing loaded.
    QTest::newRow("F refused in memory mode stays there")
        << "M3" << 0 << QByteArrayList{"F 28000000", "v"} << QByteArray("RPRT -1\nMEM\n")
        << QStringList{} << "CH3";

    // Push-to-talk.
    QTest::newRow("T 1 keys on the transmit frequency until T 0")
        << "M3" << 0 << QByteArrayList{"T 1", "t", "f", "T 0", "t", "f"}
        << QByteArray("RPRT 0\n1\n27130000\nRPRT 0\n0\n27030000\n")
        << QStringList{"tx 27130", "port 0x10", "rx 27030", "port 0x00"} << "CH3";
    // T 2 and T 3 key as T 1 does. Once keyed, later keys add no second tx load, and \\get_ptt
    // still reads 1.
    QTest::newRow("T 2 and T 3 key for data; a second key is no reload")
        << "VFO" << 0 << QByteArrayList{"T 2", "T 3", "T 1", "\\get_ptt"}
        << QByteArray("RPRT 0\nRPRT 0\nRPRT 0\n1\n") << QStringList{"tx 27200", "port 0x10"}
        << "27200";
    // Unkeying a radio that is not keyed writes nothing to the port.
    QTest::newRow("T 0 while receiving changes nothing")
        << "VFO" << 0 << QByteArrayList{"T 0", "t"} << QByteArray("RPRT 0\n0\n") << QStringList{}
        << "27200";
    // Only 0 to 3 are key values; 4, -1 and a word answer RPRT -1.
    QTest::newRow("T with no key value")
        << "VFO" << 0 << QByteArrayList{"T 4", "T -1", "T on"}
        << QByteArray("RPRT -1\n").repeated(3) << QStringList{} << "27200";
    // While keyed, a move to another frequency, to a channel or to memory answers RPRT -9.
    // \\set_freq to the 27200 kHz already tuned answers RPRT 0, since nothing moves, and f keeps
    // reading 27200000.
    QTest::newRow("no retune while transmitting in VFO mode")
        << "VFO" << 0
        << QByteArrayList{"T 1", "F 27205000", "\\set_freq 27200000", "E 3", "V MEM", "f", "t"}
        << QByteArray("RPRT 0\nRPRT -9\nRPRT 0\nRPRT -9\nRPRT -9\n27200000\n1\n")
        << QStringList{"tx 27200", "port 0x10"} << "27200";
    // The same holds in memory mode. E 4, F, V VFOA and V VFOB answer RPRT -9, while E 3 and V
    // MEM, naming where the radio already is, answer RPRT 0. f reads the channel's transmit
    // frequency, 27130000.
    QTest::newRow("no retune while transmitting in memory mode")
        << "M3" << 0
        << QByteArrayList{"T 1", "E 4", "E 3", "F 27200000", "V VFOA", "V VFOB", "V MEM", "v", "f"}
        << QByteArray("RPRT 0\nRPRT -9\nRPRT 0\nRPRT -9\nRPRT -9\nRPRT -9\nRPRT 0\nMEM\n27130000\n")
        << QStringList{"tx 27130", "port 0x10"} << "CH3";

    // The busy line.
    QTest::newRow("\\get_dcd on a busy channel") << "VFO" << 0x80 << QByteArrayList{"\\get_dcd"}
                                                 << QByteArray("1\n") << QStringList{} << "27200";
    // 0x7f sets every status bit except 0x80, and the answer is 0, so \\get_dcd reads bit 0x80
    // alone.
    QTest::newRow("\\get_dcd on a free channel") << "VFO" << 0x7f << QByteArrayList{"\\get_dcd"}
                                                 << QByteArray("0\n") << QStringList{} << "27200";
    // gpredict asks so, in rigctld's one-byte short form.
    QTest::newRow("get_dcd's one-byte form")
        << "VFO" << 0x80 << QByteArrayList{"\x8b", "+\x8b", "\x8bv"}
        << QByteArray("1\nget_dcd:\nDCD: 1\nRPRT 0\n1\nVFOA\n") << QStringList{} << "27200";

    // V chooses what the questions are about; only a set acts on the radio.
    QTest::newRow("V MEM from the VFO: questions about the channel change nothing")
        << "VFO" << 0 << QByteArrayList{"V MEM", "v", "f", "e", "s", "V VFOA", "v", "f"}
        << QByteArray("RPRT 0\nMEM\n27010000\n1\n0\nMEM\nRPRT 0\nVFOA\n27200000\n") << QStringList{}
        << "27200";
    // After \\chk_vfo answers 0 and v reports MEM, Hamlib hops between V VFOA, V VFOB and V MEM to
    // read each one. f follows the choice, 27200000 for the VFO and 27030000 for the channel.
    // Because V only aims the questions, the log stays empty and the display stays CH3.
    QTest::newRow("Hamlib's open in memory mode, as rigctl -m 2 sends it")
        << "M3" << 0
        << QByteArrayList{"\\chk_vfo", "v",     "V VFOA", "f", "V MEM", "V VFOB",
                          "f",         "V MEM", "V VFOA", "m", "V MEM", "\\get_powerstat",
                          "f",         "t"}
        << QByteArray("0\nMEM\nRPRT 0\n27200000\nRPRT 0\nRPRT 0\n27200000\nRPRT 0\nRPRT 0\n"
                      "AM\n10000\nRPRT 0\n1\n27030000\n0\n")
        << QStringList{} << "CH3";
    // VFOB, Main and Sub all name the one VFO, so the reads after each are about the VFO. currVFO
    // names whatever the radio itself is on, here MEM.
    QTest::newRow("VFOB, Main and Sub are the one VFO")
        << "M3" << 0 << QByteArrayList{"V VFOB", "v", "V Main", "f", "V Sub", "e", "V currVFO", "v"}
        << QByteArray("RPRT 0\nVFOA\nRPRT 0\n27200000\nRPRT 0\n3\nRPRT 0\nMEM\n") << QStringList{}
        << "CH3";
    // Keying acts on the chosen VFO. The radio leaves channel 3 for the VFO (rx 27200) before
    // keying, and after T 0 it stays on the VFO.
    QTest::newRow("T 1 keys what V chose, switching to it first")
        << "M3" << 0 << QByteArrayList{"V VFOA", "T 1", "v", "f", "T 0"}
        << QByteArray("RPRT 0\nRPRT 0\nVFOA\n27200000\nRPRT 0\n")
        << QStringList{"rx 27200", "tx 27200", "port 0x10", "rx 27200", "port 0x00"} << "27200";
    // F tunes the VFO even with MEM chosen, and v answers VFOA afterward.
    QTest::newRow("F after V MEM tunes the VFO")
        << "VFO" << 0 << QByteArrayList{"V MEM", "F 27205000", "v"}
        << QByteArray("RPRT 0\nRPRT 0\nVFOA\n") << QStringList{"rx 27205"} << "27205";
    // VFO names are matched exactly: vfoa and MEM2 are refused like FOO.
    QTest::newRow("V with no such VFO")
        << "VFO" << 0 << QByteArrayList{"V FOO", "V vfoa", "V MEM2"}
        << QByteArray("RPRT -1\n").repeated(3) << QStringList{} << "27200";
    // Clicking M1 from the VFO selects channel 8 on the way, as the
    // operator's click does.
    QTest::newRow("E selects a channel as its button does")
        << "VFO" << 0 << QByteArrayList{"E 3", "e", "\\get_mem", "v"}
        << QByteArray("RPRT 0\n3\n3\nMEM\n") << QStringList{"rx 27080", "rx 27030"} << "CH3";
    // Selecting channel 5 from channel 3 loads 27050 kHz once. E 5 again, on the channel already
    // selected, answers RPRT 0 with no second load.
    QTest::newRow("E in memory mode")
        << "M3" << 0 << QByteArrayList{"\\set_mem 5", "e", "E 5"}
        << QByteArray("RPRT 0\n5\nRPRT 0\n") << QStringList{"rx 27050"} << "CH5";
    // Channels run from 1 to 8, so 0, 9 and a non-number answer RPRT -1.
    QTest::newRow("E with no such channel")
        << "M3" << 0 << QByteArrayList{"E 0", "E 9", "E x"} << QByteArray("RPRT -1\n").repeated(3)
        << QStringList{} << "CH3";

    // The radio's one mode and filter, no split, always on.
    QTest::newRow("AM through the 10 kHz filter")
        << "VFO" << 0 << QByteArrayList{"m",       "M AM 10000",         "M am 0",
                                        "M AM -1", "\\set_mode AM 8000", "\\get_mode"}
        << QByteArray("AM\n10000\nRPRT 0\nRPRT 0\nRPRT 0\nRPRT 0\nAM\n10000\n") << QStringList{}
        << "27200";
    // Any mode but AM answers RPRT -1, and so does an AM width that is no number or is -2. The row
    // before takes widths 10000, 0, -1 and 8000, yet m still reads 10000.
    QTest::newRow("no other mode")
        << "VFO" << 0 << QByteArrayList{"M FM 15000", "M USB 0", "M AM x", "M AM -2"}
        << QByteArray("RPRT -1\n").repeated(4) << QStringList{} << "27200";
    // s reads split off, with VFOA transmitting. S 0 with either VFO answers RPRT 0. Turning split
    // on answers RPRT -11, while a split value of 2 or an unknown VFO answers RPRT -1.
    QTest::newRow("split off only")
        << "VFO" << 0 << QByteArrayList{"s",        "S 0 VFOA", "\\set_split_vfo 0 VFOB",
                                        "S 1 VFOB", "S 2 VFOA", "S 0 FOO"}
        << QByteArray("0\nVFOA\nRPRT 0\nRPRT 0\nRPRT -11\nRPRT -1\nRPRT -1\n") << QStringList{}
        << "27200";
    // Power can only be read or set on: \\set_powerstat 0 answers RPRT -11, and a non-number
    // answers RPRT -1.
    QTest::newRow("power on only")
        << "M3" << 0
        << QByteArrayList{"\\get_powerstat", "\\set_powerstat 1", "\\set_powerstat 0",
                          "\\set_powerstat x"}
        << QByteArray("1\nRPRT 0\nRPRT -11\nRPRT -1\n") << QStringList{} << "CH3";
    // In memory mode s names MEM as the transmit VFO.
    QTest::newRow("fixed answers")
        << "M3" << 0 << QByteArrayList{"s", "\\chk_vfo", "\\get_lock_mode", "\\get_info", "_"}
        << QByteArray("0\nMEM\n0\n0\nRPRT 0\nZELVAR 27 MHz CB transceiver\n"
                      "ZELVAR 27 MHz CB transceiver\n")
        << QStringList{} << "CH3";
    // \\get_vfo_info answers five lines: frequency, mode, width, split and satellite mode. MEM,
    // and currVFO in memory mode, give channel 3 on 27030000, VFOA gives the VFO's 27200000, and
    // an unknown VFO answers RPRT -1.
    QTest::newRow("\\get_vfo_info in memory mode")
        << "M3" << 0
        << QByteArrayList{"\\get_vfo_info MEM", "\\get_vfo_info VFOA", "\\get_vfo_info currVFO",
                          "\\get_vfo_info FOO"}
        << QByteArray("27030000\nAM\n10000\n0\n0\n27200000\nAM\n10000\n0\n0\n"
                      "27030000\nAM\n10000\n0\n0\nRPRT -1\n")
        << QStringList{} << "CH3";
    // The plain form answers over several lines, with its tabs kept as they are.
    QTest::newRow("\\get_modes")
        << "VFO" << 0 << QByteArrayList{"\\get_modes"}
        << QByteArray(
               "AM\nBandwidths:\n\tAM\tNormal: 10.0000 kHz,\tNarrow: 0.0 Hz,\tWide: 0.0 Hz\n")
        << QStringList{} << "27200";

    // The protocol as rigctld reads it.
    QTest::newRow("several commands on one line")
        << "VFO" << 0 << QByteArrayList{"f v", "F 27205000 f", "fv", "f\tv", "M AM 10000 m"}
        << QByteArray("27200000\nVFOA\nRPRT 0\n27205000\n27205000\nVFOA\n27205000\nVFOA\n"
                      "RPRT 0\nAM\n10000\n")
        << QStringList{"rx 27205"} << "27205";
    // A command missing its arguments waits for them on the following lines, skipping blank ones.
    // So F, an empty line and 27205000 make one set_freq, and the + of +M still applies when its
    // arguments arrive on the next line.
    QTest::newRow("arguments on the following lines")
        << "VFO" << 0 << QByteArrayList{"F",    "",   "27205000", "M AM", "10000", "\\get_vfo_info",
                                        "VFOA", "+M", "AM 0"}
        << QByteArray("RPRT 0\nRPRT 0\n27205000\nAM\n10000\n0\n0\nset_mode: AM 0\nRPRT 0\n")
        << QStringList{"rx 27205"} << "27205";
    // Tabs, repeated spaces and a trailing carriage return all count as blanks. A one-letter
    // command needs no space before its argument, as F27215000 shows.
    QTest::newRow("blanks between and around")
        << "VFO" << 0
        << QByteArrayList{"\\set_freq\t27205000", "  F  27210000  ", "\tf\r", "F27215000"}
        << QByteArray("RPRT 0\nRPRT 0\n27210000\nRPRT 0\n")
        << QStringList{"rx 27205", "rx 27210", "rx 27215"} << "27215";
    // A # starts a comment that runs to the end of the line, so f #v answers only f, and lines
    // holding nothing else answer nothing.
    QTest::newRow("blank lines and comments get no answer")
        << "VFO" << 0 << QByteArrayList{"", "   ", "\r", "#f", "f #v", "# f\tv"}
        << QByteArray("27200000\n") << QStringList{} << "27200";
    // An unknown command answers one RPRT -11 and takes the rest of its line with it, so the f at
    // the end of \\set_level AF 0.5 f never runs. Long names are case-sensitive, as \\GET_FREQ
    // shows. fx runs f and then refuses x.
    QTest::newRow("unknown commands, with the rest of their line")
        << "VFO" << 0 << QByteArrayList{"x",    "xyz",      "\\get_level",          "\\",
                                        "+xyz", "L AF 0.5", "\\set_level AF 0.5 f", "\\GET_FREQ",
                                        "(",    "fx"}
        << QByteArray("RPRT -11\n").repeated(9) + "27200000\nRPRT -11\n"
        << QStringList{} << "27200";
    // A byte above 0x7f inside an argument answers RPRT -1. Such a byte standing alone as a
    // command, when it is not a known one-byte form, answers RPRT -11. Either way only that
    // command is refused, and the f after it still answers.
    QTest::newRow("bytes above ASCII")
        << "VFO" << 0 << QByteArrayList{"F 2720\xe9", "V VFO\xc3\xa4", "\xe9", "E \xb3", "f"}
        << QByteArray("RPRT -1\nRPRT -1\nRPRT -11\nRPRT -1\n27200000\n") << QStringList{}
        << "27200";

    // The answer forms.
    QTest::newRow("extended form")
        << "VFO" << 0x80
        << QByteArrayList{"+F 27205000",
                          "+f",
                          "+\\get_dcd",
                          "+t",
                          "+v",
                          "+e",
                          "+s",
                          "+m",
                          "+E 9",
                          "+\\chk_vfo",
                          "+\\get_powerstat",
                          "+\\get_lock_mode",
                          "+_"}
        << QByteArray("set_freq: 27205000\nRPRT 0\n"
                      "get_freq:\nFrequency: 27205000\nRPRT 0\n"
                      "get_dcd:\nDCD: 1\nRPRT 0\n"
                      "get_ptt:\nPTT: 0\nRPRT 0\n"
                      "get_vfo:\nVFO: VFOA\nRPRT 0\n"
                      "get_mem:\nMemory#: 1\nRPRT 0\n"
                      "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"
                      "get_mode:\nMode: AM\nPassband: 10000\nRPRT 0\n"
                      "set_mem: 9\nRPRT -1\n"
                      "ChkVFO: 0\n"
                      "get_powerstat:\nPower Status: 1\nRPRT 0\n"
                      "get_lock_mode:\nLocked: 0\nRPRT 0\n"
                      "get_info:\nInfo: ZELVAR 27 MHz CB transceiver\nRPRT 0\n")
        << QStringList{"rx 27205"} << "27205";
    // A leading ; | , or @ sets the separator that joins the answer lines in place of line feeds,
    // ending with one line feed. With both + and ; in either order, the separator form wins. The
    // invalid T 5 still echoes its argument before RPRT -1.
    QTest::newRow("separator forms")
        << "VFO" << 0
        << QByteArrayList{";f",
                          "|m",
                          ",F 27205000",
                          ";t",
                          ";T 5",
                          "@v",
                          "+;f",
                          ";+f",
                          ";\\get_lock_mode",
                          "|\\get_vfo_info VFOA"}
        << QByteArray("get_freq:;Frequency: 27200000;RPRT 0\n"
                      "get_mode:|Mode: AM|Passband: 10000|RPRT 0\n"
                      "set_freq: 27205000,RPRT 0\n"
                      "get_ptt:;PTT: 0;RPRT 0\n"
                      "set_ptt: 5;RPRT -1\n"
                      "get_vfo:@VFO: VFOA@RPRT 0\n"
                      "get_freq:;Frequency: 27205000;RPRT 0\n"
                      "get_freq:;Frequency: 27205000;RPRT 0\n"
                      "get_lock_mode:;Locked: 0;RPRT 0\n"
                      "get_vfo_info: VFOA|Freq: 27205000|Mode: AM|Width: 10000|Split: 0|"
                      "SatMode: 0|RPRT 0\n")
        << QStringList{"rx 27205"} << "27205";
    // A prefix lasts for one command only. In +f v only f is extended, and in f;v the ; applies to
    // v. A lone ; line carries over to the f on the next line, and the f after that is plain
    // again. \\chk_vfo answers ChkVFO: 0 with neither a separator nor an RPRT line.
    QTest::newRow("a form applies to the one command after it")
        << "VFO" << 0 << QByteArrayList{"+f v", "f;v", ";\\chk_vfo", "f", ";", "f", "f"}
        << QByteArray("get_freq:\nFrequency: 27200000\nRPRT 0\nVFOA\n"
                      "27200000\nget_vfo:;VFO: VFOA;RPRT 0\n"
                      "ChkVFO: 0\n27200000\n"
                      "get_freq:;Frequency: 27200000;RPRT 0\n27200000\n")
        << QStringList{} << "27200";
    // Only the header is joined with ;. The block keeps its inner line feeds, and RPRT 0 follows
    // the block's own final line feed.
    QTest::newRow("extended \\get_modes")
        << "VFO" << 0 << QByteArrayList{";\\get_modes"}
        << QByteArray("get_modes:;Modes: AM\nBandwidths:\n\tAM\tNormal: 10.0000 kHz,\t"
                      "Narrow: 0.0 Hz,\tWide: 0.0 Hz\nRPRT 0\n")
        << QStringList{} << "27200";
}

// Each row runs on a fresh Remote, so no choice, prefix or key survives from one row to the next.
// The log is read after all the lines, so it holds only what they caused.
void RigctlSessionTest::commands() {
    QFETCH(QString, start);
    QFETCH(int, status);
    QFETCH(QByteArrayList, lines);

    Remote remote(start, static_cast<uint8_t>(status));
    QTEST(remote.run(lines), "replies");
    QTEST(remote.station.log(), "log");
    // The display reads CH3 on a channel and the kHz figure on the VFO.
    QTEST(remote.station.view.display, "display");
}

// A client that chose the VFO while the radio was on a channel follows the
// radio again once the operator has changed its mode.
void RigctlSessionTest::choiceFollowsTheOperator() {
    // Starting on channel 3 makes the client's V VFOA differ from the radio's own mode.
    Remote remote("M3");
    QCOMPARE(remote.run({"V VFOA", "f"}), QByteArray("RPRT 0\n27200000\n"));
    // The operator switching to the VFO brings the radio in line with the client's choice.
    remote.station.core->onVfoClicked();
    QCOMPARE(remote.run({"v"}), QByteArray("VFOA\n"));
    // The operator's channel click drops the client's earlier VFOA choice: v answers MEM again,
    // and f reads channel 5's 27050000.
    remote.station.core->onChannelClicked(5);
    QCOMPARE(remote.run({"v", "f"}), QByteArray("MEM\n27050000\n"));
}

// A client sets back the frequency it has just read. Channel 3 (27030 kHz)
// lies below the VFO band here, which starts at 27040 kHz.
void RigctlSessionTest::setBack_data() {
    // The same columns as commands_data without status, which stays 0.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("replies");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("display");

    // F back to the channel's own receive frequency answers RPRT 0 even though it lies below the
    // band. Nothing is loaded and channel 3 stays selected, in both the plain and Hamlib's
    // fractional spelling.
    QTest::newRow("the channel's frequency, outside the band: nothing changes")
        << "M3" << QByteArrayList{"f", "F 27030000", "F 27030000.000000", "v", "e"}
        << QByteArray("27030000\nRPRT 0\nRPRT 0\nMEM\n3\n") << QStringList{} << "CH3";
    // Only the channel's own frequency gets this pass: 27035000 and 27025000, one step to either
    // side, are refused.
    QTest::newRow("another frequency outside the band is still refused")
        << "M3" << QByteArrayList{"F 27035000", "F 27025000", "v"}
        << QByteArray("RPRT -1\nRPRT -1\nMEM\n") << QStringList{} << "CH3";
    // While keyed, f reads the transmit frequency 27130000, so that is the one set back with RPRT
    // 0. The receive frequency 27030000 is now refused.
    QTest::newRow("transmitting on the channel: its transmit frequency")
        << "M3" << QByteArrayList{"T 1", "f", "F 27130000", "F 27030000", "T 0"}
        << QByteArray("RPRT 0\n27130000\nRPRT 0\nRPRT -1\nRPRT 0\n")
        << QStringList{"tx 27130", "port 0x10", "rx 27030", "port 0x00"} << "CH3";
    // With the VFO chosen, F is about the VFO, which cannot go there.
    QTest::newRow("the VFO chosen in memory mode")
        << "M3" << QByteArrayList{"V VFOA", "F 27030000", "v", "V MEM", "F 27030000", "v"}
        << QByteArray("RPRT 0\nRPRT -1\nVFOA\nRPRT 0\nRPRT 0\nMEM\n") << QStringList{} << "CH3";
    // In VFO mode, setting back the VFO's own frequency loads nothing, as in commands_data.
    QTest::newRow("the VFO's frequency in VFO mode")
        << "VFO" << QByteArrayList{"f", "F 27200000", "v"} << QByteArray("27200000\nRPRT 0\nVFOA\n")
        << QStringList{} << "27200";
}

void RigctlSessionTest::setBack() {
    QFETCH(QString, start);
    QFETCH(QByteArrayList, lines);

    // Raises the band's lower edge to 27040 kHz for every row, putting channel 3's 27030 kHz just
    // below it. The upper limit keeps its default.
    Remote remote(start, 0, [](StationState& state) { state.bandLowKhz = 27040; });
    QTEST(remote.run(lines), "replies");
    QTEST(remote.station.log(), "log");
    QTEST(remote.station.view.display, "display");
}

// rigctld's one-byte short forms answer as their long forms do, in every
// answer form.
void RigctlSessionTest::shortForms_data() {
    QTest::addColumn<QByteArray>("shortForm");
    QTest::addColumn<QByteArray>("longForm");

    QTest::newRow("0x87") << QByteArray("\x87 1") << QByteArray("\\set_powerstat 1");
    QTest::newRow("0x88") << QByteArray("\x88") << QByteArray("\\get_powerstat");
    QTest::newRow("0x8b") << QByteArray("\x8b") << QByteArray("\\get_dcd");
    QTest::newRow("0x8f") << QByteArray("\x8f") << QByteArray("\\dump_state");
    QTest::newRow("0xa3") << QByteArray("\xa3") << QByteArray("\\get_lock_mode");
    QTest::newRow("0xf0") << QByteArray("\xf0") << QByteArray("\\chk_vfo");
    QTest::newRow("0xf3") << QByteArray("\xf3 MEM") << QByteArray("\\get_vfo_info MEM");
    QTest::newRow("0xf5") << QByteArray("\xf5") << QByteArray("\\get_rig_info");
    QTest::newRow("0xf6") << QByteArray("\xf6") << QByteArray("\\get_modes");
    QTest::newRow("1") << QByteArray("1") << QByteArray("\\dump_caps");
}

void RigctlSessionTest::shortForms() {
    QFETCH(QByteArray, shortForm);
    QFETCH(QByteArray, longForm);

    // The empty prefix is the plain form, + the extended form and ; the separator form.
    for (const char* prefix : {"", "+", ";"}) {
        // Two fresh stations in memory mode with a busy status, so the two spellings start from
        // identical radios.
        Remote byShort("M3", 0x80);
        Remote byLong("M3", 0x80);
        const QByteArray answer = byShort.run({prefix + shortForm});
        QCOMPARE(answer, byLong.run({prefix + longForm}));
        // Guards against a pair that matches only because both spellings are unknown: an answer
        // beginning RPRT -11 fails the row even when the two agree.
        QVERIFY2(!answer.startsWith("RPRT -11"), answer.constData());
        QCOMPARE(byShort.station.log(), byLong.station.log());
    }
}

// Every spelling of quit answers RPRT 0.
void RigctlSessionTest::quit_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("q") << QByteArray("q") << QByteArray("RPRT 0\n");
    QTest::newRow("Q") << QByteArray("Q") << QByteArray("RPRT 0\n");
    QTest::newRow("extended") << QByteArray("+q") << QByteArray("RPRT 0\n");
    QTest::newRow("long form") << QByteArray("\\quit") << QByteArray("RPRT 0\n");
    // In f q f the q ends the line: the first f answers, and the one after q does not.
    QTest::newRow("after a command, before another")
        << QByteArray("f q f") << QByteArray("27200000\nRPRT 0\n");
}

void RigctlSessionTest::quit() {
    QFETCH(QByteArray, line);
    Remote remote("VFO");
    QByteArray reply;
    // handleLine returns true for a line that holds a quit, and false for the plain f that
    // follows.
    QVERIFY(remote.session.handleLine(line, reply));
    QTEST(reply, "reply");
    QVERIFY(!remote.session.handleLine("f", reply));
}

// Hamlib's client reads the block line by line into 96-byte buffers, in a
// fixed order, and stops at "done". The band is the one F takes now.
void RigctlSessionTest::capabilities_data() {
    // Band limits in kHz written into the state, the range text expected in the dump, and the
    // frequencies F must take or refuse.
    QTest::addColumn<int>("bandLowKhz");
    QTest::addColumn<int>("bandHighKhz");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QByteArrayList>("taken");
    QTest::addColumn<QByteArrayList>("refused");

    QTest::newRow("the default band limits")
        << 27000 << 27450 << QByteArray("27000000.000000 27450000.000000")
        << QByteArrayList{"27000000", "27450000"} << QByteArrayList{"26995000", "27455000"};
    QTest::newRow("CB channel 1 inside")
        << 26965 << 27405 << QByteArray("26965000.000000 27405000.000000")
        << QByteArrayList{"26965000", "27405000"} << QByteArrayList{"26960000", "27410000"};
    // Limits off the 5 kHz raster are pulled inward to the nearest step: 26963 becomes 26965, and
    // 27452 becomes 27450.
    QTest::newRow("limits off the raster")
        << 26963 << 27452 << QByteArray("26965000.000000 27450000.000000")
        << QByteArrayList{"26965000", "27450000"} << QByteArrayList{"26960000", "27455000"};
    // Limits beyond 26000 to 28000 kHz are clamped to that span, so F takes 26000000 and 28000000
    // and refuses one step beyond each.
    QTest::newRow("limits beyond the synthesizer's band")
        << 25000 << 29000 << QByteArray("26000000.000000 28000000.000000")
        << QByteArrayList{"26000000", "28000000"} << QByteArrayList{"25995000", "28005000"};
}

void RigctlSessionTest::capabilities() {
    QFETCH(int, bandLowKhz);
    QFETCH(int, bandHighKhz);
    QFETCH(QByteArray, range);
    QFETCH(QByteArrayList, taken);
    QFETCH(QByteArrayList, refused);

    Remote remote("VFO", 0, [&](StationState& state) {
        state.bandLowKhz = bandLowKhz;
        state.bandHighKhz = bandHighKhz;
    });
    QByteArray block;
    remote.session.handleLine("\\dump_state", block);
    const QList<QByteArray> lines = block.split('\n');
    // Splitting on the final line feed leaves an empty last element, so an empty last element
    // proves the block ends with one.
    QCOMPARE(lines.last(), QByteArray()); // ends with a line feed
    QCOMPARE(lines.at(lines.size() - 2), QByteArray("done"));
    for (const QByteArray& line : lines) {
        // At most 94 bytes, so a line with its line feed and a terminating NUL fits the 96-byte
        // buffer.
        QVERIFY2(line.size() < 95, line.constData());
    }
    QCOMPARE(lines.at(0), QByteArray("1")); // protocol version
    // The receive range, then its end; its VFOs are VFOA, VFOB and the
    // memory channels, since Hamlib 4.0 to 4.2 take "V VFOA" and "V VFOB"
    // only from a radio that lists both.
    QCOMPARE(lines.at(3), range + " 0x1 -1 -1 0x10000003 0x1");
    // This line, after the receive range, ends that range list.
    QCOMPARE(lines.at(4), QByteArray("0 0 0 0 0 0 0"));
    QCOMPARE(lines.at(5), lines.at(3));             // transmit range
    QCOMPARE(lines.at(7), QByteArray("0x1 5000"));  // the 5 kHz step
    QCOMPARE(lines.at(9), QByteArray("0x1 10000")); // the AM filter
    QVERIFY(lines.contains("ptt_type=0x1"));        // push-to-talk by command
    QVERIFY(lines.contains("targetable_vfo=0x0"));

    QByteArray extended;
    remote.session.handleLine("+\\dump_state", extended);
    // The extended form wraps the very same block in a header line and RPRT 0.
    QCOMPARE(extended, "dump_state:\n" + block + "RPRT 0\n");
    // Neither dump loads anything onto the radio.
    QCOMPARE(remote.station.log(), QStringList{});

    // The advertised range and what F accepts are the same band, checked at its edges.
    for (const QByteArray& hz : taken) {
        QCOMPARE(remote.run({"F " + hz}), QByteArray("RPRT 0\n"));
    }
    for (const QByteArray& hz : refused) {
        QCOMPARE(remote.run({"F " + hz}), QByteArray("RPRT -1\n"));
    }
}

// dump_caps is for people: Hamlib 4.5's layout, the band F takes, and like
// rigctld an RPRT line in both forms.
void RigctlSessionTest::readableCapabilities() {
    Remote remote("VFO");
    QByteArray text;
    remote.session.handleLine("\\dump_caps", text);
    QVERIFY2(text.startsWith("Caps dump for model: 2\nModel name:\tZELVAR\n"), text.constData());
    QVERIFY2(text.contains("TX ranges #1 for ZELVAR:\n\t27000000 Hz - 27450000 Hz\n"),
             text.constData());
    QVERIFY2(text.contains("\nMode list: AM \n"), text.constData());
    // Like rigctld, the plain form also ends with an RPRT line.
    QVERIFY2(text.endsWith("\n\nOverall backend warnings: 0   \nRPRT 0\n"), text.constData());
    QByteArray separated;
    remote.session.handleLine(";\\dump_caps", separated);
    // In the separator form only the header is joined with ;. The body, RPRT line included, is
    // byte for byte the plain form, line feeds and all.
    QCOMPARE(separated, "dump_caps:;" + text);
}

// The CRCs are zlib's crc32 of the lines before them, computed apart.
void RigctlSessionTest::rigInformation_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArray>("information");

    // In VFO mode VFOA receives and transmits, and the MEM line shows 27010000, the same channel V
    // MEM reports from the VFO.
    QTest::newRow("VFO") << "VFO" << QByteArrayList{}
                         << QByteArray("VFO=VFOA Freq=27200000 Mode=AM Width=10000 RX=1 TX=1\n"
                                       "VFO=MEM Freq=27010000 Mode=AM Width=10000 RX=0 TX=0\n"
                                       "Split=0 SatMode=0\nRig=ZELVAR\nApp=Hamlib\n"
                                       "Version=20210506 1.0.0\nCRC=0x24d652bf\n\n");
    // Keyed on channel 3, the MEM line carries the transmit frequency 27130000 and takes RX and
    // TX, while VFOA shows 0 for both.
    QTest::newRow("a channel, transmitting")
        << "M3" << QByteArrayList{"T 1"}
        << QByteArray("VFO=VFOA Freq=27200000 Mode=AM Width=10000 RX=0 TX=0\n"
                      "VFO=MEM Freq=27130000 Mode=AM Width=10000 RX=1 TX=1\n"
                      "Split=0 SatMode=0\nRig=ZELVAR\nApp=Hamlib\n"
                      "Version=20210506 1.0.0\nCRC=0x82fdb138\n\n");
}

void RigctlSessionTest::rigInformation() {
    QFETCH(QString, start);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, information);

    Remote remote(start);
    // The replies to these lines are discarded; only their effect on the radio counts.
    remote.run(before);
    QCOMPARE(remote.run({"\\get_rig_info"}), information);
    // The extended form adds a header and RPRT 0 around the unchanged block, CRC line included.
    QCOMPARE(remote.run({"+\\get_rig_info"}), "get_rig_info:\n" + information + "RPRT 0\n");
}

// Builds a main on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(RigctlSessionTest)
#include "rigctlSessionTest.moc"
