// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI link's words: which names choose it, what the chips are called,
// the pins as their boards print them, and every text that tells the
// operator why an adapter cannot be had. The link itself is tested on the
// emulated adapters (tests/app/ftdiProgramTest.cpp).
#include "ports/ftdiPort.h"
#include "ports/ftdiAdapters.h"
#include "ports/ftdiMessages.h"
#include "ports/portOpenError.h"

#include <QTest>
#include <cerrno>

namespace {

FtdiAdapter adapter(uint16_t product, uint16_t release, const char* serial, int address,
                    const char* interfaceName = "1-1:1.0") {
    FtdiAdapter found;
    found.product = product;
    found.release = release;
    found.bus = 1;
    found.address = address;
    found.serial = QString::fromLatin1(serial);
    found.interfaceName = QString::fromLatin1(interfaceName);
    return found;
}

const FtdiAdapter ft232r = adapter(0x6001, 0x0600, "A50285BI", 2);

} // namespace

Q_DECLARE_METATYPE(FtdiAdapter)
Q_DECLARE_METATYPE(std::vector<FtdiAdapter>)

class FtdiPortTest : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void emptySerialIsRefused();
    void chips_data();
    void chips();
    void pinout_data();
    void pinout();
    void notFound_data();
    void notFound();
    void refusals_data();
    void refusals();
};

void FtdiPortTest::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ftdi");
    QTest::newRow("the first adapter") << "ftdi" << true;
    QTest::newRow("by serial number") << "ftdi:A50285BI" << true;
    QTest::newRow("a colon alone, refused when opened") << "ftdi:" << true;
    QTest::newRow("another word") << "ftdix" << false;
    QTest::newRow("upper case") << "FTDI" << false;
    QTest::newRow("the parallel port") << "parport0" << false;
}

void FtdiPortTest::names() {
    QFETCH(QString, name);
    QFETCH(bool, ftdi);
    QCOMPARE(isFtdiPortName(name), ftdi);
}

void FtdiPortTest::emptySerialIsRefused() {
    try {
        openFtdiPort(QStringLiteral("ftdi:"));
        QFAIL("no error");
    } catch (const PortOpenError& error) {
        QVERIFY2(QString::fromStdString(error.what())
                     .contains(QStringLiteral("--port=ftdi: names no adapter: give its serial "
                                              "number after the colon (--port=ftdi:A50285BI)")),
                 error.what());
    }
}

void FtdiPortTest::chips_data() {
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("release");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("driven");
    QTest::newRow("FT232R") << 0x6001 << 0x0600 << "FT232R" << true;
    QTest::newRow("FT232BM, the same product id") << 0x6001 << 0x0400 << "FT232BM" << true;
    QTest::newRow("FT232H") << 0x6014 << 0x0900 << "FT232H" << true;
    QTest::newRow("FT2232H") << 0x6010 << 0x0700 << "FT2232H" << true;
    QTest::newRow("FT2232D") << 0x6010 << 0x0500 << "FT2232D" << true;
    QTest::newRow("FT4232H") << 0x6011 << 0x0800 << "FT4232H" << false;
    QTest::newRow("FT-X") << 0x6015 << 0x1000 << "FT-X" << false;
    QTest::newRow("a product without a name here") << 0x6048 << 0x3600 << "product 0x6048" << false;
}

void FtdiPortTest::chips() {
    QFETCH(int, product);
    QFETCH(int, release);
    QFETCH(QString, name);
    QFETCH(bool, driven);
    QCOMPARE(ftdiChipName(static_cast<uint16_t>(product), static_cast<uint16_t>(release)), name);
    QCOMPARE(ftdiChipDriven(static_cast<uint16_t>(product)), driven);
}

void FtdiPortTest::pinout_data() {
    QTest::addColumn<int>("product");
    QTest::addColumn<QStringList>("pins"); // frame, clock, data, transmit key, busy
    QTest::addColumn<QString>("outputs");
    QTest::newRow("an FT232R breakout") << 0x6001 << QStringList{"TXD", "RXD", "RTS", "DTR", "RI"}
                                        << "TXD, RXD, RTS, CTS and DTR (D0 to D4)";
    QTest::newRow("an FT232H board") << 0x6014 << QStringList{"AD0", "AD1", "AD2", "AD4", "AD7"}
                                     << "AD0, AD1, AD2, AD3 and AD4 (D0 to D4)";
}

void FtdiPortTest::pinout() {
    QFETCH(int, product);
    QFETCH(QStringList, pins);
    QFETCH(QString, outputs);
    const Pinout pinout = ftdiPinout(static_cast<uint16_t>(product));
    const QStringList found = {pinout.frame.pin, pinout.clock.pin, pinout.data.pin,
                               pinout.transmitKey.pin, pinout.busy.pin};
    QCOMPARE(found, pins);
    const QStringList signals_ = {pinout.frame.signal, pinout.clock.signal, pinout.data.signal,
                                  pinout.transmitKey.signal, pinout.busy.signal};
    QCOMPARE(signals_, (QStringList{"D0", "D1", "D2", "D4", "D7"}));
    QCOMPARE(pinout.allDataLines, outputs);
    QCOMPARE(pinout.ground, QStringLiteral("GND"));
    // The pins are named alone: "TXD high", "RXD and RTS low".
    QVERIFY(pinout.pinWord.isEmpty() && pinout.pinsWord.isEmpty());
}

