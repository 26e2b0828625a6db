// Which port the program drives: what "auto" picks from the ports
// libieee1284 lists, that a port found or named is opened or refused (never
// quietly swapped for the simulation), and the texts that tell the operator
// why a port cannot be used.
#include "ports/portSelection.h"
#include "ports/ieee1284Port.h"
#include "ports/simulatedRadio.h"
#include "ports/tracePort.h"
#include "support/recorderPort.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <ieee1284.h>

namespace {

PortCandidate kernelPort(const char* name, unsigned long base) {
    return {QString::fromLatin1(name), base,
            QStringLiteral("/dev/%1").arg(QString::fromLatin1(name)), true};
}

// A direct-I/O candidate, as libieee1284 lists them whether or not a port is there.
PortCandidate directPort(unsigned long base) {
    return {QStringLiteral("0x%1").arg(base, 0, 16), base, QStringLiteral("/dev/port"), false};
}

// A fixed list of ports; opening one gives a recorder, or fails as told.
class FakeDirectory : public PortDirectory {
public:
    std::vector<PortCandidate> ports;
    QString refuse; // the name whose opening fails
    QStringList opened;
    int listed = 0;

    std::vector<PortCandidate> list() override {
        ++listed;
        return ports;
    }
    std::unique_ptr<Port> open(const QString& name) override {
        opened << name;
        if (name == refuse) {
            throw PortOpenError(QStringLiteral("cannot open %1: permission denied").arg(name));
        }
        return std::make_unique<RecorderPort>();
    }
};

const std::vector<PortCandidate> noKernelPorts = {directPort(0x278), directPort(0x378),
                                                  directPort(0x3bc)};

} // namespace

class PortSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void autoPicks_data();
    void autoPicks();
    void autoWithoutPortsDrivesTheSimulation();
    void foundPortThatFailsIsAnError_data();
    void foundPortThatFailsIsAnError();
    void namedPorts();
    void simulationNeedsNoPortList();
    void traceWrapsThePort();
    void failureTexts_data();
    void failureTexts();
    void statusIsTheRawRegister_data();
    void statusIsTheRawRegister();
    void unknownRealPortIsRefused();
};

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
    QTest::newRow("a kernel port with no known base")
        << std::vector<PortCandidate>{directPort(0x378), kernelPort("parport0", 0)}
        << QStringLiteral("parport0");
}

void PortSelectionTest::autoPicks() {
    QFETCH(std::vector<PortCandidate>, ports);
    QFETCH(QString, picked);

    const PortCandidate* chosen = autoPort(ports);
    QCOMPARE(chosen == nullptr ? QString() : chosen->name, picked);

    FakeDirectory directory;
    directory.ports = ports;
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
    options.simBusy = {27205};
    std::unique_ptr<Port> port = openPort(options, directory);
    auto* radio = dynamic_cast<SimulatedRadio*>(port.get());
    QVERIFY(radio != nullptr);
    QVERIFY(port->description().contains(QStringLiteral("simulated radio")));
    QVERIFY(port->description().contains(QStringLiteral("27205")));
    QVERIFY(port->description().contains(QStringLiteral("no parallel port found")));
}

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
    directory.refuse = request == QLatin1String("auto") ? QStringLiteral("parport0") : request;
    PortOptions options;
    options.port = request;
    QVERIFY_THROWS_EXCEPTION(PortOpenError, openPort(options, directory));
    QCOMPARE(directory.opened, QStringList{directory.refuse});
}

void PortSelectionTest::namedPorts() {
    FakeDirectory directory;
    directory.ports = {directPort(0x378), kernelPort("parport0", 0x278)};
    PortOptions options;

    options.port = QStringLiteral("0x378"); // a direct-I/O port when named
    QVERIFY(openPort(options, directory) != nullptr);
    QCOMPARE(directory.opened, QStringList{QStringLiteral("0x378")});

    options.port = QStringLiteral("parport7");
    try {
        openPort(options, directory);
        QFAIL("opened a port that is not there");
    } catch (const PortOpenError& error) {
        const QString text = QString::fromUtf8(error.what());
        QVERIFY2(text.contains(QStringLiteral("parport7")), error.what());
        QVERIFY2(text.contains(QStringLiteral("0x378, parport0")), error.what());
    }
    QCOMPARE(directory.opened.size(), qsizetype(1));
}

void PortSelectionTest::simulationNeedsNoPortList() {
    FakeDirectory directory;
    directory.ports = {kernelPort("parport0", 0x378)};
    PortOptions options;
    options.port = QStringLiteral("sim");
    QVERIFY(dynamic_cast<SimulatedRadio*>(openPort(options, directory).get()) != nullptr);
    QCOMPARE(directory.listed, 0);
}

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

void PortSelectionTest::failureTexts_data() {
    QTest::addColumn<bool>("kernel");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("sysErrno");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("no permission on /dev/parport0")
        << true << "open" << int(E1284_INIT) << EACCES
        << QStringList{"parport0 (/dev/parport0)", "permission denied", "'lp' group",
                       "PORT ACCESS in man zelvar"};
    QTest::newRow("held by another program")
        << true << "claim" << int(E1284_SYS) << EBUSY
        << QStringList{"claim parport0", "in use by another program", "PORT ACCESS in man zelvar"};
    QTest::newRow("ppdev not loaded") << true << "open" << int(E1284_INIT) << ENOENT
                                      << QStringList{"modprobe ppdev", "PORT ACCESS in man zelvar"};
    QTest::newRow("some other failure") << true << "open" << int(E1284_SYS) << EIO
                                        << QStringList{"the system refused", "Input/output error"};
    QTest::newRow("direct I/O") << false << "open" << int(E1284_INIT) << 0
                                << QStringList{"root", "--port=auto", "PORT ACCESS in man zelvar"};
}

void PortSelectionTest::failureTexts() {
    QFETCH(bool, kernel);
    QFETCH(QString, stage);
    QFETCH(int, error);
    QFETCH(int, sysErrno);
    QFETCH(QStringList, says);

    const PortCandidate port = kernel ? kernelPort("parport0", 0x378) : directPort(0x378);
    const QString text = portFailureText(port, stage.toLatin1().constData(), error, sysErrno);
    for (const QString& part : says) {
        QVERIFY2(text.contains(part), qPrintable(text));
    }
}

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
