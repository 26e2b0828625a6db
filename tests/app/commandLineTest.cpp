// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: the options the program takes, and every way a line is
// refused, first by the parser alone, then by the real program, which must
// stop with status 2, the reason and the usage before any window opens.
#include "app/commandLine.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void programRefuses_data();
    void programRefuses();
    void programHelpAndVersion();
};

using Action = ParsedCommandLine::Action;
Q_DECLARE_METATYPE(Action)

void CommandLineTest::accepted_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QList<int>>("busy");
    QTest::addColumn<QString>("trace");

    QTest::newRow("nothing: auto")
        << QStringList{} << Action::Run << "auto" << QList<int>{} << QString();
    QTest::newRow("sim") << QStringList{"--port=sim"} << Action::Run << "sim" << QList<int>{}
                         << QString();
    QTest::newRow("a named port") << QStringList{"--port=parport1"} << Action::Run << "parport1"
                                  << QList<int>{} << QString();
    QTest::newRow("direct I/O by address")
        << QStringList{"--port=0x378"} << Action::Run << "0x378" << QList<int>{} << QString();
    QTest::newRow("everything") << QStringList{"--trace=run.vcd", "--sim-busy=27205,26965,28000",
                                               "--port=sim"}
                                << Action::Run << "sim" << QList<int>{27205, 26965, 28000}
                                << "run.vcd";
    QTest::newRow("band ends are channels") << QStringList{"--sim-busy=26000,28000"} << Action::Run
                                            << "auto" << QList<int>{26000, 28000} << QString();
    QTest::newRow("a trace name with an equals sign")
        << QStringList{"--trace=a=b.log"} << Action::Run << "auto" << QList<int>{} << "a=b.log";
    QTest::newRow("help") << QStringList{"--help"} << Action::Help << "auto" << QList<int>{}
                          << QString();
    QTest::newRow("help wins over running") << QStringList{"--port=sim", "--help"} << Action::Help
                                            << "sim" << QList<int>{} << QString();
    QTest::newRow("version") << QStringList{"--version"} << Action::Version << "auto"
                             << QList<int>{} << QString();
}

void CommandLineTest::accepted() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, port);
    QFETCH(QList<int>, busy);
    QFETCH(QString, trace);

    const ParsedCommandLine parsed = parseCommandLine(arguments);
    QVERIFY2(parsed.action == action, qPrintable(parsed.message));
    QCOMPARE(parsed.options.port.port, port);
    QCOMPARE(QList<int>(parsed.options.port.simBusy.begin(), parsed.options.port.simBusy.end()),
             busy);
    QCOMPARE(parsed.options.port.trace, trace);
}

namespace {
void refusedRows() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown option") << QStringList{"--baud=9600"} << "unknown option: --baud=9600";
    QTest::newRow("short option") << QStringList{"-h"} << "unknown option: -h";
    QTest::newRow("a bare word") << QStringList{"parport0"} << "unexpected argument: parport0";
    QTest::newRow("option in another case")
        << QStringList{"--PORT=sim"} << "unknown option: --PORT=sim";
    QTest::newRow("port without value")
        << QStringList{"--port"} << "--port needs a value: --port=auto|sim|NAME";
    QTest::newRow("port with empty value")
        << QStringList{"--port="} << "--port needs a value: --port=auto|sim|NAME";
    QTest::newRow("port twice") << QStringList{"--port=sim", "--port=auto"}
                                << "--port is given more than once";
    QTest::newRow("trace without value")
        << QStringList{"--trace"} << "--trace needs a value: --trace=FILE";
    QTest::newRow("busy without value")
        << QStringList{"--sim-busy="} << "--sim-busy needs a value: --sim-busy=KHZ[,KHZ...]";
    QTest::newRow("busy not a number")
        << QStringList{"--sim-busy=27205,abc"} << "--sim-busy: abc is not a frequency in kHz";
    QTest::newRow("busy in MHz") << QStringList{"--sim-busy=27.205"}
                                 << "--sim-busy: 27.205 is not a frequency in kHz";
    QTest::newRow("busy with a sign")
        << QStringList{"--sim-busy=+27205"} << "--sim-busy: +27205 is not a frequency in kHz";
    QTest::newRow("busy with an empty item")
        << QStringList{"--sim-busy=27205,,27210"}
        << "--sim-busy: an empty channel is not a frequency in kHz";
    QTest::newRow("busy trailing comma")
        << QStringList{"--sim-busy=27205,"}
        << "--sim-busy: an empty channel is not a frequency in kHz";
    QTest::newRow("busy huge") << QStringList{"--sim-busy=99999999999"}
                               << "--sim-busy: 99999999999 is not a frequency in kHz";
    QTest::newRow("busy below the band")
        << QStringList{"--sim-busy=25995"}
        << "--sim-busy: 25995 kHz is outside the band 26000..28000 kHz";
    QTest::newRow("busy above the band")
        << QStringList{"--sim-busy=28005"}
        << "--sim-busy: 28005 kHz is outside the band 26000..28000 kHz";
    QTest::newRow("busy off the raster")
        << QStringList{"--sim-busy=27203"}
        << "--sim-busy: 27203 kHz is not a channel (channels are 5 kHz apart)";
    QTest::newRow("help with a value") << QStringList{"--help=all"} << "--help takes no value";
    QTest::newRow("bad option beside help")
        << QStringList{"--help", "--bogus"} << "unknown option: --bogus";
}
} // namespace

void CommandLineTest::refused_data() {
    refusedRows();
}

void CommandLineTest::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const ParsedCommandLine parsed = parseCommandLine(arguments);
    QVERIFY(parsed.action == Action::Refuse);
    QCOMPARE(parsed.message, message);
}

void CommandLineTest::programRefuses_data() {
    refusedRows();
    // Lines the parser takes but the port cannot be had: also status 2,
    // with the reason, before any window.
    QTest::newRow("no such port") << QStringList{"--port=parport99"}
                                  << "no parallel port named parport99";
    QTest::newRow("trace in a missing folder")
        << QStringList{"--port=sim", "--trace=/nonexistent/folder/run.vcd"}
        << "cannot open the trace file /nonexistent/folder/run.vcd";
}

void CommandLineTest::programRefuses() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir config;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELVAR_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(errors.startsWith(QStringLiteral("zelvar: ") + message), qPrintable(errors));
    if (!message.startsWith(QStringLiteral("no parallel port")) &&
        !message.startsWith(QStringLiteral("cannot open"))) {
        QVERIFY2(errors.contains(QStringLiteral("\nusage: zelvar ")), qPrintable(errors));
    }
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

void CommandLineTest::programHelpAndVersion() {
    QProcess program;
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELVAR_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(program.readAllStandardOutput());
    for (const char* option : {"--port=auto|sim|NAME", "--sim-busy=KHZ[,KHZ...]", "--trace=FILE",
                               "--help", "--version"}) {
        QVERIFY2(help.contains(QLatin1String(option)), option);
    }
    // Where the settings file is, the one this run would read, before the manual.
    const QString settings =
        QStringLiteral("\nsettings: %1/zelvar/VESKORA.ini\nmanual: ").arg(config.path());
    QVERIFY2(help.contains(settings), qPrintable(help));

    program.start(QStringLiteral(ZELVAR_PROGRAM), {QStringLiteral("--version")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(program.readAllStandardOutput().startsWith("zelvar "));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandLineTest.moc"
