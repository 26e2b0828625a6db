// SPDX-License-Identifier: GPL-3.0-or-later
// The real program and the real libieee1284 on the emulated parallel port,
// its window on a private X server, the transmitter keyed by a key held on
// PUSH TO TALK (XTEST) or by a client's "T 1": whatever ends the process
// then, a signal whose default action ends it, a crash, the X server or the
// Wayland compositor going away, the last byte the port took leaves the key
// line down, and the process still ends as it would have.
#include "support/emulatedParportLog.h"
#include "support/programRun.h"
#include "support/waylandCompositor.h"
#include "support/xServer.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "support/xInput.h" // after the Qt headers

namespace {

using namespace programRun;

const QString parportHost = QStringLiteral(ZELVAR_EMULATED_PARPORT);
const QSize mainWindowSize(393, 105);
const QString keyWritten = QStringLiteral("PPWDATA 0x10 = 0");

// How the transmitter is keyed.
enum Holder { HeldKey, RemoteKey };

// The last data byte the port took.
int lastWrite(const QString& log) {
    const std::vector<uint8_t> writes = EmulatedParportLog(log).writes();
    return writes.empty() ? -1 : writes.back();
}

// A run that Qt ends with exit() in the middle of its event loop leaves
// every object it holds to the end of the process, which an
// AddressSanitizer build's leak check would count as leaks.
void noLeakCheck(QProcessEnvironment& platform) {
    const QString options = qEnvironmentVariable("ASAN_OPTIONS");
    platform.insert(QStringLiteral("ASAN_OPTIONS"),
                    options + (options.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
}

QProcessEnvironment onXServer(const QString& display) {
    QProcessEnvironment platform;
    platform.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    platform.insert(QStringLiteral("DISPLAY"), display);
    noLeakCheck(platform);
    return platform;
}

// The program on the emulated port with the remote control, its window
// where platform says.
std::unique_ptr<ProgramRun> startOnPort(const QString& folder, uint16_t tcpPort,
                                        const QProcessEnvironment& platform) {
    return std::make_unique<ProgramRun>(
        folder, parportHost, QStringList{},
        QStringList{QStringLiteral("--port=parport0"),
                    QStringLiteral("--rigctl-port=%1").arg(tcpPort)},
        ProgramRun::Offscreen, platform);
}

// One run on the emulated port with its window on its own X server.
struct Run {
    explicit Run(const QString& folder)
        : tcpPort(freePort()), running(startOnPort(folder, tcpPort, onXServer(server.display()))),
          program(*running) {}

    // Keys the transmitter as holder does; false when it could not.
    bool key(Holder holder) {
        if (!remote.connect(tcpPort) || !startedUp(remote)) {
            return false;
        }
        if (holder == RemoteKey) {
            return remote.ask(QStringLiteral("T 1")) == u"RPRT 0" && program.waitForLog(keyWritten);
        }
        input = std::make_unique<XInput>(server.display());
        Window window = 0;
        if (!input->isOpen() ||
            !QTest::qWaitFor([&] { return (window = input->findWindow(mainWindowSize)) != 0; },
                             30000)) {
            return false;
        }
        input->focus(window);
        QTest::qWait(300);
        input->keyDown(XK_space);
        return program.waitForLog(keyWritten);
    }

    PrivateXServer server;
    uint16_t tcpPort;
    std::unique_ptr<ProgramRun> running;
    ProgramRun& program;
    Remote remote;
    std::unique_ptr<XInput> input;
};

} // namespace

class EndOfRunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        useShortTmpdir();
        if (PrivateXServer().display().isEmpty()) {
            QSKIP("needs Xvfb (Debian: xvfb)");
        }
    }

