// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ftdiMessages.h"

#include "ports/portPhrases.h"
#include "radio/systemError.h"

#include <QStringList>
#include <cerrno>

QString ftdiNoSerialText() {
    return QStringLiteral("--port=ftdi: names no adapter: give its serial number after the colon "
                          "(--port=ftdi:A50285BI), or --port=ftdi for the first FTDI adapter "
                          "found");
}

// simulatedRadioHint is appended so the operator is told of another way to run.
QString ftdiLibraryFailureText() {
    return QStringLiteral("cannot drive an FTDI adapter: libftdi cannot start (libusb finds no "
                          "USB here). %1.")
        .arg(simulatedRadioHint());
}

// libusbWords is put in the parentheses: an empty string leaves "()" in the text.
QString ftdiBusListFailureText(const QString& libusbWords) {
    return QStringLiteral("cannot drive an FTDI adapter: libusb cannot list the USB devices (%1). "
                          "%2.")
        .arg(libusbWords, simulatedRadioHint());
}

// Product 0x6001, release 0x0600, serial "A50285BI", bus 1, address 2 gives "FTDI FT232R adapter
// A50285BI (USB bus 1 device 2)". Without a serial the space and serial are left out.
QString ftdiAdapterText(const FtdiAdapter& adapter) {
    QString text =
        QStringLiteral("FTDI %1 adapter").arg(ftdiChipName(adapter.product, adapter.release));
    if (!adapter.serial.isEmpty()) {
        text += QLatin1Char(' ') + adapter.serial;
    }
    return text + QStringLiteral(" (USB bus %1 device %2)").arg(adapter.bus).arg(adapter.address);
}

// Adapters are split into driven and others by product id. Which adapters are there, and whether a
// serial was asked for, choose one of four texts.
QString ftdiNotFoundText(const QString& serial, const std::vector<FtdiAdapter>& present) {
    QStringList driven;
    QStringList others;
    for (const FtdiAdapter& adapter : present) {
        (ftdiChipDriven(adapter.product) ? driven : others) << ftdiAdapterText(adapter);
    }
    const QString supported = QStringLiteral("an FT232R (0403:6001), FT232H (0403:6014) or "
                                             "FT2232 (0403:6010) adapter");
    QString text;
    // A serial was asked for and driven adapters exist, so none matched: only the driven ones are
    // listed as choices.
    if (!serial.isEmpty() && !driven.isEmpty()) {
        text = QStringLiteral("no FTDI adapter with the serial number %1: the FTDI adapters here "
                              "are %2. Name one of them (--port=ftdi:SERIAL), or --port=ftdi "
                              "for the first")
                   .arg(serial, listed(driven));
    } else if (serial.isEmpty() && present.empty()) {
        text = QStringLiteral("no FTDI adapter found: no USB device with FTDI's vendor id 0403 "
                              "is plugged in (lsusb lists them). Plug in %1")
                   .arg(supported);
    } else if (present.empty()) {
        text = QStringLiteral("no FTDI adapter with the serial number %1: no USB device with "
                              "FTDI's vendor id 0403 is plugged in (lsusb lists them). Plug in %2")
                   .arg(serial, supported);
    } else {
        // This is the remaining case. With serial "X" the sentence begins "no FTDI adapter X
        // that…". One other adapter takes "is" and more take "are".
        text =
            QStringLiteral("no FTDI adapter%1 that this program drives: %2 %3 here, but "
                           "only %4 has the bit-bang mode this link uses")
                .arg(serial.isEmpty() ? QString() : QStringLiteral(" ") + serial, listed(others),
                     others.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"), supported);
    }
    // Every one of the four texts ends with both hints.
    return text + QStringLiteral("; %1. %2").arg(simulatedRadioHint(), portAccessHint());
}

QString ftdiRefusalText(const FtdiAdapter& adapter, const FtdiRefusal& refusal) {
    const QString where = ftdiAdapterText(adapter);
    const QString node = usbfsNode(adapter);
    switch (refusal.cause) {
    // The usbfs node is named so the operator can check its permissions. refusedEvenToRoot and
    // portAccessHint follow.
    case FtdiRefusal::NotPermitted:
        return QStringLiteral("cannot open %1: permission denied on %2. The package's udev rule "
                              "gives FTDI adapters to the user logged in at the machine and to "
                              "the group plugdev: install the package, or add your user to "
                              "plugdev (sudo usermod -aG plugdev $USER, then log out and in "
                              "again); then unplug the adapter and plug it in again.")
                   .arg(where, node) +
               refusedEvenToRoot() + QLatin1Char(' ') + portAccessHint();
    // A sysErrno of 0 is reported as ENODEV.
    case FtdiRefusal::Gone:
        return QStringLiteral("cannot open %1: the adapter went away (%2). Plug it in again and "
                              "start again. %3")
            .arg(where, systemError(refusal.sysErrno != 0 ? refusal.sysErrno : ENODEV),
                 portAccessHint());
    // refusal.driver names both the driver to unbind and the module to unload.
    case FtdiRefusal::HeldByDriver: {
        QString text = QStringLiteral("cannot claim %1: the kernel's driver %2 holds it (as a "
                                      "serial port, /dev/ttyUSBn) and could not be detached "
                                      "from it")
                           .arg(where, refusal.driver);
        // sysErrno may be 0 when the driver was found but no system error applies. The parenthesis
        // is then left out.
        if (refusal.sysErrno != 0) {
            text += QStringLiteral(" (%1)").arg(systemError(refusal.sysErrno));
        }
        // With interfaceName "1-1.4:1.0" and driver "ftdi_sio" this gives "echo -n 1-1.4:1.0 |
        // sudo tee /sys/bus/usb/drivers/ftdi_sio/unbind". With no name known, the operator is told
        // where to look one up.
        const QString unbind =
            adapter.interfaceName.isEmpty()
                ? QStringLiteral("echo -n BUS-PORT:1.0 | sudo tee /sys/bus/usb/drivers/%1/unbind, "
                                 "with the adapter's name from ls /sys/bus/usb/drivers/%1")
                      .arg(refusal.driver)
                : QStringLiteral("echo -n %1 | sudo tee /sys/bus/usb/drivers/%2/unbind")
                      .arg(adapter.interfaceName, refusal.driver);
        return text + QStringLiteral(". Unbind it (%1) or unload it (sudo modprobe -r %2), then "
                                     "start again. %3")
                          .arg(unbind, refusal.driver, portAccessHint());
    }
    // A sysErrno of 0 is reported as EBUSY.
    case FtdiRefusal::InUse:
        return QStringLiteral("cannot claim %1: another program holds the adapter (%2). End it "
                              "and start again. %3")
            .arg(where, systemError(refusal.sysErrno != 0 ? refusal.sysErrno : EBUSY),
                 portAccessHint());
    case FtdiRefusal::Other:
        break;
    }
    // Other, and any cause not handled above, gets this text. An empty stage reads as "open", and
    // libftdi's words follow the colon.
    QString text = QStringLiteral("cannot %1 %2: %3")
                       .arg(refusal.stage.isEmpty() ? QStringLiteral("open") : refusal.stage, where,
                            refusal.library);
    if (refusal.sysErrno != 0) {
        text += QStringLiteral(" (%1)").arg(systemError(refusal.sysErrno));
    }
    return text + QStringLiteral(". Unplug the adapter, plug it in again and start again. ") +
           portAccessHint();
}