void FtdiPortTest::notFound_data() {
    QTest::addColumn<QString>("serial");
    QTest::addColumn<std::vector<FtdiAdapter>>("present");
    QTest::addColumn<QString>("says");

    const FtdiAdapter ft232h = adapter(0x6014, 0x0900, "FT4SK8Q2", 3);
    const FtdiAdapter ftX = adapter(0x6015, 0x1000, "DK0AB1C2", 4);
    const FtdiAdapter unreadable = adapter(0x6001, 0x0600, "", 5);
    QTest::newRow("nothing plugged in")
        << QString() << std::vector<FtdiAdapter>{}
        << "no FTDI adapter found: no USB device with FTDI's vendor id 0403 is plugged in "
           "(lsusb lists them). Plug in an FT232R (0403:6001), FT232H (0403:6014) or FT2232 "
           "(0403:6010) adapter; --port=sim drives the simulated radio. See PORT ACCESS in man "
           "zelvar.";
    QTest::newRow("nothing plugged in, a serial number asked for")
        << "A50285BI" << std::vector<FtdiAdapter>{}
        << "no FTDI adapter with the serial number A50285BI: no USB device with FTDI's vendor "
           "id 0403 is plugged in";
    QTest::newRow("others than the one asked for")
        << "A50285BX" << std::vector<FtdiAdapter>{ft232r, ft232h, ftX}
        << "no FTDI adapter with the serial number A50285BX: the FTDI adapters here are FTDI "
           "FT232R adapter A50285BI (USB bus 1 device 2) and FTDI FT232H adapter FT4SK8Q2 (USB "
           "bus 1 device 3). Name one of them (--port=ftdi:SERIAL), or --port=ftdi for the "
           "first";
    QTest::newRow("one whose serial number cannot be read")
        << "A50285BX" << std::vector<FtdiAdapter>{unreadable}
        << "the FTDI adapters here are FTDI FT232R adapter (USB bus 1 device 5)";
    QTest::newRow("only chips this link does not drive")
        << QString() << std::vector<FtdiAdapter>{ftX, adapter(0x6011, 0x0800, "FT4X", 6)}
        << "no FTDI adapter that this program drives: FTDI FT-X adapter DK0AB1C2 (USB bus 1 "
           "device 4) and FTDI FT4232H adapter FT4X (USB bus 1 device 6) are here, but only an "
           "FT232R (0403:6001), FT232H (0403:6014) or FT2232 (0403:6010) adapter has the "
           "bit-bang mode this link uses";
    QTest::newRow("the serial number of a chip this link does not drive")
        << "DK0AB1C2" << std::vector<FtdiAdapter>{ftX}
        << "no FTDI adapter DK0AB1C2 that this program drives: FTDI FT-X adapter DK0AB1C2 (USB "
           "bus 1 device 4) is here";
}

void FtdiPortTest::notFound() {
    QFETCH(QString, serial);
    QFETCH(std::vector<FtdiAdapter>, present);
    QFETCH(QString, says);
    const QString text = ftdiNotFoundText(serial, present);
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("See PORT ACCESS in man zelvar.")), qPrintable(text));
}

void FtdiPortTest::refusals_data() {
    QTest::addColumn<FtdiAdapter>("found");
    QTest::addColumn<int>("cause");
    QTest::addColumn<int>("sysErrno");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("says");

    const QString where = QStringLiteral("FTDI FT232R adapter A50285BI (USB bus 1 device 2)");
    QTest::newRow("not permitted")
        << ft232r << int(FtdiRefusal::NotPermitted) << EACCES << QString()
        << QStringList{"cannot open " + where + ": permission denied on /dev/bus/usb/001/002",
                       "sudo usermod -aG plugdev $USER", "unplug the adapter and plug it in again"};
    QTest::newRow("gone") << ft232r << int(FtdiRefusal::Gone) << ENODEV << QString()
                          << QStringList{"cannot open " + where +
                                         ": the adapter went away (No such device). Plug it in "
                                         "again"};
    QTest::newRow("held by the serial driver, its interface unknown")
        << adapter(0x6001, 0x0600, "A50285BI", 2, "") << int(FtdiRefusal::HeldByDriver) << 0
        << QString()
        << QStringList{"cannot claim " + where +
                           ": the kernel's driver ftdi_sio holds it (as a serial port, "
                           "/dev/ttyUSBn) and could not be detached from it. Unbind it",
                       "ls /sys/bus/usb/drivers/ftdi_sio", "sudo modprobe -r ftdi_sio"};
    QTest::newRow("in use") << ft232r << int(FtdiRefusal::InUse) << EBUSY << QString()
                            << QStringList{"cannot claim " + where +
                                           ": another program holds the adapter (Device or "
                                           "resource busy). End it"};
    QTest::newRow("anything else libftdi says")
        << ft232r << int(FtdiRefusal::Other) << EIO
        << QStringLiteral("unable to enter bitbang mode")
        << QStringList{"cannot set to bit-bang mode " + where +
                       ": unable to enter bitbang mode (Input/output error). Unplug the adapter"};
}

void FtdiPortTest::refusals() {
    QFETCH(FtdiAdapter, found);
    QFETCH(int, cause);
    QFETCH(int, sysErrno);
    QFETCH(QString, library);
    QFETCH(QStringList, says);
    FtdiRefusal refusal;
    refusal.cause = static_cast<FtdiRefusal::Cause>(cause);
    refusal.sysErrno = sysErrno;
    refusal.driver = QStringLiteral("ftdi_sio");
    refusal.library = library;
    refusal.stage = QStringLiteral("set to bit-bang mode");
    const QString text = ftdiRefusalText(found, refusal);
    for (const QString& part : says) {
        QVERIFY2(text.contains(part), qPrintable(text));
    }
    QVERIFY2(text.endsWith(QStringLiteral("See PORT ACCESS in man zelvar.")), qPrintable(text));
}

QTEST_GUILESS_MAIN(FtdiPortTest)
#include "ftdiPortTest.moc"
