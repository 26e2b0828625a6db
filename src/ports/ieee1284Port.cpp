#include "ports/ieee1284Port.h"

#include "ports/portOpenError.h"

#include <cerrno>
#include <cstring>
#include <ieee1284.h>

namespace {

PortCandidate candidateOf(const parport& port) {
    PortCandidate candidate;
    candidate.name = QString::fromLocal8Bit(port.name != nullptr ? port.name : "");
    candidate.base = port.base_addr;
    candidate.deviceFile = QString::fromLocal8Bit(port.filename != nullptr ? port.filename : "");
    // The kernel's ports are device files /dev/parportN (or /dev/parports/N);
    // direct-I/O candidates name /dev/port or nothing.
    candidate.kernelDriver = candidate.deviceFile.startsWith(QStringLiteral("/dev/parport"));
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

uint8_t registerStatusFromLibrary(int libraryStatus) {
    return static_cast<uint8_t>((libraryStatus ^ S1284_INVERTED) & 0xFF);
}

QString portFailureText(const PortCandidate& port, const char* stage, int error, int sysErrno) {
    const QString where = port.deviceFile.isEmpty()
                              ? port.name
                              : QStringLiteral("%1 (%2)").arg(port.name, port.deviceFile);
    const bool denied = sysErrno == EACCES || sysErrno == EPERM;
    const bool inUse = sysErrno == EBUSY || sysErrno == EAGAIN;
    if (port.kernelDriver) {
        if (denied) {
            return QStringLiteral("cannot %1 %2: permission denied. Add your user to the 'lp' "
                                  "group (sudo adduser $USER lp), log in again and restart. See "
                                  "PORT ACCESS in man zelvar.")
                .arg(QLatin1String(stage), where);
        }
        if (inUse) {
            return QStringLiteral("cannot %1 %2: the port is in use by another program or "
                                  "driver. End it (or unload the printer driver: sudo modprobe "
                                  "-r lp) and restart. See PORT ACCESS in man zelvar.")
                .arg(QLatin1String(stage), where);
        }
        if (sysErrno == ENOENT || sysErrno == ENODEV || sysErrno == ENXIO) {
            return QStringLiteral(
                       "cannot %1 %2: the device file is missing. Load the kernel's "
                       "ppdev driver (sudo modprobe ppdev) and restart. See PORT ACCESS in man "
                       "zelvar.")
                .arg(QLatin1String(stage), where);
        }
    } else {
        // A direct-I/O candidate: listed whether or not a port is there.
        return QStringLiteral(
                   "cannot %1 %2: direct port I/O needs root rights and a port at "
                   "that address. Use the kernel's driver instead (sudo modprobe "
                   "parport_pc ppdev) and --port=auto or --port=parportN. See PORT ACCESS in man "
                   "zelvar.")
            .arg(QLatin1String(stage), where);
    }
    QString text = QStringLiteral("cannot %1 %2: %3")
                       .arg(QLatin1String(stage), where, libraryErrorText(error));
    if (sysErrno != 0) {
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(sysErrno)));
    }
    return text + QLatin1Char('.');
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

    int capabilities = 0;
    errno = 0;
    int result = ieee1284_open(port, 0, &capabilities);
    if (result != E1284_OK) {
        throw PortOpenError(portFailureText(candidate, "open", result, errno));
    }
    opened_.reset(port);

    errno = 0;
    result = ieee1284_claim(port);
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

    description_ = QStringLiteral("parallel port %1").arg(candidate.name);
    if (candidate.base != 0) {
        description_ += QStringLiteral(" at %1").arg(hexBase(candidate.base));
    }
    if (!candidate.deviceFile.isEmpty()) {
        description_ += QStringLiteral(" (%1)").arg(candidate.deviceFile);
    }
}

Ieee1284Port::~Ieee1284Port() = default;

void Ieee1284Port::writeData(uint8_t value) {
    ieee1284_write_data(claimed_.get(), value);
}

uint8_t Ieee1284Port::readStatus() {
    const int status = ieee1284_read_status(claimed_.get());
    if (status < 0) {
        throw PortFailure(QStringLiteral("unable to read from %1").arg(description_));
    }
    return registerStatusFromLibrary(status);
}
