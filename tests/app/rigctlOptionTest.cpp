// --rigctl-port: the values taken and every way one is refused.
#include "app/commandLine.h"

#include <QTest>

class RigctlOptionTest : public QObject {
    Q_OBJECT
private slots:
    void port_data();
    void port();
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

QTEST_GUILESS_MAIN(RigctlOptionTest)
#include "rigctlOptionTest.moc"
