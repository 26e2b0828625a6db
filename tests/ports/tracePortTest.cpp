// SPDX-License-Identifier: GPL-3.0-or-later
// The trace around a port: the text log reads back to the very accesses,
// the value change dump is well formed and decodes (with sigrok-cli) back
// to the words loaded, and a trace that cannot be written, or a pipe read
// late, slowly or not at all, never stops the radio.
#include "ports/tracePort.h"
#include "ports/portOpenError.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "support/recorderPort.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A short session: two loads around a key-up, and some busy polls.
void session(Port& port) {
    StationState station;
    RadioLink link(station, port);
    link.loadSynthesizer(27200);
    link.busy();
    link.busy();
    station.transmitting = true;
    link.loadSynthesizer(27205);
    link.setTransmit(1);
    link.busy();
    station.transmitting = false;
    link.loadSynthesizer(26965);
    link.setTransmit(0);
    link.busy();
}

// Many loads, each followed by a busy poll, until done() says enough:
// a trace far longer than a pipe holds. The loads made.
int longSession(
    Port& port, int loads, const std::function<bool()>& done = [] { return false; }) {
    StationState station;
    RadioLink link(station, port);
    int made = 0;
    while (made < loads && !done()) {
        link.loadSynthesizer(made % 2 == 0 ? 27200 : 27205);
        link.busy();
        ++made;
    }
    return made;
}

// The accesses a text log tells of, in order; a line not of its form fails.
std::vector<RecorderPort::Access> textAccesses(const QStringList& lines) {
    const QRegularExpression form(QStringLiteral("^(\\d+) ([WR]) ([0-9A-F]{2})$"));
    std::vector<RecorderPort::Access> read;
    qint64 previous = -1;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = form.match(line);
        const qint64 ns = match.captured(1).toLongLong();
        if (!match.hasMatch() || ns < previous) {
            qWarning("not a line of the text log, or out of order: %s", qPrintable(line));
            return {};
        }
        previous = ns;
        read.push_back({match.captured(2) == QLatin1String("W"),
                        static_cast<uint8_t>(match.captured(3).toUInt(nullptr, 16))});
    }
    return read;
}

// Everything a pipe's reader gets until the writer's end closes.
QByteArray readToEnd(int fd) {
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, 1000);
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            return bytes;
        }
        if (n > 0) {
            bytes.append(buffer, n);
        }
    }
}

// The 20-bit word as the synthesizer takes it: N, A, closing bit.
uint32_t word(int n, int a) {
    return uint32_t(n) | uint32_t(a) << 12 | 1u << 19;
}

} // namespace

class TracePortTest : public QObject {
    Q_OBJECT

private slots:
    void textLogReadsBackToTheAccesses();
    void valueChangeDumpIsWellFormed();
    void sigrokDecodesTheLoadedWords();
    void unopenableFileIsRefused();
    void failingWriteStopsOnlyTheTrace_data();
    void failingWriteStopsOnlyTheTrace();
    void pipeReaderNeverHoldsTheRadio_data();
    void pipeReaderNeverHoldsTheRadio();

private:
    QTemporaryDir dir_;
};

void TracePortTest::textLogReadsBackToTheAccesses() {
    const QString path = dir_.filePath(QStringLiteral("session.log"));
    auto recorder = std::make_unique<RecorderPort>();
    RecorderPort& inner = *recorder;
    inner.scriptStatus({0x80, 0x7F, 0xFF, 0x00});
    std::vector<RecorderPort::Access> accesses;
    {
        TracePort trace(std::move(recorder), path);
        session(trace);
        accesses = inner.accesses();
        // Written as it goes: whole before the trace ends.
        QTRY_COMPARE_WITH_TIMEOUT(readLines(path).size(), qsizetype(accesses.size()), 30000);
    }

    QVERIFY(textAccesses(readLines(path)) == accesses);
}

