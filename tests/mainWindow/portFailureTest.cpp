// A port that fails while the program runs: said once, the transmitter
// released where the port still takes a write, and then left alone.
#include "radio/radioLink.h"
#include "radio/wiring.h"
#include "support/errorBoxes.h"
#include "support/recorderPort.h"
#include "support/stationFixture.h"

#include <QTest>

namespace {

// A recorder that fails from its n-th access on; reads only, or every access.
class FailingPort : public RecorderPort {
public:
    FailingPort(int failFrom, bool writesFail) : failFrom_(failFrom), writesFail_(writesFail) {}

    void writeData(uint8_t value) override {
        if (writesFail_) {
            count();
        }
        RecorderPort::writeData(value);
    }
    uint8_t readStatus() override {
        count();
        return RecorderPort::readStatus();
    }

private:
    void count() {
        if (++accesses_ >= failFrom_) {
            throw PortFailure(QStringLiteral("the port is gone"));
        }
    }
    int accesses_ = 0;
    int failFrom_;
    bool writesFail_;
};

struct Hooks : LoaderHooks {
    QStringList failures;
    QStringList shown;
    int timerEnables = 0;
    void showOnDisplay(const QString& text) override { shown << text; }
    void setPollTimerEnabled(bool enabled) override { timerEnables += enabled ? 1 : 0; }
    void portFailed(const QString& message) override { failures << message; }
};

} // namespace

class PortFailureTest : public QObject {
    Q_OBJECT

private slots:
    void aFailingPortIsSaidOnceAndLeftAlone_data() {
        QTest::addColumn<bool>("keyed");      // transmitting when the port fails
        QTest::addColumn<bool>("writesFail"); // the port refuses writes too
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("lastWrite"); // -1: none after the failure
        QTest::newRow("receiving, reads fail") << false << false << QString() << -1;
        QTest::newRow("keyed, reads fail")
            << true << false << QStringLiteral("The transmitter was released") << 0x00;
        QTest::newRow("keyed, everything fails")
            << true << true << QStringLiteral("may still be keyed") << -1;
    }

    void aFailingPortIsSaidOnceAndLeftAlone() {
        QFETCH(bool, keyed);
        QFETCH(bool, writesFail);
        QFETCH(QString, said);
        QFETCH(int, lastWrite);

        StationState station;
        // Everything up to the poll works: a load (110 writes), maybe the key.
        FailingPort port(writesFail ? 112 : 1, writesFail);
        RadioLink link(station, port);
        Hooks hooks;
        link.setHooks(&hooks);
        station.displayText = QStringLiteral("27200");
        link.loadSynthesizer(27200);
        if (keyed) {
            link.setTransmit(1);
        }
        const std::size_t before = port.accesses().size();
        QCOMPARE(link.busy(), uint8_t(0));
        QVERIFY(link.portHasFailed());
        QCOMPARE(hooks.failures.size(), 1);
        QVERIFY(hooks.failures.front().contains(QStringLiteral("the port is gone")));
        if (!said.isEmpty()) {
            QVERIFY2(hooks.failures.front().contains(said), qPrintable(hooks.failures.front()));
        }
        const std::vector<RecorderPort::Access> after(port.accesses().begin() + before,
                                                      port.accesses().end());
        if (lastWrite < 0) {
            QVERIFY(std::none_of(after.begin(), after.end(),
                                 [](const RecorderPort::Access& a) { return a.write; }));
        } else {
            QCOMPARE(after.size(), std::size_t(1));
            QCOMPARE(after.front(), (RecorderPort::Access{true, uint8_t(lastWrite)}));
        }

        // From now on nothing reaches the port and nothing more is said, but
        // the loader still paces the poll and shows its text.
        port.clear();
        const int enables = hooks.timerEnables;
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(link.busy(), uint8_t(0));
            link.loadSynthesizer(27205);
            link.setTransmit(1);
        }
        QVERIFY(port.accesses().empty());
        QCOMPARE(hooks.failures.size(), 1);
        QCOMPARE(hooks.timerEnables, enables + 50);
    }

    void theMainWindowSaysItOnceAndKeepsPolling() {
        FailingPort port(1, false); // the first poll loads the VFO, then its read fails
        Station station({}, &port);
        ErrorBoxes boxes;
        station.controls->pollTimer->start();
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().front().startsWith(
            QStringLiteral("The radio cannot be driven any more: the port is gone")));
        QTest::qWait(1000); // five more polls
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(station.controls->pollTimer->isActive());
        QVERIFY(station.window->isVisible());
        QCOMPARE(station.controls->frequencyDisplay->text(), QStringLiteral("27200"));
    }
};

QTEST_MAIN(PortFailureTest)
#include "portFailureTest.moc"
