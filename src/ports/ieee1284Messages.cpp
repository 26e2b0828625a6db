// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ieee1284Messages.h"

#include "ports/portPhrases.h"
#include "radio/systemError.h"
#include "radio/wiring.h"

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <ieee1284.h>

namespace {

// Turns libieee1284's E1284 codes into the phrase that ends "cannot STAGE PORT: ..."; a code not
// listed here is given as its number.
QString libraryErrorText(int error) {
    switch (error) {
    case E1284_NOTIMPL:
        return QStringLiteral("not implemented by libieee1284");
    case E1284_NOTAVAIL:
        return QStringLiteral("not available on this system");
    case E1284_NOMEM:
        return QStringLiteral("out of memory");
    case E1284_INIT:
        return QStringLiteral("the port could not be initialised");
    case E1284_SYS:
        return QStringLiteral("the system refused");
    case E1284_INVALIDPORT:
        return QStringLiteral("no such port");
    default:
        return QStringLiteral("libieee1284 error %1").arg(error);
    }
}

// The port's name, with its device file in parentheses whenever one is known, whether or not the
// file exists: "parport0 (/dev/parport0)". A port with no file keeps its bare name.
QString placeOf(const PortCandidate& port) {
    return port.deviceFile.isEmpty() ? port.name
                                     : QStringLiteral("%1 (%2)").arg(port.name, port.deviceFile);
}

// "parport0 at 0x378 (/dev/parport0)", as far as it is known.
QString kernelPortText(const PortCandidate& port) {
    QString text = port.name;
    // A base of 0 is an address not known, and is left out.
    if (port.base != 0) {
        text += QStringLiteral(" at ") + hexBase(port.base);
    }
    // The file is named only when it is on disk, so a kernel port without its ppdev node reads as
    // "parport0 at 0x378", with nothing offered to open.
    if (port.deviceFileExists && !port.deviceFile.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(port.deviceFile);
    }
    return text;
}

} // namespace

QString unknownParallelPortText(const QString& name, const std::vector<PortCandidate>& ports) {
    QStringList kernelPorts;
    QStringList guesses;
    for (const PortCandidate& port : ports) {
        if (port.kernelDriver) {
            kernelPorts << kernelPortText(port);
        } else {
            guesses << port.name;
        }
    }
    // Once the kernel lists any port, the guesses are not mentioned at all: the operator is
    // pointed at the kernel's ports only.
    if (!kernelPorts.isEmpty()) {
        return QStringLiteral("no parallel port named %1; the kernel's ports here: %2. %3.")
            .arg(name, listed(kernelPorts), simulatedRadioHint());
    }
    if (!guesses.isEmpty()) {
        // Guesses are named after their addresses, so a guess whose name equals
        // hexBase(wiring::dataRegister) is offered as the --port example; otherwise the first
        // guess in list order is.
        const QString usual = hexBase(wiring::dataRegister);
        const QString example = guesses.contains(usual) ? usual : guesses.front();
        return QStringLiteral("no parallel port named %1: the kernel lists no parallel port "
                              "here. libieee1284 only guesses at %2 for direct I/O, whether or "
                              "not a port is there (--port=%3 tries one, as root). %4.")
            .arg(name, listed(guesses), example, simulatedRadioHint());
    }
    return QStringLiteral("no parallel port named %1: the kernel lists no parallel port here. %2.")
        .arg(name, simulatedRadioHint());
}

// Guesses are left out here. autoPort passes over every port that is not the kernel's or lacks its
// device file, so when it finds nothing, every kernel port listed here lacks /dev/parportN, hence
// the ppdev advice.
QString noParallelPortReason(const std::vector<PortCandidate>& ports) {
    QStringList kernelPorts;
    for (const PortCandidate& port : ports) {
        if (port.kernelDriver) {
            kernelPorts << kernelPortText(port);
        }
    }
    if (!kernelPorts.isEmpty()) {
        return QStringLiteral("no /dev/parportN device file: the kernel has %1, but its ppdev "
                              "driver is not loaded: sudo modprobe ppdev")
            .arg(listed(kernelPorts));
    }
    return QStringLiteral("no parallel port found: the kernel lists none");
}

// Only the path is known here, with no candidate to describe, so the text names the file alone.
QString orphanDeviceFileText(const QString& deviceFile) {
    return QStringLiteral("cannot drive %1: the device file is there, but the kernel lists no "
                          "parallel port behind it. Load the port's driver (sudo modprobe "
                          "parport_pc) and start again; %2. %3")
        .arg(deviceFile, simulatedRadioHint(), portAccessHint());
}

QString portListFailureText(const QString& name) {
    return QStringLiteral("cannot open %1: libieee1284 cannot list the parallel ports").arg(name);
}

QString portNotListedText(const QString& name) {
    return QStringLiteral("no parallel port named %1").arg(name);
}