void TracePortTest::valueChangeDumpIsWellFormed() {
    const QString path = dir_.filePath(QStringLiteral("session.vcd"));
    auto recorder = std::make_unique<RecorderPort>();
    RecorderPort& inner = *recorder;
    inner.setRestingStatus(0x80);
    std::size_t accesses = 0;
    {
        TracePort trace(std::move(recorder), path);
        session(trace);
        accesses = inner.accesses().size();
    }
    const QStringList lines = readLines(path);
    QVERIFY(lines.contains(QStringLiteral("$timescale 1 ns $end")));
    QVERIFY(lines.contains(QStringLiteral("$enddefinitions $end")));
    QStringList wires;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("$var"))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            QCOMPARE(parts.size(), qsizetype(6));
            QCOMPARE(parts[1], QStringLiteral("wire"));
            QCOMPARE(parts[2], QStringLiteral("1"));
            wires << parts[4];
        }
    }
    QCOMPARE(wires,
             QStringList({QStringLiteral("frame"), QStringLiteral("clock"), QStringLiteral("data"),
                          QStringLiteral("txkey"), QStringLiteral("busy")}));

    // After the definitions: strictly increasing timestamps, each followed
    // by value changes, and a bare one at the very end, after the last access.
    const qsizetype body = lines.indexOf(QStringLiteral("$enddefinitions $end")) + 1;
    qint64 previous = -1;
    bool lastWasTime = false;
    for (qsizetype i = body; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QLatin1Char('#'))) {
            QVERIFY2(!lastWasTime || i == lines.size() - 1, "a timestamp with no change");
            const qint64 time = line.mid(1).toLongLong();
            QVERIFY2(time > previous, qPrintable(line));
            previous = time;
            lastWasTime = true;
        } else {
            QVERIFY2(QRegularExpression(QStringLiteral("^[01][!-%]$")).match(line).hasMatch(),
                     qPrintable(line));
            lastWasTime = false;
        }
    }
    QVERIFY(lastWasTime);
    QCOMPARE(previous, qint64(accesses));
}

void TracePortTest::sigrokDecodesTheLoadedWords() {
    const QString sigrok = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    QVERIFY2(!sigrok.isEmpty(), "sigrok-cli is not installed (Debian package sigrok-cli)");

    const QString path = dir_.filePath(QStringLiteral("decode.vcd"));
    {
        TracePort trace(std::make_unique<RecorderPort>(), path);
        session(trace);
    }
    // Frame as an active-low chip select, data sampled on the rising clock,
    // least significant bit first, 20-bit words.
    QProcess process;
    process.start(sigrok, {QStringLiteral("-i"), path, QStringLiteral("-I"), QStringLiteral("vcd"),
                           QStringLiteral("-P"),
                           QStringLiteral("spi:clk=clock:mosi=data:cs=frame:cs_polarity=active-low:"
                                          "cpol=0:cpha=0:bitorder=lsb-first:wordsize=20"),
                           QStringLiteral("-A"), QStringLiteral("spi=mosi-data")});
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(process.exitCode() == 0, qPrintable(process.readAllStandardError()));

    std::vector<uint32_t> words;
    const QRegularExpression data(QStringLiteral("spi-1: ([0-9A-Fa-f]+)"));
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = data.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // The data line is inverted on the wire.
        words.push_back(~match.captured(1).toUInt(nullptr, 16) & 0xFFFFF);
    }
    const std::vector<uint32_t> expected = {word(330, 0), word(544, 1), word(325, 3)};
    QVERIFY2(words == expected, qPrintable(output));
}

void TracePortTest::unopenableFileIsRefused() {
    const QString path = dir_.filePath(QStringLiteral("no/such/folder/trace.vcd"));
    try {
        TracePort trace(std::make_unique<RecorderPort>(), path);
        QFAIL("opened a trace in a folder that does not exist");
    } catch (const PortOpenError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("No such file")),
                 error.what());
    }
}

void TracePortTest::failingWriteStopsOnlyTheTrace_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("text log") << QStringLiteral("/dev/full");
    QTest::newRow("value change dump") << QStringLiteral("full.vcd");
}

void TracePortTest::failingWriteStopsOnlyTheTrace() {
    QFETCH(QString, name);
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        QSKIP("needs /dev/full");
    }
    // A file name ending in .vcd that is the full device: a link to it.
    QString path = name;
    if (name.endsWith(QStringLiteral(".vcd"))) {
        path = dir_.filePath(name);
        QFile::remove(path);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    }
    auto recorder = std::make_unique<RecorderPort>();
    RecorderPort& inner = *recorder;
    std::ostringstream warnings;
    try {
        TracePort trace(std::move(recorder), path, warnings);
        session(trace);
        QCOMPARE(inner.writes().size(), std::size_t{3 * 110 + 2});
    } catch (const PortOpenError& error) {
        // The dump's header already fails: refused at the start, as a file
        // that cannot be opened.
        QVERIFY2(name.endsWith(QStringLiteral(".vcd")), error.what());
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("No space")),
                 error.what());
        return;
    }
    const std::string text = warnings.str();
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 1L);
    QVERIFY2(text.find("tracing stopped") != std::string::npos, text.c_str());
    QVERIFY2(text.find("No space left") != std::string::npos, text.c_str());
}