    void endedWhileKeyed_data() {
        QTest::addColumn<int>("holder");
        QTest::addColumn<int>("signal");     // 0: the X server goes away
        QTest::addColumn<QString>("ending"); // as the host saw the program end

        const std::vector<std::pair<int, const char*>> endings = {
            {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"},
            {SIGPIPE, "SIGPIPE"}, {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
            {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"}};
        for (const auto& [holder, who] :
             {std::pair{HeldKey, "PUSH TO TALK key"}, std::pair{RemoteKey, "T 1"}}) {
            for (const auto& [signal, name] : endings) {
                QTest::addRow("%s, %s", who, name)
                    << int(holder) << signal << QStringLiteral("signal %1").arg(signal);
            }
            QTest::addRow("%s, the X server gone", who)
                << int(holder) << 0 << QStringLiteral("exit 1");
        }
    }

    void endedWhileKeyed() {
        QFETCH(int, holder);
        QFETCH(int, signal);
        QFETCH(QString, ending);

        QTemporaryDir folder;
        Run run(folder.path());
        QVERIFY2(run.key(Holder(holder)), qPrintable(run.program.errors()));
        QCOMPARE(lastWrite(run.program.logPath()), 0x10);

        if (signal == 0) {
            run.input.reset();
            run.server.stop();
        } else {
            const pid_t pid = run.program.programPid();
            QVERIFY(pid > 0);
            ::kill(pid, signal);
        }
        run.program.finish();
        QVERIFY2(run.program.waitForLog(ending), qPrintable(run.program.errors()));
        QCOMPARE(lastWrite(run.program.logPath()), 0x00);
        QVERIFY2(!run.program.errors().contains(QStringLiteral("may still be keyed")),
                 qPrintable(run.program.errors()));
        if (signal == 0) {
            QVERIFY2(run.program.errors().contains(QStringLiteral("The X11 connection broke")),
                     qPrintable(run.program.errors()));
        }
    }

    // The wiring check raises the transmit key when asked: the signals whose
    // default ends the process take every line low first, then end it.
    void wiringCheckEndedWhileKeyed_data() {
        QTest::addColumn<int>("signal");
        for (const auto& [signal, name] :
             std::vector<std::pair<int, const char*>>{{SIGQUIT, "SIGQUIT"},
                                                      {SIGUSR1, "SIGUSR1"},
                                                      {SIGUSR2, "SIGUSR2"},
                                                      {SIGALRM, "SIGALRM"},
                                                      {SIGPIPE, "SIGPIPE"}}) {
            QTest::newRow(name) << signal;
        }
    }

    void wiringCheckEndedWhileKeyed() {
        QFETCH(int, signal);
        QTemporaryDir folder;
        ProgramRun run(folder.path(), parportHost, {},
                       {QStringLiteral("--line-test=key"), QStringLiteral("--port=parport0")},
                       ProgramRun::None);
        QVERIFY(run.process().waitForStarted());
        run.process().write("yes\n");
        run.process().closeWriteChannel();
        QVERIFY2(run.waitForLog(keyWritten), qPrintable(run.output() + run.errors()));
        QCOMPARE(lastWrite(run.logPath()), 0x10);

        const pid_t pid = run.programPid();
        QVERIFY(pid > 0);
        ::kill(pid, signal);
        run.finish();
        QVERIFY2(run.waitForLog(QStringLiteral("signal %1").arg(signal)),
                 qPrintable(run.output() + run.errors()));
        QCOMPARE(lastWrite(run.logPath()), 0x00);
    }

    // Qt's Wayland plugin ends the process with _exit() when the compositor
    // goes: no exit handler runs.
    void compositorGoneWhileKeyed() {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platforms/libqwayland-generic.so"))) {
            QSKIP("needs Qt's Wayland plugin (Debian: qt6-wayland)");
        }
        PrivateWaylandCompositor compositor;
        if (!compositor.running()) {
            QSKIP("needs weston (Debian: weston)");
        }
        QProcessEnvironment platform;
        platform.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        platform.insert(QStringLiteral("XDG_RUNTIME_DIR"), compositor.runtimeDir());
        platform.insert(QStringLiteral("WAYLAND_DISPLAY"),
                        QLatin1String(PrivateWaylandCompositor::socketName));
        noLeakCheck(platform);
        QTemporaryDir folder;
        const uint16_t tcpPort = freePort();
        const std::unique_ptr<ProgramRun> run = startOnPort(folder.path(), tcpPort, platform);
        Remote remote;
        QVERIFY2(remote.connect(tcpPort) && startedUp(remote), qPrintable(run->errors()));
        QCOMPARE(remote.ask(QStringLiteral("T 1")), QStringLiteral("RPRT 0"));
        QVERIFY(run->waitForLog(keyWritten));

        compositor.stop();
        run->finish();
        QVERIFY2(run->waitForLog(QStringLiteral("exit 1")), qPrintable(run->errors()));
        QCOMPARE(lastWrite(run->logPath()), 0x00);
        QVERIFY2(run->errors().contains(QStringLiteral("The Wayland connection broke")),
                 qPrintable(run->errors()));
        QVERIFY2(!run->errors().contains(QStringLiteral("may still be keyed")),
                 qPrintable(run->errors()));
    }
};

QTEST_GUILESS_MAIN(EndOfRunTest)
#include "endOfRunTest.moc"
