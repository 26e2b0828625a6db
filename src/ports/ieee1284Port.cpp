// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ieee1284Port.h"

#include "ports/ieee1284Messages.h"
#include "ports/ieee1284Ports.h"
#include "ports/portOpenError.h"
#include "ports/portPhrases.h"
#include "radio/systemError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <ieee1284.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace {

// The data, status and control registers from the base address on.
constexpr unsigned long registerCount = 3;
// ieee1284_data_dir: the data lines as outputs.
constexpr int dataLinesOut = 0;

// What direct I/O at base would meet, asked the way libieee1284 asks: the
// processor's I/O permission, then /dev/port. A permission granted here is
// given back at once.
int iopermErrno(unsigned long base) {
#if defined(__x86_64__) || defined(__i386__)
    if (::ioperm(base, registerCount, 1) != 0) {
        return errno;
    }
    ::ioperm(base, registerCount, 0);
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

// libieee1284 never says why a device file cannot be opened (its errno is
// left over from elsewhere), and where it could not open it when it looked
// for ports it has listed the port for direct I/O instead: so the file
// itself is asked first.
void probeDeviceFile(const PortCandidate& candidate) {
    const int probe =
        candidate.deviceFile.isEmpty()
            ? -1
            : ::open(QFile::encodeName(candidate.deviceFile).constData(), O_RDWR | O_CLOEXEC);
    if (probe < 0) {
        throw PortOpenError(
            deviceFileFailureText(candidate, candidate.deviceFile.isEmpty() ? ENOENT : errno));
    }
    ::close(probe);
}

void openCandidate(parport* port, const PortCandidate& candidate) {
    if (candidate.kernelDriver) {
        probeDeviceFile(candidate);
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
}

QString descriptionOf(const PortCandidate& candidate) {
    if (candidate.kernelDriver) {
        QString text = QStringLiteral("parallel port %1").arg(candidate.name);
        if (candidate.base != 0) {
            text += QStringLiteral(" at %1").arg(hexBase(candidate.base));
        }
        return text + QStringLiteral(" (%1)").arg(candidate.deviceFile);
    }
    return QStringLiteral("direct I/O at %1%2 (libieee1284's guess: the kernel lists no parallel "
                          "port)")
        .arg(hexBase(candidate.base), candidate.deviceFile.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" through ") + candidate.deviceFile);
}

} // namespace

uint8_t registerStatusFromLibrary(int libraryStatus) {
    return static_cast<uint8_t>((libraryStatus ^ S1284_INVERTED) & 0xFF);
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
        throw PortOpenError(portListFailureText(name));
    }
    list_.reset(list.release());

    parport* port = nullptr;
    for (int i = 0; i < list_->portc; ++i) {
        if (QString::fromLocal8Bit(list_->portv[i]->name) == name) {
            port = list_->portv[i];
        }
    }
    if (port == nullptr) {
        throw PortOpenError(portNotListedText(name));
    }
    const PortCandidate candidate = candidateOf(*port);

    openCandidate(port, candidate);
    opened_.reset(port);

    errno = 0;
    int result = ieee1284_claim(port);
    if (result != E1284_OK) {
        throw PortOpenError(portFailureText(candidate, "claim", result, errno));
    }
    claimed_.reset(port);
    // The data lines drive the radio: make sure they are outputs.
    errno = 0;
    result = ieee1284_data_dir(port, dataLinesOut);
    if (result != E1284_OK) {
        throw PortOpenError(portFailureText(candidate, "drive the data lines of", result, errno));
    }
    description_ = descriptionOf(candidate);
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
