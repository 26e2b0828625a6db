// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ieee1284Ports.h"

#include "radio/wiring.h"

#include <QFile>
#include <cerrno>
#include <ieee1284.h>
#include <sys/stat.h>

namespace {

// libieee1284 looks for parport0 to parport7.
constexpr int parportNumbers = 8;

// A path counts as there when stat finds it or fails for any reason but ENOENT or ENOTDIR, so a
// file stat cannot reach (EACCES on its folder, say) still counts; an empty path never does.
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
    // Any stat failure reads as not a directory.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The kernel's device file for a port it lists: ppdev's node for the number
// the port's name ends in, where libieee1284 looks for it too.
QString kernelDeviceFile(const QString& name) {
    // Walks back over the trailing digits: "parport12" gives 12 and /dev/parport12; a name ending
    // in no digit has no device file.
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
    // The devfs node is taken only when it exists and the plain one does not; with neither, the
    // plain path is returned and later reads as missing.
    return !fileExists(device) && fileExists(devfsDevice) ? devfsDevice : device;
}

} // namespace

PortCandidate candidateOf(const parport& port) {
    PortCandidate candidate;
    // A null name becomes empty, which is never taken for a kernel port.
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
        // A guess with no file name counts as having its file, so only a named file that is absent
        // marks it missing.
        candidate.deviceFileExists =
            candidate.deviceFile.isEmpty() || fileExists(candidate.deviceFile);
    }
    return candidate;
}

std::vector<PortCandidate> listIeee1284Ports() {
    std::vector<PortCandidate> ports;
    parport_list list{};
    // A failed search gives the same empty list as no ports at all; the list is freed only after a
    // successful search, once every candidate has been built from it.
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
    for (int number = 0; number < parportNumbers; ++number) {
        // Both node styles are tried for each number, and both are listed when both exist.
        for (const QString& device : {QStringLiteral("/dev/parport%1").arg(number),
                                      QStringLiteral("/dev/parports/%1").arg(number)}) {
            if (fileExists(device)) {
                files.push_back(device);
            }
        }
    }
    return files;
}

// Only the kernel's ports with their device file qualify: one at wiring::dataRegister wins at
// once, else the first in list order, else null. The pointer is into ports and is valid only while
// that vector lives.
const PortCandidate* autoPort(const std::vector<PortCandidate>& ports) {
    const PortCandidate* first = nullptr;
    for (const PortCandidate& port : ports) {
        if (!port.kernelDriver || !port.deviceFileExists) {
            continue;
        }
        if (port.base == wiring::dataRegister) {
            return &port;
        }
        if (first == nullptr) {
            first = &port;
        }
    }
    return first;
}