// Picks the text by errno, two codes to a case: refused permission, a missing file, no driver
// behind the file, the port in use, and anything else in the system's own wording.
QString deviceFileFailureText(const PortCandidate& port, int sysErrno) {
    const QString where = placeOf(port);
    switch (sysErrno) {
    case EACCES:
    case EPERM:
        return QStringLiteral("cannot open %1: permission denied. The device file belongs to the "
                              "group lp: %2.%3 %4")
            .arg(where, joinGroupHint(QStringLiteral("lp")), refusedEvenToRoot(), portAccessHint());
    case ENOENT:
    case ENOTDIR:
        // The bare port name is used, not placeOf, since the file itself is what the sentence says
        // is missing; with no file known, the pattern /dev/parportN is named instead.
        return QStringLiteral("cannot open %1: the kernel has the port, but its device file %2 "
                              "is missing: load the ppdev driver (sudo modprobe ppdev). %3")
            .arg(port.name,
                 port.deviceFile.isEmpty() ? QStringLiteral("/dev/parportN") : port.deviceFile,
                 portAccessHint());
    case ENXIO:
    case ENODEV:
        return QStringLiteral("cannot open %1: no port answers behind the device file (%2): "
                              "its driver is not loaded (sudo modprobe parport_pc) or the port "
                              "has gone. %3")
            .arg(where, systemError(sysErrno), portAccessHint());
    case EBUSY:
    case EAGAIN:
        return QStringLiteral("cannot open %1: the port is in use by another program or driver "
                              "(%2). End it (or unload the printer driver: sudo modprobe -r lp) "
                              "and restart. %3")
            .arg(where, systemError(sysErrno), portAccessHint());
    default:
        return QStringLiteral("cannot open %1: %2. %3")
            .arg(where, systemError(sysErrno), portAccessHint());
    }
}

QString portFailureText(const PortCandidate& port, const char* stage, int error, int sysErrno) {
    const QString where = placeOf(port);
    // stage is compared as text, and only "open" counts as opening, so one errno can mean two
    // things: ENXIO at "claim" is another driver holding the port, while at "open" it goes on to
    // deviceFileFailureText's no-driver text.
    const bool opening = std::strcmp(stage, "open") == 0;
    // Only the kernel's ports get errno-specific texts; a guess always gets the library's wording
    // below.
    if (port.kernelDriver) {
        // Only at open do these codes concern the device file; ENOENT at a later stage falls
        // through to the generic text.
        if (opening && (sysErrno == EACCES || sysErrno == EPERM || sysErrno == ENOENT)) {
            return deviceFileFailureText(port, sysErrno);
        }
        // Busy at any stage gets the in-use text here, without the system's wording that
        // deviceFileFailureText would add.
        if (sysErrno == EBUSY || sysErrno == EAGAIN) {
            return QStringLiteral("cannot %1 %2: the port is in use by another program or "
                                  "driver. End it (or unload the printer driver: sudo modprobe "
                                  "-r lp) and restart. %3")
                .arg(QLatin1String(stage), where, portAccessHint());
        }
        if (!opening && sysErrno == ENXIO) {
            // ppdev refuses an exclusive claim while another driver has a
            // device on the port; the printer driver always has one.
            return QStringLiteral("cannot %1 %2 for this program alone: another driver uses the "
                                  "port, most likely the printer driver (sudo modprobe -r lp). "
                                  "%3")
                .arg(QLatin1String(stage), where, portAccessHint());
        }
        if (sysErrno == ENXIO || sysErrno == ENODEV) {
            return deviceFileFailureText(port, sysErrno);
        }
    }
    // The generic text: a port named 0x378 with no file, stage "claim", E1284_NOTAVAIL and errno 0
    // gives "cannot claim 0x378: not available on this system."
    QString text = QStringLiteral("cannot %1 %2: %3")
                       .arg(QLatin1String(stage), where, libraryErrorText(error));
    // errno 0 means the system said nothing, so no parentheses are added.
    if (sysErrno != 0) {
        text += QStringLiteral(" (%1)").arg(systemError(sysErrno));
    }
    return text + QLatin1Char('.');
}

QString directIoFailureText(const PortCandidate& port, int iopermErrno, int devPortErrno) {
    // Each probe reads "worked" for 0 and "failed (reason)" otherwise, so the text says which of
    // the two ways to direct I/O refused.
    auto answer = [](int sysErrno, const char* granted) {
        return sysErrno == 0 ? QString::fromLatin1(granted)
                             : QStringLiteral("failed (%1)").arg(systemError(sysErrno));
    };
    // With no base address, the name is shown in the ioperm part instead.
    const QString address = port.base != 0 ? hexBase(port.base) : port.name;
    QString text = QStringLiteral("cannot open %1: the kernel lists no parallel port here, and %1 "
                                  "is only libieee1284's guess at an address for direct I/O, "
                                  "which is not available: ")
                       .arg(port.name);
    text += QStringLiteral("ioperm at %1 %2, opening /dev/port %3. A motherboard or PCIe "
                           "parallel port shows up as /dev/parportN once the kernel's drivers "
                           "are loaded (sudo modprobe parport_pc ppdev); %4. %5")
                .arg(address, answer(iopermErrno, "worked"), answer(devPortErrno, "worked"),
                     simulatedRadioHint(), portAccessHint());
    return text;
}
