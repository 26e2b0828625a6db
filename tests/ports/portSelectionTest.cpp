// SPDX-License-Identifier: GPL-3.0-or-later
// Which port the program drives: what "auto" picks from the ports
// libieee1284 lists, that a port found or named is opened or refused (never
// quietly swapped for the simulation), and the texts that tell the operator
// why a port cannot be used.
#include "ports/portSelection.h"
#include "ports/ieee1284Messages.h"
#include "ports/ieee1284Port.h"
#include "ports/simulatedRadio.h"
#include "ports/tracePort.h"
#include "support/recorderPort.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <ieee1284.h>

namespace {

// A port the kernel lists; without ppdev, its device file is not there.
PortCandidate kernelPort(const char* name, unsigned long base, bool deviceFileExists = true) {
    // The device file is /dev/ and the name, e.g. parport0 gives /dev/parport0; the fourth field
    // is true here and false in directPort, and the fifth is deviceFileExists.
    return {QString::fromLatin1(name), base,
            QStringLiteral("/dev/%1").arg(QString::fromLatin1(name)), true, deviceFileExists};
}

// One of libieee1284's guesses for direct I/O, listed whether or not a port is there.
PortCandidate directPort(unsigned long base) {
    // The name is the base in lower-case hex after "0x", e.g. 0x378 gives "0x378"; the device file
    // is /dev/port for every guess, and the fifth field is left to its default.
    return {QStringLiteral("0x%1").arg(base, 0, 16), base, QStringLiteral("/dev/port"), false};
}

// A fixed list of ports; opening one gives a recorder, or fails as told.
class FakeDirectory : public PortDirectory {
public:
    std::vector<PortCandidate> ports;
    // An empty name matches no request, so nothing is refused unless a test sets this.
    QString refuse; // the name whose opening fails
    QStringList opened;
    // Counts calls to list(), so simulationNeedsNoPortList can show that "sim" never asks for the
    // list.
    int listed = 0;
    std::vector<QString> files; // the ppdev device files there are

    std::vector<PortCandidate> list() override {
        ++listed;
        return ports;
    }
    // The name is recorded before the refusal, so a failed open still shows in opened; tests use
    // this to count the tries.
    std::unique_ptr<Port> open(const QString& name) override {
        opened << name;
        if (name == refuse) {
            throw PortOpenError(QStringLiteral("cannot open %1: permission denied").arg(name));
        }
        return std::make_unique<RecorderPort>();
    }
    std::vector<QString> deviceFiles() override { return files; }
};

// Only libieee1284's three guesses and no kernel port: auto treats this as no port at all.
const std::vector<PortCandidate> noKernelPorts = {directPort(0x278), directPort(0x378),
                                                  directPort(0x3bc)};

} // namespace

class PortSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void autoPicks_data();
    void autoPicks();
    void autoWithoutPortsDrivesTheSimulation();
    void autoSaysWhyItSimulates_data();
    void autoSaysWhyItSimulates();
    void foundPortThatFailsIsAnError_data();
    void foundPortThatFailsIsAnError();
    void namedPorts();
    void simulationNeedsNoPortList();
    void traceWrapsThePort();
    void unknownNames_data();
    void unknownNames();
    void failureTexts_data();
    void failureTexts();
    void directIoTexts_data();
    void directIoTexts();
    void statusIsTheRawRegister_data();
    void statusIsTheRawRegister();
    void unknownRealPortIsRefused();
};

