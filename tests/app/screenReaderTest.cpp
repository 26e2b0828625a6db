// SPDX-License-Identifier: GPL-3.0-or-later
// What Orca itself says while the operator drives the real program by keys:
// on a private desktop (Xvfb, openbox, a session bus and the accessibility
// bus) with the screen reader turned on, Orca runs with settings of the
// test's own and its debug log, where every utterance is a SPEECH OUTPUT
// line whether or not a speech synthesizer is there to voice it. The lines
// each key brings are compared with a table, in order and nothing else.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <array>

#include "support/desktopSession.h" // after the Qt headers

namespace {

// Orca's settings: no key echo (the table is about what the program says,
// not the keys), no braille display to look for.
const QByteArray orcaSettings = R"({
    "general": {"enableKeyEcho": false, "enableBraille": false, "firstStart": false},
    "profiles": {"default": {"profile": ["Default", "default"],
                             "pronunciations": {}, "keybindings": {}}},
    "pronunciations": {},
    "keybindings": {}
})";

// Loaded by Orca from its settings folder: the debug log is read while
// Orca writes it, so every line goes to the file at once.
const QByteArray orcaCustomizations = R"(import orca.debug
if orca.debug.debugFile is not None:
    orca.debug.debugFile.flush()
    orca.debug.debugFile = open(orca.debug.debugFile.name, "a", buffering=1)
)";

// The utterances of an Orca debug log, read on as it grows.
class SpeechLog {
public:
    explicit SpeechLog(QString path) : path_(std::move(path)) {}

    // Everything said since the last skip.
    QStringList fresh() const { return all().mid(consumed_); }
    void skip(qsizetype count) { consumed_ += count; }
    void skipAll() { consumed_ = all().size(); }
    bool saidSince(const QString& text) const { return fresh().contains(text); }
    bool logged(const QString& text) const {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8());
    }

private:
    QStringList all() const {
        static const QRegularExpression utterance(QStringLiteral("SPEECH OUTPUT: '(.*)'"
                                                                 "(\\{.*\\}| voice=.*)?$"));
        QFile file(path_);
        QStringList said;
        if (!file.open(QIODevice::ReadOnly)) {
            return said;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QRegularExpressionMatch match = utterance.match(QString::fromUtf8(line));
            if (match.hasMatch()) {
                said << match.captured(1);
            }
        }
        return said;
    }

    QString path_;
    qsizetype consumed_ = 0;
};

const QString pushToTalkDescription =
    QStringLiteral("Transmits while a key or a mouse button is held on it; letting go receives.");

const QString sliderDescription =
    QStringLiteral("An arrow key on PUSH TO TALK brings the focus here; then the arrow keys, "
                   "Page Up, Page Down, Home and End tune, and Tab goes back.");

QString notification(const QString& text) {
    return QStringLiteral("notification %1.").arg(text);
}

