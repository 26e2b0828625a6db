// SPDX-License-Identifier: GPL-3.0-or-later
// --rigctl-port and --tx-timeout: the values taken and every way one is refused.
#include "app/commandLine.h"

#include <QTest>

class RigctlOptionTest : public QObject {
    Q_OBJECT
private slots:
    void port_data();
    void port();
    void transmitLimit_data();
    void transmitLimit();
};

void RigctlOptionTest::port_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("port"); // -1: no server; 0: refused
    QTest::addColumn<QString>("message");

    QTest::newRow("not given") << QStringList{"--port=sim"} << -1 << "";
    QTest::newRow("rigctld's port") << QStringList{"--rigctl-port=4532"} << 4532 << "";
    QTest::newRow("lowest") << QStringList{"--rigctl-port=1"} << 1 << "";
    QTest::newRow("highest") << QStringList{"--rigctl-port=65535"} << 65535 << "";
    const QString range = QStringLiteral(" is not a TCP port (1..65535)");
    QTest::newRow("zero") << QStringList{"--rigctl-port=0"} << 0 << "--rigctl-port: 0" + range;
    QTest::newRow("above") << QStringList{"--rigctl-port=65536"} << 0
                           << "--rigctl-port: 65536" + range;
    QTest::newRow("far above") << QStringList{"--rigctl-port=4294971828"} << 0
                               << "--rigctl-port: 4294971828" + range;
    QTest::newRow("signed") << QStringList{"--rigctl-port=+4532"} << 0
                            << "--rigctl-port: +4532" + range;
    QTest::newRow("a host") << QStringList{"--rigctl-port=localhost:4532"} << 0
                            << "--rigctl-port: localhost:4532" + range;
    QTest::newRow("empty") << QStringList{"--rigctl-port="} << 0
                           << "--rigctl-port needs a value: --rigctl-port=PORT";
    QTest::newRow("twice") << QStringList{"--rigctl-port=4532", "--rigctl-port=4533"} << 0
                           << "--rigctl-port is given more than once";
}

void RigctlOptionTest::port() {
    QFETCH(QStringList, arguments);
    QFETCH(int, port);
    QFETCH(QString, message);

    const ParsedCommandLine parsed = parseCommandLine(arguments);
    QCOMPARE(parsed.message, message);
    if (port == 0) {
        QCOMPARE(exitStatusOf(parsed), 2);
        return;
    }
    QCOMPARE(parsed.action, ParsedCommandLine::Action::Run);
    QCOMPARE(parsed.options.rigctlPort.has_value(), port > 0);
    if (port > 0) {
        QCOMPARE(int(*parsed.options.rigctlPort), port);
    }
}

void RigctlOptionTest::transmitLimit_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("seconds"); // -1: refused
    QTest::addColumn<QString>("message");

    QTest::newRow("not given") << QStringList{"--rigctl-port=4532"} << 180 << "";
    QTest::newRow("a short one") << QStringList{"--tx-timeout=2", "--rigctl-port=4532"} << 2 << "";
    QTest::newRow("none") << QStringList{"--tx-timeout=0"} << 0 << "";
    QTest::newRow("a day") << QStringList{"--tx-timeout=86400"} << 86400 << "";
    const QString range = QStringLiteral(" is not a number of seconds (0..86400, 0 for no limit)");
    QTest::newRow("over a day") << QStringList{"--tx-timeout=86401"} << -1
                                << "--tx-timeout: 86401" + range;
    QTest::newRow("far over") << QStringList{"--tx-timeout=99999999999"} << -1
                              << "--tx-timeout: 99999999999" + range;
    QTest::newRow("minutes") << QStringList{"--tx-timeout=3m"} << -1 << "--tx-timeout: 3m" + range;
    QTest::newRow("negative") << QStringList{"--tx-timeout=-1"} << -1 << "--tx-timeout: -1" + range;
    QTest::newRow("a fraction") << QStringList{"--tx-timeout=1.5"} << -1
                                << "--tx-timeout: 1.5" + range;
    QTest::newRow("empty") << QStringList{"--tx-timeout="} << -1
                           << "--tx-timeout needs a value: --tx-timeout=SECONDS";
    QTest::newRow("twice") << QStringList{"--tx-timeout=10", "--tx-timeout=20"} << -1
                           << "--tx-timeout is given more than once";
}

void RigctlOptionTest::transmitLimit() {
    QFETCH(QStringList, arguments);
    QFETCH(int, seconds);
    QFETCH(QString, message);

    const ParsedCommandLine parsed = parseCommandLine(arguments);
    QCOMPARE(parsed.message, message);
    if (seconds < 0) {
        QCOMPARE(exitStatusOf(parsed), 2);
        return;
    }
    QCOMPARE(parsed.action, ParsedCommandLine::Action::Run);
    QCOMPARE(parsed.options.txTimeoutSeconds, seconds);
}

QTEST_GUILESS_MAIN(RigctlOptionTest)
#include "rigctlOptionTest.moc"