// The rows show the rule: among kernel ports whose device file exists, the one at 0x378 wins, else
// the first in list order; direct-I/O candidates are never picked, even at 0x378.
void PortSelectionTest::autoPicks_data() {
    QTest::addColumn<std::vector<PortCandidate>>("ports");
    QTest::addColumn<QString>("picked"); // empty: none

    QTest::newRow("nothing listed") << std::vector<PortCandidate>{} << QString();
    QTest::newRow("only direct-I/O candidates") << noKernelPorts << QString();
    QTest::newRow("the kernel's port at 0x378, not the first")
        << std::vector<PortCandidate>{kernelPort("parport0", 0x278), kernelPort("parport1", 0x378)}
        << QStringLiteral("parport1");
    QTest::newRow("no port at 0x378: the first kernel port")
        << std::vector<PortCandidate>{directPort(0x378), kernelPort("parport0", 0x278),
                                      kernelPort("parport1", 0x3bc)}
        << QStringLiteral("parport0");
    QTest::newRow("a direct 0x378 listed first does not win")
        << std::vector<PortCandidate>{directPort(0x278), directPort(0x378),
                                      kernelPort("parport0", 0xd000), kernelPort("parport1", 0x378)}
        << QStringLiteral("parport1");
    // A base of 0 is not 0x378, so the only kernel port is taken as the first one.
    QTest::newRow("a kernel port with no known base")
        << std::vector<PortCandidate>{directPort(0x378), kernelPort("parport0", 0)}
        << QStringLiteral("parport0");
    // Without its device file a port is passed over even at 0x378, and the next kernel port is
    // taken.
    QTest::newRow("the port at 0x378 without its device file is passed over")
        << std::vector<PortCandidate>{kernelPort("parport0", 0x378, false),
                                      kernelPort("parport1", 0x278)}
        << QStringLiteral("parport1");
    QTest::newRow("kernel ports without device files")
        << std::vector<PortCandidate>{kernelPort("parport0", 0x378, false)} << QString();
}

// The choice is checked twice: autoPort on the list, and openPort with default options, which must
// open the picked name and nothing else, or, with none, give the simulated radio without trying
// any open.
void PortSelectionTest::autoPicks() {
    QFETCH(std::vector<PortCandidate>, ports);
    QFETCH(QString, picked);

    const PortCandidate* chosen = autoPort(ports);
    QCOMPARE(chosen == nullptr ? QString() : chosen->name, picked);

    FakeDirectory directory;
    directory.ports = ports;
    // Default options select automatically: options.port is left unset, yet the picked port is
    // opened.
    std::unique_ptr<Port> port = openPort(PortOptions{}, directory);
    if (picked.isEmpty()) {
        QVERIFY(dynamic_cast<SimulatedRadio*>(port.get()) != nullptr);
        QVERIFY(directory.opened.isEmpty());
    } else {
        QCOMPARE(directory.opened, QStringList{picked});
    }
}

void PortSelectionTest::autoWithoutPortsDrivesTheSimulation() {
    FakeDirectory directory;
    directory.ports = noKernelPorts;
    PortOptions options;
    // simBusy lists the channels, in kHz, that the simulation reports busy; its description echoes
    // them.
    options.simBusy = {27205};
    std::unique_ptr<Port> port = openPort(options, directory);
    auto* radio = dynamic_cast<SimulatedRadio*>(port.get());
    QVERIFY(radio != nullptr);
    QVERIFY(port->description().contains(QStringLiteral("simulated radio")));
    QVERIFY(port->description().contains(QStringLiteral("27205")));
    QVERIFY(port->description().contains(QStringLiteral("no parallel port found")));
}

// Each row fills exactly one of reason and refusal: with a reason the simulation must be given and
// its description must say it, and with a refusal openPort must throw a text starting with it.
void PortSelectionTest::autoSaysWhyItSimulates_data() {
    QTest::addColumn<std::vector<PortCandidate>>("ports");
    QTest::addColumn<std::vector<QString>>("files");
    QTest::addColumn<QString>("reason"); // empty: refused instead
    QTest::addColumn<QString>("refusal");

    QTest::newRow("nothing at all") << std::vector<PortCandidate>{} << std::vector<QString>{}
                                    << "no parallel port found: the kernel lists none" << QString();
    QTest::newRow("only libieee1284's guesses")
        << noKernelPorts << std::vector<QString>{}
        << "no parallel port found: the kernel lists none" << QString();
    // The kernel lists the port, but its device file is missing: the reason names the port and its
    // base and says to load ppdev.
    QTest::newRow("a kernel port, ppdev not loaded")
        << std::vector<PortCandidate>{kernelPort("parport0", 0x378, false)}
        << std::vector<QString>{}
        << "no /dev/parportN device file: the kernel has parport0 at 0x378, but its ppdev driver "
           "is not loaded: sudo modprobe ppdev"
        << QString();
    // Two such ports are joined with "and", each with its base.
    QTest::newRow("two kernel ports, ppdev not loaded")
        << std::vector<PortCandidate>{kernelPort("parport0", 0x378, false),
                                      kernelPort("parport1", 0x278, false)}
        << std::vector<QString>{} << "the kernel has parport0 at 0x378 and parport1 at 0x278, but"
        << QString();
    // A device file with no listed port behind it is refused, not simulated.
    QTest::newRow("a device file with no port behind it")
        << std::vector<PortCandidate>{} << std::vector<QString>{"/dev/parport0"} << QString()
        << "cannot drive /dev/parport0: the device file is there, but the kernel lists no "
           "parallel port behind it";
}