QString channel(int k, const char* name) {
    return notification(QStringLiteral("Memory channel %1, %2").arg(k).arg(QLatin1String(name)));
}

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString missing = session_.start();
        if (!missing.isEmpty()) {
            QSKIP(qPrintable(missing));
        }
        if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty()) {
            QSKIP("needs the screen reader (Debian: orca)");
        }
        QVERIFY(session_.setScreenReaderEnabled());

        const QString prefs = QDir(session_.home()).filePath(QStringLiteral("orca"));
        QVERIFY(QDir().mkpath(prefs));
        QFile settings(QDir(prefs).filePath(QStringLiteral("user-settings.conf")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(orcaSettings);
        settings.close();
        QFile customizations(QDir(prefs).filePath(QStringLiteral("orca-customizations.py")));
        QVERIFY(customizations.open(QIODevice::WriteOnly));
        customizations.write(orcaCustomizations);
        customizations.close();
        QProcessEnvironment orcaEnvironment = session_.environment();
        // Where no speech server listens: Orca then starts none, and logs
        // what it would have said all the same.
        orcaEnvironment.insert(
            QStringLiteral("SPEECHD_ADDRESS"),
            QStringLiteral("unix_socket:%1/no-speech-server").arg(session_.home()));
        DesktopSession::endsWithTheTest(orca_);
        orca_.setProcessEnvironment(orcaEnvironment);
        orca_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        orca_.start(QStringLiteral("orca"),
                    {QStringLiteral("-u"), prefs, QStringLiteral("--debug-file=") + logPath_});
        QVERIFY(orca_.waitForStarted());
        // Ready once its default script listens (which it logs). Orca runs
        // once per user and machine: a second one says so and ends.
        QTRY_VERIFY_WITH_TIMEOUT(speech_.logged(QStringLiteral("DEFAULT: activating script")) ||
                                     orca_.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(orca_.state() == QProcess::Running,
                 qPrintable(QStringLiteral("Orca ended at its start: %1")
                                .arg(QString::fromLocal8Bit(orca_.readAllStandardOutput()))));
        speech_.skipAll();

        QProcessEnvironment program = session_.environment();
        program.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QDir(session_.home()).filePath(QStringLiteral("zelvar-config")));
        DesktopSession::endsWithTheTest(program_);
        program_.setProcessEnvironment(program);
        // Channel 7 of the default table (27205 kHz) is busy, and so is the
        // VFO one step above its start (27200 kHz).
        program_.start(QStringLiteral(ZELVAR_PROGRAM),
                       {QStringLiteral("--port=sim"), QStringLiteral("--sim-busy=27205")});
        QVERIFY(program_.waitForStarted());
        // The simulated radio says when the first poll has tuned it.
        QTRY_VERIFY_WITH_TIMEOUT(programSaid("radio: receiving 27200 kHz"), 60000);

        XInput input(session_.display());
        QTRY_VERIFY_WITH_TIMEOUT((window_ = input.findClient(QStringLiteral("ZELVAR"))) != 0,
                                 30000);
        input.activate(window_);
        QTRY_VERIFY_WITH_TIMEOUT(speech_.saidSince(QStringLiteral("Push to talk push button.")),
                                 60000);
        // Whatever the start made Orca say comes before what it says of
        // the focus going to the slider and back, which changes nothing.
        press(input, XK_Right);
        QTRY_VERIFY_WITH_TIMEOUT(speech_.saidSince(sliderDescription), 30000);
        press(input, XK_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(speech_.fresh().endsWith(pushToTalkDescription), 30000);
        speech_.skipAll();
    }

    void cleanupTestCase() {
        session_.screenshot(QStringLiteral("screenReaderTest"));
        // Orca's log beside the screenshot, for a person to read.
        const QString kept = QStringLiteral(ZELVAR_SCREENSHOTS "/screenReaderTest-orca.log");
        QFile::remove(kept);
        QFile::copy(logPath_, kept);
        stop(program_);
        stop(orca_);
    }

    // One step of the operator's: keys (a name as X knows it, "down NAME"
    // and "up NAME" for a key held and let go) and all that Orca says of it.
    void eachChangeIsSpoken_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("spoken");
        // From the VFO, the channel button's handler selects channel 8 first.
        QTest::newRow("F3: channel 3, and nothing of channel 8 on the way")
            << QStringList{"F3"} << QStringList{channel(3, "ch 16cr")};
        QTest::newRow("F10: SCAN on, step by step to the busy channel, where it holds")
            << QStringList{"F10"}
            << QStringList{notification(QStringLiteral("Scan on")),
                           channel(4, "ch 17cr"),
                           channel(5, "ch 19ce"),
                           channel(6, "ch 20cr"),
                           channel(7, "ch 20ce"),
                           notification(QStringLiteral("Channel busy"))};
        QTest::newRow("F10: SCAN off")
            << QStringList{"F10"} << QStringList{notification(QStringLiteral("Scan off"))};
        const std::array<const char*, 8> names{"ch 1 cr", "ch 9 ce", "ch 16cr", "ch 17cr",
                                               "ch 19ce", "ch 20cr", "ch 20ce", "ch 22cr"};
        bool busy = true;
        for (int k = 1; k <= 8; ++k) {
            QStringList spoken{channel(k, names[static_cast<std::size_t>(k - 1)])};
            // The next poll says what the busy line says of the new channel.
            const bool busyHere = k == 7;
            if (busyHere != busy) {
                spoken << notification(busyHere ? QStringLiteral("Channel busy")
                                                : QStringLiteral("Channel free"));
                busy = busyHere;
            }
            QTest::addRow("F%d: channel %d", k, k)
                << QStringList{QStringLiteral("F%1").arg(k)} << spoken;
        }
        QTest::newRow("F9: the VFO again, where it was")
            << QStringList{"F9"}
            << QStringList{notification(QStringLiteral("Frequency 27200 kHz"))};
        // An arrow key on PUSH TO TALK gives the slider the focus, and the
        // slider then says its value itself, in kHz.
        QTest::newRow("Right: the focus on the tuning slider")
            << QStringList{"Right"}
            << QStringList{"Tuning, 27200 kHz slider 27200.", sliderDescription};
        QTest::newRow("Right: one step up, onto the busy channel")
            << QStringList{"Right"}
            << QStringList{"27205", notification(QStringLiteral("Channel busy"))};
        QTest::newRow("Left: one step down")
            << QStringList{"Left"}
            << QStringList{"27200", notification(QStringLiteral("Channel free"))};
        QTest::newRow("Tab: the focus back on PUSH TO TALK")
            << QStringList{"Tab"}
            << QStringList{"Push to talk push button.", pushToTalkDescription};
        QTest::newRow("space held: transmitting")
            << QStringList{"down space"}
            << QStringList{notification(QStringLiteral("Transmitting"))};
        QTest::newRow("space let go: receiving")
            << QStringList{"up space"} << QStringList{notification(QStringLiteral("Receiving"))};
        QTest::newRow("F10: SCAN on in the VFO, holding on the busy step")
            << QStringList{"F10"}
            << QStringList{notification(QStringLiteral("Scan on")),
                           notification(QStringLiteral("Frequency 27205 kHz")),
                           notification(QStringLiteral("Channel busy"))};
        QTest::newRow("space held while scanning: transmitting stops the scan")
            << QStringList{"down space"}
            << QStringList{notification(QStringLiteral("Transmitting. Scan off. Channel free"))};
        QTest::newRow("space let go: receiving, on the busy step")
            << QStringList{"up space"}
            << QStringList{notification(QStringLiteral("Receiving")),
                           notification(QStringLiteral("Channel busy"))};
        // The band limits: each slider named by its kHz label, its value in kHz.
        QTest::newRow("F11: the band-limits dialog, the upper limit's slider focused")
            << QStringList{"F11"}
            << QStringList{"Band limits dialog.", "Upper band limit, kHz slider 27450.",
                           "In 5 kHz steps, 50 kHz above the lower."};
        QTest::newRow("Left: the upper limit one step down")
            << QStringList{"Left"} << QStringList{"27445"};
        QTest::newRow("Tab: the lower limit's slider")
            << QStringList{"Tab"}
            << QStringList{"Lower band limit, kHz slider 27000.",
                           "In 5 kHz steps, 50 kHz below the upper."};
    }

    void eachChangeIsSpoken() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, spoken);
        XInput input(session_.display());
        QVERIFY(input.isOpen());
        for (const QString& key : keys) {
            const bool down = !key.startsWith(QLatin1String("up "));
            const bool up = !key.startsWith(QLatin1String("down "));
            const KeySym symbol = XStringToKeysym(qPrintable(key.section(u' ', -1)));
            QVERIFY(symbol != NoSymbol);
            if (down) {
                input.keyDown(symbol);
            }
            if (up) {
                input.keyUp(symbol);
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(speech_.fresh().size() >= spoken.size(), 30000);
        const QStringList said = speech_.fresh().mid(0, spoken.size());
        speech_.skip(spoken.size());
        QCOMPARE(said, spoken);
    }

private:
    static void press(XInput& input, KeySym key) {
        input.keyDown(key);
        input.keyUp(key);
    }
    bool programSaid(const char* text) {
        programErrors_ += program_.readAllStandardError();
        return programErrors_.contains(text);
    }

    DesktopSession session_{DesktopSession::Accessibility::On};
    QTemporaryDir logDir_;
    const QString logPath_ = logDir_.filePath(QStringLiteral("orca-debug.log"));
    SpeechLog speech_{logPath_};
    QProcess orca_;
    QProcess program_;
    QByteArray programErrors_;
    Window window_ = 0;
};

QTEST_GUILESS_MAIN(ScreenReaderTest)
#include "screenReaderTest.moc"
