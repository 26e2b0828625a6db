// SPDX-License-Identifier: GPL-3.0-or-later
// A port that fails while the program runs: said once, the transmitter
// released where the port surely takes a write (and said to be maybe still
// keyed where it cannot be told), and then left alone; the window stops
// claiming to transmit or to poll, in a box that holds nothing up.
#include "radio/radioLink.h"
#include "radio/wiring.h"
#include "support/recorderPort.h"
#include "support/stationFixture.h"

#include <QFile>
#include <QMessageBox>
#include <QTest>

namespace {

// How a recorder port fails from its n-th access on.
enum class Failing {
    Reads,       // status reads throw; writes still work and say so
    Everything,  // reads and writes throw
    Unconfirmed, // as libieee1284: writes fail unseen, and throw once a read has failed
};

class FailingPort : public RecorderPort {
public:
    FailingPort(int failFrom, Failing failing) : failFrom_(failFrom), failing_(failing) {}

    void writeData(uint8_t value) override {
        if (failing_ == Failing::Everything) {
            count();
        }
        RecorderPort::writeData(value);
        if (failing_ == Failing::Unconfirmed && readFailed_) {
            throw PortFailure(QStringLiteral("whether the port took it cannot be told"));
        }
    }
    uint8_t readStatus() override {
        count();
        return RecorderPort::readStatus();
    }

private:
    void count() {
        if (++accesses_ >= failFrom_) {
            readFailed_ = true;
            throw PortFailure(QStringLiteral("the port is gone"));
        }
    }
    int accesses_ = 0;
    int failFrom_;
    Failing failing_;
    bool readFailed_ = false;
};

struct Hooks : LoaderHooks {
    QStringList failures;
    QStringList shown;
    int timerEnables = 0;
    void showOnDisplay(const QString& text) override { shown << text; }
    void setPollTimerEnabled(bool enabled) override { timerEnables += enabled ? 1 : 0; }
    void portFailed(const QString& message) override { failures << message; }
};

// The program's lost-port box, where it is up.
QMessageBox* lostPortBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Failing)

class PortFailureTest : public QObject {
    Q_OBJECT

private slots:
    void aFailingPortIsSaidOnceAndLeftAlone_data() {
        QTest::addColumn<Failing>("failing");
        QTest::addColumn<bool>("keyed");     // the key raised before the port fails
        QTest::addColumn<bool>("readKeyed"); // a read answered while keyed
        QTest::addColumn<bool>("released");  // dropped again before the failing read
        QTest::addColumn<QString>("said");   // empty: nothing of the transmitter
        QTest::addColumn<int>("lastWrite");  // -1: none after the failure
        QTest::newRow("receiving, reads fail")
            << Failing::Reads << false << false << false << QString() << -1;
        QTest::newRow("receiving, writes unseen")
            << Failing::Unconfirmed << false << false << false << QString() << -1;
        QTest::newRow("keyed, reads fail")
            << Failing::Reads << true << false << false
            << QStringLiteral("The transmitter was released") << 0x00;
        QTest::newRow("keyed, everything fails") << Failing::Everything << true << false << false
                                                 << QStringLiteral("may still be keyed") << -1;
        QTest::newRow("keyed, writes unseen") << Failing::Unconfirmed << true << false << false
                                              << QStringLiteral("may still be keyed") << 0x00;
        QTest::newRow("released unseen before the read failed")
            << Failing::Unconfirmed << true << false << true << QStringLiteral("may still be keyed")
            << 0x00;
        QTest::newRow("released before the read failed, writes seen")
            << Failing::Reads << true << false << true
            << QStringLiteral("The transmitter was released") << 0x00;
        QTest::newRow("keyed and confirmed, released unseen")
            << Failing::Unconfirmed << true << true << true << QStringLiteral("may still be keyed")
            << 0x00;
        QTest::newRow("keyed and confirmed, released seen")
            << Failing::Reads << true << true << true
            << QStringLiteral("The transmitter was released") << 0x00;
    }