namespace {
// What the reader of a trace written into a pipe does.
enum class PipeReader {
    AtTheEnd, // reads nothing until the trace ends, then all of it
    Never,    // holds the pipe open and reads nothing
    Quits,    // closes the pipe before the first access
};
} // namespace

void TracePortTest::pipeReaderNeverHoldsTheRadio_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("reader");
    QTest::addColumn<bool>("untilFull"); // the session goes on until the buffer is full
    QTest::addColumn<QString>("warning");

    const int atTheEnd = int(PipeReader::AtTheEnd);
    const int never = int(PipeReader::Never);
    const int quits = int(PipeReader::Quits);
    QTest::newRow("read at the end, text log") << "late.log" << atTheEnd << false << "";
    QTest::newRow("read at the end, value change dump") << "late.vcd" << atTheEnd << false << "";
    QTest::newRow("never read, the buffer full, text log")
        << "full.log" << never << true << "fast enough";
    QTest::newRow("never read, the buffer full, value change dump")
        << "full.vcd" << never << true << "fast enough";
    QTest::newRow("never read, waited for at the end, text log")
        << "stuck.log" << never << false << "at the end: the last";
    QTest::newRow("never read, waited for at the end, value change dump")
        << "stuck.vcd" << never << false << "at the end: the last";
    QTest::newRow("reader quits, text log")
        << "gone.log" << quits << false << "has quit (Broken pipe)";
    QTest::newRow("reader quits, value change dump")
        << "gone.vcd" << quits << false << "has quit (Broken pipe)";
}

void TracePortTest::pipeReaderNeverHoldsTheRadio() {
    QFETCH(QString, name);
    QFETCH(int, reader);
    QFETCH(bool, untilFull);
    QFETCH(QString, warning);
    const auto behaviour = static_cast<PipeReader>(reader);

    const QString path = dir_.filePath(name);
    QFile::remove(path);
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    const int readEnd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(readEnd >= 0);

    auto recorder = std::make_unique<RecorderPort>();
    RecorderPort& inner = *recorder;
    std::ostringstream warnings;
    auto trace = std::make_unique<TracePort>(std::move(recorder), path, warnings);
    if (behaviour == PipeReader::Quits) {
        ::close(readEnd);
    }
    // Far more than the pipe holds, less than the buffer; or on until the
    // buffer is full too, which is said on this thread, at the access refused.
    int loads = 300;
    std::function<bool()> done = [] { return false; };
    if (untilFull) {
        loads = 20000;
        done = [&warnings] { return warnings.str().find("tracing stopped") != std::string::npos; };
    }
    const int made = longSession(*trace, loads, done);
    QCOMPARE(inner.writes().size(), std::size_t(made) * 110);
    const std::vector<RecorderPort::Access> accesses = inner.accesses();

    QByteArray piped;
    std::thread draining;
    if (behaviour == PipeReader::AtTheEnd) {
        draining = std::thread([&piped, readEnd] { piped = readToEnd(readEnd); });
    }
    trace.reset(); // waits for what is buffered, as long as the reader takes it
    if (draining.joinable()) {
        draining.join();
    }
    if (behaviour != PipeReader::Quits) {
        ::close(readEnd);
    }

    const std::string text = warnings.str();
    if (warning.isEmpty()) {
        QVERIFY2(text.empty(), text.c_str());
    } else {
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 1L);
        QVERIFY2(text.find("zelvar: warning: tracing stopped") == 0, text.c_str());
        QVERIFY2(text.find(warning.toStdString()) != std::string::npos, text.c_str());
        QVERIFY2(text.find(path.toStdString()) != std::string::npos, text.c_str());
    }
    if (behaviour != PipeReader::AtTheEnd) {
        return;
    }
    // All of it, and just as a file would have it.
    if (name.endsWith(QStringLiteral(".vcd"))) {
        const QString filePath = dir_.filePath(QStringLiteral("file-") + name);
        {
            TracePort file(std::make_unique<RecorderPort>(), filePath);
            longSession(file, loads);
        }
        QFile file(filePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(piped == file.readAll());
    } else {
        const QStringList lines =
            QString::fromUtf8(piped).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(textAccesses(lines) == accesses);
    }
    QVERIFY2(piped.size() > 64 * 1024, "a session the pipe alone would have held");
}

QTEST_GUILESS_MAIN(TracePortTest)
#include "tracePortTest.moc"
