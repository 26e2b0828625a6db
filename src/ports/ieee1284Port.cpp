// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ieee1284Port.h"

#include "ports/portOpenError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ieee1284.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace {

bool fileExists(const QString& path) {
    struct stat status {};
    if (path.isEmpty()) {
        return false;
    }
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ||
           (errno != ENOENT && errno != ENOTDIR);
}

bool isDirectory(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The kernel's device file for a port it lists: ppdev's node for the number
// the port's name ends in, where libieee1284 looks for it too.
QString kernelDeviceFile(const QString& name) {
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit()) {
        --digits;
    }
    const QString number = name.mid(digits);
    if (number.isEmpty()) {
        return {};
    }
    const QString device = QStringLiteral("/dev/parport") + number;
    const QString devfsDevice = QStringLiteral("/dev/parports/") + number;
    return !fileExists(device) && fileExists(devfsDevice) ? devfsDevice : device;
}

PortCandidate candidateOf(const parport& port) {
    PortCandidate candidate;
    candidate.name = QString::fromLocal8Bit(port.name != nullptr ? port.name : "");
    candidate.base = port.base_addr;
    // libieee1284 names the kernel's ports after their folders in /proc; its
    // guesses, made where there are none, after their addresses.
    candidate.kernelDriver = !candidate.name.isEmpty() &&
                             isDirectory(QStringLiteral("/proc/sys/dev/parport/") + candidate.name);
    if (candidate.kernelDriver) {
        candidate.deviceFile = kernelDeviceFile(candidate.name);
        candidate.deviceFileExists = fileExists(candidate.deviceFile);
    } else {
        candidate.deviceFile =
            QString::fromLocal8Bit(port.filename != nullptr ? port.filename : "");
        candidate.deviceFileExists =
            candidate.deviceFile.isEmpty() || fileExists(candidate.deviceFile);
    }
    return candidate;
}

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

QString hexBase(unsigned long base) {
    return QStringLiteral("0x%1").arg(base, 3, 16, QLatin1Char('0'));
}

QString placeOf(const PortCandidate& port) {
    return port.deviceFile.isEmpty() ? port.name
                                     : QStringLiteral("%1 (%2)").arg(port.name, port.deviceFile);
}

// What direct I/O at base would meet, asked the way libieee1284 asks: the
// processor's I/O permission, then /dev/port. A permission granted here is
// given back at once.
int iopermErrno(unsigned long base) {
#if defined(__x86_64__) || defined(__i386__)
    if (::ioperm(base, 3, 1) != 0) {
        return errno;
    }
    ::ioperm(base, 3, 0);
    return 0;
#else
    Q_UNUSED(base);
    return ENOSYS;
#endif
}

int devPortErrno() {
    const int fd = ::open("/dev/port", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
}

} // namespace

std::vector<PortCandidate> listIeee1284Ports() {
    std::vector<PortCandidate> ports;
    parport_list list{};
    if (ieee1284_find_ports(&list, 0) != E1284_OK) {
        return ports;
    }
    for (int i = 0; i < list.portc; ++i) {
        ports.push_back(candidateOf(*list.portv[i]));
    }
    ieee1284_free_ports(&list);
    return ports;
}

std::vector<QString> parportDeviceFiles() {
    std::vector<QString> files;
    // The numbers libieee1284 looks at.
    for (int number = 0; number < 8; ++number) {
        for (const QString& device : {QStringLiteral("/dev/parport%1").arg(number),
                                      QStringLiteral("/dev/parports/%1").arg(number)}) {
            if (fileExists(device)) {
                files.push_back(device);
            }
        }
    }
    return files;
}

uint8_t registerStatusFromLibrary(int libraryStatus) {
    return static_cast<uint8_t>((libraryStatus ^ S1284_INVERTED) & 0xFF);
}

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
    const bool opening = std::strcmp(stage, "open") == 0;
    if (port.kernelDriver) {
        if (opening && (sysErrno == EACCES || sysErrno == EPERM || sysErrno == ENOENT)) {
            return deviceFileFailureText(port, sysErrno);
        }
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
    QString text = QStringLiteral("cannot %1 %2: %3")
                       .arg(QLatin1String(stage), where, libraryErrorText(error));
    if (sysErrno != 0) {
        text += QStringLiteral(" (%1)").arg(systemError(sysErrno));
    }
    return text + QLatin1Char('.');
}