    void aFailingPortIsSaidOnceAndLeftAlone() {
        QFETCH(Failing, failing);
        QFETCH(bool, keyed);
        QFETCH(bool, readKeyed);
        QFETCH(bool, released);
        QFETCH(QString, said);
        QFETCH(int, lastWrite);

        StationState station;
        // Everything up to the poll works: a load (110 writes), maybe the key
        // and a read while it is up.
        const int failFrom = (failing == Failing::Everything ? 112 : 1) + (readKeyed ? 1 : 0);
        FailingPort port(failFrom, failing);
        RadioLink link(station, port);
        Hooks hooks;
        link.setHooks(&hooks);
        station.displayText = QStringLiteral("27200");
        link.loadSynthesizer(27200);
        if (keyed) {
            station.transmitting = true;
            link.setTransmit(1);
        }
        if (readKeyed) {
            QCOMPARE(link.busy(), false);
            QVERIFY(!link.portHasFailed());
        }
        if (released) {
            link.setTransmit(0);
        }
        const std::size_t before = port.accesses().size();
        QCOMPARE(link.busy(), false);
        QVERIFY(link.portHasFailed());
        QVERIFY(!station.transmitting);
        QCOMPARE(hooks.failures.size(), 1);
        const QString message = hooks.failures.front();
        QVERIFY2(message.contains(QStringLiteral("the port is gone")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("restart ZELVAR")), qPrintable(message));
        if (said.isEmpty()) {
            QVERIFY2(!message.contains(QStringLiteral("transmitter")), qPrintable(message));
        } else {
            QVERIFY2(message.contains(said), qPrintable(message));
        }
        const std::vector<RecorderPort::Access> after(
            port.accesses().begin() + static_cast<std::ptrdiff_t>(before), port.accesses().end());
        const auto writes = std::count_if(after.begin(), after.end(),
                                          [](const RecorderPort::Access& a) { return a.write; });
        if (lastWrite < 0) {
            QCOMPARE(int(writes), 0);
        } else {
            QCOMPARE(int(writes), 1);
            QCOMPARE(after.back(), (RecorderPort::Access{true, uint8_t(lastWrite)}));
        }

        // From now on nothing reaches the port and nothing more is said, but
        // the loader still shows its text.
        port.clear();
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(link.busy(), false);
            link.loadSynthesizer(27205);
            link.setTransmit(1);
        }
        QVERIFY(port.accesses().empty());
        QCOMPARE(hooks.failures.size(), 1);
        QCOMPARE(hooks.shown.last(), QStringLiteral("27200"));
    }

    void theWindowSaysItOnceAndHoldsNothingUp() {
        FailingPort port(1, Failing::Unconfirmed); // the first poll loads, then its read fails
        Station station({}, &port);
        station.controls->pollTimer->start();
        QTRY_VERIFY(lostPortBox() != nullptr);
        QMessageBox* box = lostPortBox();
        QVERIFY2(box->text().startsWith(
                     QStringLiteral("The radio cannot be driven any more: the port is gone")),
                 qPrintable(box->text()));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        // Nothing waits for it: no modal box, every window usable.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QVERIFY(station.window->isEnabled());
        QCOMPARE(station.window->windowTitle(), QStringLiteral("ZELVAR - port lost"));
        QCOMPARE(station.controls->frequencyDisplay->text(), QStringLiteral("27200"));

        // The dead port is not polled again, and nothing is said twice.
        const std::size_t accesses = port.accesses().size();
        QTest::qWait(1000); // five poll periods
        QVERIFY(!station.controls->pollTimer->isActive());
        QCOMPARE(port.accesses().size(), accesses);
        int boxes = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            boxes += qobject_cast<QMessageBox*>(widget) != nullptr ? 1 : 0;
        }
        QCOMPARE(boxes, 1);
        box->close();
    }

    void aLostPortEndsTheTransmitterShown() {
        FailingPort port(1, Failing::Unconfirmed);
        Station station({}, &port);
        station.tick(); // the VFO set up and loaded; the read fails
        QTRY_VERIFY(lostPortBox() != nullptr);
        lostPortBox()->close();

        // PUSH TO TALK can key nothing now, and the window does not pretend.
        port.clear();
        QTest::mousePress(station.controls->pushToTalk, Qt::LeftButton);
        QVERIFY(!station.state.transmitting);
        QCOMPARE(station.controls->transmitIndicator->text(), QStringLiteral("RX-"));
        QTest::mouseRelease(station.controls->pushToTalk, Qt::LeftButton);
        QCOMPARE(station.controls->transmitIndicator->text(), QStringLiteral("RX-"));
        QVERIFY(port.accesses().empty());
        QVERIFY(!station.controls->pollTimer->isActive());
    }

    void aPortLostWhileKeyedShowsReceiving() {
        FailingPort port(3, Failing::Unconfirmed);
        Station station({}, &port);
        station.tick(); // first read: fine
        QTest::mousePress(station.controls->pushToTalk, Qt::LeftButton);
        QCOMPARE(station.controls->transmitIndicator->text(), QStringLiteral("TX-"));
        QVERIFY(station.state.transmitting);
        station.link.busy(); // second read fine; the third, below, fails
        station.link.busy();
        QTRY_VERIFY(lostPortBox() != nullptr);
        QVERIFY2(lostPortBox()->text().contains(QStringLiteral("may still be keyed")),
                 qPrintable(lostPortBox()->text()));
        QVERIFY(!station.state.transmitting);
        QCOMPARE(station.controls->transmitIndicator->text(), QStringLiteral("RX-"));
        QCOMPARE(station.controls->busyIndicator->text(), QStringLiteral("   "));
        QTest::mouseRelease(station.controls->pushToTalk, Qt::LeftButton);
        QVERIFY(!station.controls->pollTimer->isActive());
        lostPortBox()->close();
    }

    void offStillSaves() {
        FailingPort port(1, Failing::Unconfirmed);
        Station station({}, &port);
        station.tick();
        QTRY_VERIFY(lostPortBox() != nullptr);
        QVERIFY(!QFile::exists(station.settingsPath()));
        QTest::mouseClick(station.controls->offButton, Qt::LeftButton);
        QVERIFY(QFile::exists(station.settingsPath()));
        QVERIFY(!station.window->isVisible());
    }
};

QTEST_MAIN(PortFailureTest)
#include "portFailureTest.moc"