void PortSelectionTest::autoSaysWhyItSimulates() {
    QFETCH(std::vector<PortCandidate>, ports);
    QFETCH(std::vector<QString>, files);
    QFETCH(QString, reason);
    QFETCH(QString, refusal);

    FakeDirectory directory;
    directory.ports = ports;
    directory.files = files;
    try {
        std::unique_ptr<Port> port = openPort(PortOptions{}, directory);
        // Reached only when openPort returned, so a row that expects a refusal fails here, showing
        // the description.
        QVERIFY2(!reason.isEmpty(), qPrintable(port->description()));
        QVERIFY(dynamic_cast<SimulatedRadio*>(port.get()) != nullptr);
        QVERIFY2(port->description().contains(reason), qPrintable(port->description()));
    } catch (const PortOpenError& error) {
        QVERIFY2(!refusal.isEmpty(), error.what());
        QVERIFY2(QString::fromUtf8(error.what()).startsWith(refusal), error.what());
    }
    // No row tries to open a port, whether it simulates or refuses.
    QVERIFY(directory.opened.isEmpty());
}

// Whether a port is found by auto or named, a failed open must throw, never fall back to the
// simulation.
void PortSelectionTest::foundPortThatFailsIsAnError_data() {
    QTest::addColumn<QString>("request");
    QTest::newRow("found by auto") << QStringLiteral("auto");
    QTest::newRow("named") << QStringLiteral("parport0");
    QTest::newRow("named direct I/O") << QStringLiteral("0x378");
}

void PortSelectionTest::foundPortThatFailsIsAnError() {
    QFETCH(QString, request);
    FakeDirectory directory;
    directory.ports = {directPort(0x378), kernelPort("parport0", 0x378)};
    // For "auto" the refused port is parport0, the kernel port at 0x378 that auto picks from this
    // list; otherwise it is the named port itself.
    directory.refuse = request == QLatin1String("auto") ? QStringLiteral("parport0") : request;
    PortOptions options;
    options.port = request;
    QVERIFY_THROWS_EXCEPTION(PortOpenError, openPort(options, directory));
    // Exactly one open was tried: no other candidate is tried after the failure.
    QCOMPARE(directory.opened, QStringList{directory.refuse});
}

void PortSelectionTest::namedPorts() {
    FakeDirectory directory;
    directory.ports = {directPort(0x378), kernelPort("parport0", 0x278)};
    PortOptions options;

    // Named, the direct-I/O guess is opened, although auto would pass over it.
    options.port = QStringLiteral("0x378"); // a direct-I/O port when named
    QVERIFY(openPort(options, directory) != nullptr);
    QCOMPARE(directory.opened, QStringList{QStringLiteral("0x378")});

    // parport7 is not listed, so the refusal names the kernel's ports with base and device file,
    // and no open is tried.
    options.port = QStringLiteral("parport7");
    try {
        openPort(options, directory);
        QFAIL("opened a port that is not there");
    } catch (const PortOpenError& error) {
        const QString text = QString::fromUtf8(error.what());
        QVERIFY2(text.startsWith(QStringLiteral("no parallel port named parport7; the kernel's "
                                                "ports here: parport0 at 0x278 (/dev/parport0)")),
                 error.what());
    }
    // Still only the earlier open of 0x378: the unknown name reached no open.
    QCOMPARE(directory.opened.size(), qsizetype(1));
}

