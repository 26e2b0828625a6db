// The real program on a private X server: PUSH TO TALK held with the mouse
// (through the XTEST extension), then the run ended by SIGTERM or by the
// window's close box. The trace must end with the transmitter released.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The data-register bytes of a text trace, in order.
QList<QByteArray> traceWrites(const QString& path) {
    QFile trace(path);
    QList<QByteArray> writes;
    if (!trace.open(QIODevice::ReadOnly)) {
        return writes;
    }
    for (const QByteArray& line : trace.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[1] == "W") {
            writes << fields[2];
        }
    }
    return writes;
}

// The program's main window: the one mapped top-level window of 393 x 105.
Window findMainWindow(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && attributes.width == 393 &&
            attributes.height == 105) {
            found = children[i];
        }
    }
    XFree(children);
    return found;
}

} // namespace

class ExitReleaseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitWhileKeyed_data();
    void exitWhileKeyed();

private:
    QProcess server_;
    QString display_;
};

void ExitReleaseTest::initTestCase() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        QSKIP("Xvfb is not installed");
    }
    // -noreset: the server stays up between the runs, when no client is left.
    server_.start(xvfb,
                  {QStringLiteral("-noreset"), QStringLiteral("-displayfd"), QStringLiteral("1"),
                   QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(server_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(server_.canReadLine(), 20000);
    display_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine().trimmed());
}

void ExitReleaseTest::cleanupTestCase() {
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        server_.waitForFinished(10000);
    }
}

void ExitReleaseTest::exitWhileKeyed_data() {
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QString>("ending");
    QTest::newRow("keyed, SIGTERM") << true << "SIGTERM";
    QTest::newRow("keyed, close box") << true << "close";
    QTest::newRow("receiving, SIGTERM") << false << "SIGTERM";
}

void ExitReleaseTest::exitWhileKeyed() {
    QFETCH(bool, keyed);
    QFETCH(QString, ending);

    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("run.log"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELVAR_PROGRAM),
                  {QStringLiteral("--port=sim"), QStringLiteral("--trace=") + trace});
    QVERIFY(program.waitForStarted());
    // The first poll tick's load: the run is up and its window shown.
    QTRY_VERIFY_WITH_TIMEOUT(traceWrites(trace).size() >= 110, 30000);

    DisplayPtr display(XOpenDisplay(display_.toLocal8Bit().constData()));
    QVERIFY(display != nullptr);
    Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = findMainWindow(display.get())) != 0, 10000);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 196, 88, &x, &y,
                          &child);

    if (keyed) {
        // Press the left button on PUSH TO TALK and keep it held.
        XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
        XFlush(display.get());
        QTRY_VERIFY_WITH_TIMEOUT(traceWrites(trace).value(traceWrites(trace).size() - 1) == "10",
                                 10000);
    }
    const qsizetype before = traceWrites(trace).size();

    if (ending == u"SIGTERM") {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    } else {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display.get(), window, False, NoEventMask, &close);
        XFlush(display.get());
    }
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    if (keyed) {
        XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
        XFlush(display.get());
    }

    const QList<QByteArray> writes = traceWrites(trace);
    if (keyed) {
        // Straight from keyed to released: no release handler ran in between.
        QCOMPARE(writes.size(), before + 1);
        QCOMPARE(writes.value(writes.size() - 2), QByteArray("10"));
        QCOMPARE(writes.last(), QByteArray("00"));
    } else {
        QCOMPARE(writes.size(), before);
        QCOMPARE(writes.last(), QByteArray("01"));
    }
}

QTEST_GUILESS_MAIN(ExitReleaseTest)
#include "exitReleaseTest.moc"
