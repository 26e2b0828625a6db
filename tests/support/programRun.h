// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real program run as a separate process, alone or under the host of an
// emulated device, and driven as an operator would through the remote
// control; what the tests of every link share (the zelvarProgramRun
// library).
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <csignal>
#include <cstdint>
#include <functional>
#include <vector>

namespace programRun {

// umockdev's ioctl sockets live in the testbed under TMPDIR, and a unix
// socket's path is short: a deep TMPDIR gives way to /tmp.
void useShortTmpdir();

// A FIFO in folder for an emulated device's commands (its host's
// --commands); empty when none can be made.
QString commandFifo(const QString& folder);

// Gives the device's host one command ("status 0x80"); false when it cannot.
bool sendCommand(const QString& fifo, const QByteArray& line);

uint16_t freePort();

// The bytes of a text trace: its writes, or its reads.
std::vector<uint8_t> traceBytes(const QString& path, char kind);

// Runs of the same byte taken as one: what a line did, whatever the number
// of polls that saw it.
std::vector<uint8_t> levels(const std::vector<uint8_t>& bytes);

QString hex(const std::vector<uint8_t>& bytes);

// One run of the program, on the emulated port (through its host, which
// hands signals on) or on its own, with a window on the offscreen platform
// or with no display at all; stdout and stderr kept.
class ProgramRun {
public:
    enum Display { Offscreen, None };

    // host: the emulated device's host program (emulatedParport ...), which
    // runs the program with its log in FOLDER/port.log; empty for the
    // program alone. platform: where the program's window opens instead of
    // display (QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY ...), when given.
    ProgramRun(const QString& folder, const QString& host, const QStringList& hostOptions,
               const QStringList& arguments, Display display = Offscreen,
               const QProcessEnvironment& platform = QProcessEnvironment());
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    QProcess& process() { return process_; }
    const QString& logPath() const { return log_; }
    const QString& errors();
    const QString& output();
    bool waitForErrors(const QString& text, int timeoutMs = 30000);
    bool waitForOutput(const QString& text, int timeoutMs = 30000);
    // Waits until the host's log has a line containing text.
    bool waitForLog(const QString& text, int timeoutMs = 30000);
    // Ends the run with a signal; its exit status, -1 when it does not end.
    int stop(int signal = SIGTERM);
    int finish();
    // The program's own process: under a host, the host's child; 0 when
    // there is none (yet).
    pid_t programPid() const;

private:
    bool logContains(const QString& text) const;

    QString folder_;
    QString log_;
    QProcess process_;
    QString errors_;
    QString output_;
    bool emulated_ = false;
};

// A remote-control client on the loopback address, one line a command.
class Remote {
public:
    bool connect(uint16_t port);
    // The command's first answer line.
    QString ask(const QString& command);

private:
    QTcpSocket socket_;
};

// The operator's actions of one run, through the remote control, with the
// answers they had.
QStringList operatorSession(Remote& remote);

// Waits for the first poll to have set the VFO up (and loaded it).
bool startedUp(Remote& remote);

// The channel the radio hears as busy in the operator's session, on the
// simulated radio and behind every link's emulated device.
inline const QString sessionBusy = QStringLiteral("--sim-busy=27205");

// The operator's session on a run started with --rigctl-port=tcpPort, from
// its first poll on, the run then ended by SIGTERM: the answers it had; none
// when it could not run or did not end well.
QStringList sessionOn(ProgramRun& run, uint16_t tcpPort);

// The operator's session on the simulated radio, its port accesses traced to
// trace: the answers it had; none when it could not run.
QStringList simulatedSession(const QString& folder, const QString& trace);

// A link's run of the operator's session against the simulated radio's
// (simAnswers, its trace): the same answers, the busy line come through from
// the radio behind the link, the same bytes written, the same levels read.
void checkSameAsSimulated(const QStringList& answers, const QStringList& simAnswers,
                          const std::vector<uint8_t>& writes, const std::vector<uint8_t>& reads,
                          const QString& trace);

// What the program says of a port lost while running.
inline const QString portLostText = QStringLiteral("The radio cannot be driven any more");

// What every link must do once its device is lost while the program runs,
// the loss said (portLostText, on standard error) and why (the link's
// words): said once; the key's state told as unknown when it was keyed; what
// needs the radio answers as an I/O error while what is the program's own
// still answers; the dead device asked nothing any more (busyReads counts
// the busy reads it was asked); a signal still ends the run, no box holds
// it, and the end says again that the key's state is unknown.
void checkLoss(ProgramRun& run, Remote& remote, const QString& why, bool keyed,
               const std::function<qsizetype()>& busyReads);

// A link's device lost while the program runs on the device's host.
struct Loss {
    // What a table of losses gives, row by row (addLossColumns()).
    QStringList hostOptions; // among them the faults the device starts with
    QByteArray fault;        // the host's command that ends the device; empty: hostOptions do
    bool keyed = false;      // the transmitter keyed over the remote control first
    QString finder;          // the remote command that meets the loss; empty: the poll
    QString why;             // the link's words for the loss
    // What the link's test adds.
    QString host;       // the device's host program
    QString portOption; // the program's --port=...
    QString keyWritten; // the line of the host's log that shows the key written
    QString finderAnswer = QStringLiteral("RPRT -6");
    // The busy reads the device's log (its path) holds.
    std::function<qsizetype(const QString&)> busyReads;
};

// The columns of a table of losses, as Loss names them.
void addLossColumns();

// The loss of the table's current row.
Loss currentLoss();

// Runs the program on the device until the loss, then checks what every link
// must do after it (checkLoss).
void checkLostWhileRunning(const Loss& loss);

} // namespace programRun