void PortSelectionTest::simulationNeedsNoPortList() {
    FakeDirectory directory;
    directory.ports = {kernelPort("parport0", 0x378)};
    PortOptions options;
    options.port = QStringLiteral("sim");
    // "sim" gives the simulated radio even with a kernel port listed, and never asks for the list.
    QVERIFY(dynamic_cast<SimulatedRadio*>(openPort(options, directory).get()) != nullptr);
    QCOMPARE(directory.listed, 0);
}

// With a trace path, the returned port is a TracePort around the chosen one, and its description
// names both; a path in a missing folder is refused when the port is opened.
void PortSelectionTest::traceWrapsThePort() {
    QTemporaryDir dir;
    FakeDirectory directory;
    PortOptions options;
    options.port = QStringLiteral("sim");
    options.trace = dir.filePath(QStringLiteral("t.log"));
    std::unique_ptr<Port> port = openPort(options, directory);
    QVERIFY(dynamic_cast<TracePort*>(port.get()) != nullptr);
    QVERIFY(port->description().contains(QStringLiteral("simulated radio")));
    QVERIFY(port->description().contains(options.trace));

    options.trace = dir.filePath(QStringLiteral("missing/t.log"));
    QVERIFY_THROWS_EXCEPTION(PortOpenError, openPort(options, directory));
}

void PortSelectionTest::unknownNames_data() {
    QTest::addColumn<std::vector<PortCandidate>>("ports");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("saysNot");

    // parport1 has no device file, so it is named with its base and no file in parentheses.
    QTest::newRow("the kernel's ports are named")
        << std::vector<PortCandidate>{kernelPort("parport0", 0x378),
                                      kernelPort("parport1", 0x278, false)}
        << "no parallel port named nosuch; the kernel's ports here: parport0 at 0x378 "
           "(/dev/parport0) and parport1 at 0x278. --port=sim drives the simulated radio."
        << "guess";
    // With only direct-I/O candidates, their bases are listed in list order and called guesses,
    // not ports here.
    QTest::newRow("libieee1284's guesses are called guesses")
        << noKernelPorts
        << "no parallel port named nosuch: the kernel lists no parallel port here. libieee1284 "
           "only guesses at 0x278, 0x378 and 0x3bc for direct I/O, whether or not a port is "
           "there (--port=0x378 tries one, as root). --port=sim drives the simulated radio."
        << "the ports here";
    QTest::newRow("nothing listed")
        << std::vector<PortCandidate>{}
        << "no parallel port named nosuch: the kernel lists no parallel port here. --port=sim "
           "drives the simulated radio."
        << "guess";
}

// The whole text is compared, and saysNot checks that the other row's wording does not appear.
void PortSelectionTest::unknownNames() {
    QFETCH(std::vector<PortCandidate>, ports);
    QFETCH(QString, says);
    QFETCH(QString, saysNot);

    FakeDirectory directory;
    directory.ports = ports;
    PortOptions options;
    options.port = QStringLiteral("nosuch");
    try {
        openPort(options, directory);
        QFAIL("opened a port that is not there");
    } catch (const PortOpenError& error) {
        const QString text = QString::fromUtf8(error.what());
        QCOMPARE(text, says);
        QVERIFY2(!text.contains(saysNot), error.what());
    }
}