QString directIoFailureText(const PortCandidate& port, int iopermErrno, int devPortErrno) {
    auto answer = [](int sysErrno, const char* granted) {
        return sysErrno == 0 ? QString::fromLatin1(granted)
                             : QStringLiteral("failed (%1)").arg(systemError(sysErrno));
    };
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

void Ieee1284Port::FreeList::operator()(parport_list* list) const {
    ieee1284_free_ports(list);
    delete list;
}

void Ieee1284Port::Close::operator()(parport* port) const {
    ieee1284_close(port);
}

void Ieee1284Port::Release::operator()(parport* port) const {
    ieee1284_release(port);
}

Ieee1284Port::Ieee1284Port(const QString& name) {
    auto list = std::make_unique<parport_list>();
    if (ieee1284_find_ports(list.get(), 0) != E1284_OK) {
        throw PortOpenError(
            QStringLiteral("cannot open %1: libieee1284 cannot list the parallel ports").arg(name));
    }
    list_.reset(list.release());

    parport* port = nullptr;
    for (int i = 0; i < list_->portc; ++i) {
        if (QString::fromLocal8Bit(list_->portv[i]->name) == name) {
            port = list_->portv[i];
        }
    }
    if (port == nullptr) {
        throw PortOpenError(QStringLiteral("no parallel port named %1").arg(name));
    }
    const PortCandidate candidate = candidateOf(*port);

    if (candidate.kernelDriver) {
        // libieee1284 never says why a device file cannot be opened (its
        // errno is left over from elsewhere), and where it could not open it
        // when it looked for ports it has listed the port for direct I/O
        // instead: so the file itself is asked first.
        const int probe =
            candidate.deviceFile.isEmpty()
                ? -1
                : ::open(QFile::encodeName(candidate.deviceFile).constData(), O_RDWR | O_CLOEXEC);
        if (probe < 0) {
            throw PortOpenError(
                deviceFileFailureText(candidate, candidate.deviceFile.isEmpty() ? ENOENT : errno));
        }
        ::close(probe);
        // Exclusive: ppdev only, never the direct-I/O fall-back, and no other
        // program on the lines while the radio hangs on them.
        errno = 0;
        const int result = ieee1284_open(port, F1284_EXCL, nullptr);
        if (result != E1284_OK) {
            throw PortOpenError(portFailureText(candidate, "open", result, errno));
        }
    } else {
        // One of libieee1284's guesses, named by the operator: direct I/O,
        // which takes no flags.
        if (ieee1284_open(port, 0, nullptr) != E1284_OK) {
            throw PortOpenError(
                directIoFailureText(candidate, iopermErrno(candidate.base), devPortErrno()));
        }
    }
    opened_.reset(port);

    errno = 0;
    int result = ieee1284_claim(port);
    if (result != E1284_OK) {
        throw PortOpenError(portFailureText(candidate, "claim", result, errno));
    }
    claimed_.reset(port);
    // The data lines drive the radio: make sure they are outputs.
    errno = 0;
    result = ieee1284_data_dir(port, 0);
    if (result != E1284_OK) {
        throw PortOpenError(portFailureText(candidate, "drive the data lines of", result, errno));
    }

    if (candidate.kernelDriver) {
        description_ = QStringLiteral("parallel port %1").arg(candidate.name);
        if (candidate.base != 0) {
            description_ += QStringLiteral(" at %1").arg(hexBase(candidate.base));
        }
        description_ += QStringLiteral(" (%1)").arg(candidate.deviceFile);
    } else {
        description_ = QStringLiteral("direct I/O at %1%2 (libieee1284's guess: the kernel "
                                      "lists no parallel port)")
                           .arg(hexBase(candidate.base),
                                candidate.deviceFile.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" through ") + candidate.deviceFile);
    }
}

Ieee1284Port::~Ieee1284Port() = default;

void Ieee1284Port::writeData(uint8_t value) {
    ieee1284_write_data(claimed_.get(), value);
    if (!lost_.isEmpty()) {
        throw PortFailure(
            QStringLiteral("%1, so whether it took the byte cannot be told").arg(lost_));
    }
}

uint8_t Ieee1284Port::readStatus() {
    errno = 0;
    const int status = ieee1284_read_status(claimed_.get());
    if (status < 0) {
        const int sysErrno = errno;
        lost_ = QStringLiteral("unable to read from %1").arg(description_);
        if (sysErrno != 0) {
            lost_ += QStringLiteral(": %1").arg(systemError(sysErrno));
        }
        throw PortFailure(lost_);
    }
    return registerStatusFromLibrary(status);
}

Port::SignalRelease Ieee1284Port::releaseInSignalHandler() noexcept {
    ieee1284_write_data(claimed_.get(), 0x00);
    // The write reports nothing; a status read tells whether the port is there.
    return ieee1284_read_status(claimed_.get()) < 0 ? SignalRelease::Unconfirmed
                                                    : SignalRelease::Confirmed;
}