// stage is the step that failed, error is libieee1284's code, sysErrno the errno behind it; each
// piece in says must appear in the text.
void PortSelectionTest::failureTexts_data() {
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("sysErrno");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("no permission on /dev/parport0")
        << "open" << int(E1284_INIT) << EACCES
        << QStringList{"cannot open parport0 (/dev/parport0): permission denied", "group lp",
                       "sudo usermod -aG lp $USER", "log out and in again",
                       "PORT ACCESS in man zelvar"};
    QTest::newRow("held by another program")
        << "claim" << int(E1284_SYS) << EBUSY
        << QStringList{"cannot claim parport0 (/dev/parport0): the port is in use by another "
                       "program",
                       "PORT ACCESS in man zelvar"};
    // ENXIO at claim means another driver holds the port, while ENXIO at open, below, means no
    // port answers: the same errno reads differently by stage.
    QTest::newRow("held by the printer driver")
        << "claim" << int(E1284_SYS) << ENXIO
        << QStringList{"another driver uses the port", "sudo modprobe -r lp"};
    QTest::newRow("ppdev not loaded")
        << "open" << int(E1284_INIT) << ENOENT
        << QStringList{"its device file /dev/parport0 is missing", "sudo modprobe ppdev",
                       "PORT ACCESS in man zelvar"};
    QTest::newRow("no port behind the device file")
        << "open" << int(E1284_INIT) << ENXIO
        << QStringList{"no port answers", "No such device or address", "modprobe parport_pc"};
    // An errno with no case of its own gives its system text in parentheses: EIO gives
    // "Input/output error".
    QTest::newRow("some other failure")
        << "open" << int(E1284_SYS) << EIO
        << QStringList{"cannot open parport0 (/dev/parport0): the system refused "
                       "(Input/output error)."};
}

void PortSelectionTest::failureTexts() {
    QFETCH(QString, stage);
    QFETCH(int, error);
    QFETCH(int, sysErrno);
    QFETCH(QStringList, says);

    // The candidate is parport0 at 0x378, so its name and its device file /dev/parport0 appear in
    // the texts.
    const QString text = portFailureText(kernelPort("parport0", 0x378),
                                         stage.toLatin1().constData(), error, sysErrno);
    for (const QString& part : says) {
        QVERIFY2(text.contains(part), qPrintable(text));
    }
}

// ioperm and devPort are the errnos of the two ways direct I/O is tried, each quoted with its
// system text.
void PortSelectionTest::directIoTexts_data() {
    QTest::addColumn<int>("ioperm");
    QTest::addColumn<int>("devPort");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("not root") << EPERM << EACCES
                              << QStringList{
                                     "cannot open 0x378: the kernel lists no parallel port here",
                                     "only libieee1284's guess",
                                     "ioperm at 0x378 failed (Operation not permitted)",
                                     "opening /dev/port failed (Permission denied)",
                                     "sudo modprobe parport_pc ppdev"};
    QTest::newRow("root, with neither there")
        << ENOSYS << ENOENT
        << QStringList{"ioperm at 0x378 failed (Function not implemented)",
                       "opening /dev/port failed (No such file or directory)"};
}

void PortSelectionTest::directIoTexts() {
    QFETCH(int, ioperm);
    QFETCH(int, devPort);
    QFETCH(QStringList, says);

    const QString text = directIoFailureText(directPort(0x378), ioperm, devPort);
    for (const QString& part : says) {
        QVERIFY2(text.contains(part), qPrintable(text));
    }
    // No text says "root rights", whatever the errnos.
    QVERIFY2(!text.contains(QStringLiteral("root rights")), qPrintable(text));
}

// libieee1284 gives pin levels, while the register holds bit 7 inverted: 0x78 has bit 7 clear, so
// it gives 0x78 | 0x80 = 0xF8, the other bits unchanged.
void PortSelectionTest::statusIsTheRawRegister_data() {
    QTest::addColumn<int>("library"); // pin levels, as libieee1284 gives them
    QTest::addColumn<int>("reg");     // the register, bit 7 the inverted BUSY pin

    QTest::newRow("BUSY pin low: bit 7 set") << 0x00 << 0x80;
    QTest::newRow("BUSY pin high: bit 7 clear") << 0x80 << 0x00;
    QTest::newRow("other bits kept") << 0x78 << 0xF8;
}

void PortSelectionTest::statusIsTheRawRegister() {
    QFETCH(int, library);
    QFETCH(int, reg);
    QCOMPARE(int(registerStatusFromLibrary(library)), reg);
}

// Ieee1284Port is built directly with a name libieee1284 does not list; the refusal must name it.
void PortSelectionTest::unknownRealPortIsRefused() {
    try {
        Ieee1284Port port(QStringLiteral("no-such-port"));
        QFAIL("opened a port libieee1284 does not list");
    } catch (const PortOpenError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("no-such-port")),
                 error.what());
    }
}

QTEST_GUILESS_MAIN(PortSelectionTest)
#include "portSelectionTest.moc"
