// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settingsLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a lock file says of the process holding it, one line each: its
// process id, the program's name, the host's name, and the machine's and the
// boot's ids (QLockFile's form; files of Qt before 5.10 end after the host).
struct Holder {
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machine;
    QByteArray boot;
};

// The program's file name a process runs, "" when it cannot be told.
QString programOf(qint64 pid) {
    QString file = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A program replaced on disk while it runs (an upgrade) is still the program.
    const QString replaced = QStringLiteral(" (deleted)");
    if (file.endsWith(replaced)) {
        file.chop(replaced.size());
    }
    return QFileInfo(file).fileName();
}

QByteArray holderText() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           programOf(QCoreApplication::applicationPid()).toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

std::optional<Holder> holderOf(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    lines.resize(5);
    Holder holder;
    bool isNumber = false;
    holder.pid = lines[0].toLongLong(&isNumber);
    if (!isNumber || holder.pid <= 0) {
        return std::nullopt;
    }
    holder.program = QString::fromUtf8(lines[1]);
    holder.host = QString::fromUtf8(lines[2]);
    holder.machine = lines[3];
    holder.boot = lines[4];
    return holder;
}

std::optional<Holder> holderOf(int fd) {
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, text.data(), static_cast<size_t>(text.size()), 0);
    if (got <= 0) {
        return std::nullopt;
    }
    text.truncate(got);
    return holderOf(text);
}

bool onThisMachine(const Holder& holder) {
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!holder.machine.isEmpty() && !machine.isEmpty()) {
        return holder.machine == machine;
    }
    return holder.host.isEmpty() || holder.host == QSysInfo::machineHostName();
}

// A holder that no longer holds: on this machine, from before its last start,
// or a process that has ended, or whose number another program (or this one)
// has now. Never the lock's age: a run lasts hours.
bool isStale(const Holder& holder) {
    if (!onThisMachine(holder)) {
        return false;
    }
    if (!holder.boot.isEmpty() && holder.boot != QSysInfo::bootUniqueId()) {
        return true;
    }
    if (holder.pid == QCoreApplication::applicationPid()) {
        return true;
    }
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    return programOf(holder.pid) != QFileInfo(holder.program).fileName();
}

// How old a lock file without a holder must be before it counts as left
// behind: one being made has its holder written at once.
constexpr int leftoverSeconds = 5;

// A lock file whose holder cannot be read (one made just before a crash or a
// power cut wrote it out) is stale once it is no longer new and no process
// holds it: every holder keeps it locked with flock while it runs.
bool isLeftover(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || ::time(nullptr) - status.st_mtime < leftoverSeconds) {
        return false;
    }
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool isStale(int fd) {
    const std::optional<Holder> holder = holderOf(fd);
    return holder ? isStale(*holder) : isLeftover(fd);
}

bool sameFile(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes a stale lock file. Whoever removes one holds it first, and looks
// again at the file it holds, so that of two programs taking over one stale
// lock at once, the slower removes nothing the quicker made.
void removeIfStale(const QByteArray& path) {
    const Descriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    if (isStale(file.get()) && sameFile(file.get(), path)) {
        ::unlink(path.constData());
    }
}

enum class Attempt { Held, Taken, CannotBeMade };

// Makes the lock file if it is not there yet.
Attempt makeLockFile(const QByteArray& path, Descriptor& lockFile) {
    lockFile.reset(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!lockFile.valid()) {
        return errno == EEXIST ? Attempt::Taken : Attempt::CannotBeMade;
    }
    // Held for the run, it keeps a stale lock's remover away from this one.
    ::flock(lockFile.get(), LOCK_EX | LOCK_NB);
    if (!writeAll(lockFile.get(), holderText())) {
        lockFile.reset();
        ::unlink(path.constData());
        return Attempt::CannotBeMade;
    }
    return Attempt::Held;
}

} // namespace

SettingsLock::SettingsLock(const QString& settingsPath)
    : lockPath_(settingsPath + QStringLiteral(".lock")) {
    const QString folder = QFileInfo(settingsPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem_ = QStringLiteral("cannot lock the settings file %1: its folder %2 cannot be made")
                       .arg(settingsPath, folder);
        return;
    }
    const QByteArray path = QFile::encodeName(lockPath_);
    Attempt attempt = makeLockFile(path, lockFile_);
    for (int tries = 1; attempt == Attempt::Taken && tries < 3; ++tries) {
        // Looked at through a descriptor of its own, closed (and any lock the
        // look took given back) before the remover takes the file.
        const bool heldByAnother = [&path] {
            const Descriptor lock(::open(path.constData(), O_RDONLY | O_CLOEXEC));
            return lock.valid() && !isStale(lock.get());
        }();
        if (heldByAnother) {
            break;
        }
        removeIfStale(path);
        attempt = makeLockFile(path, lockFile_);
    }
    if (attempt == Attempt::Held) {
        state_ = State::Held;
        return;
    }
    if (attempt == Attempt::CannotBeMade) {
        problem_ = QStringLiteral("cannot lock the settings file %1: %2 cannot be made")
                       .arg(settingsPath, lockPath_);
        return;
    }
    state_ = State::HeldElsewhere;
    const Descriptor lock(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    const std::optional<Holder> holder =
        lock.valid() ? holderOf(lock.get()) : std::optional<Holder>{};
    if (!holder) {
        problem_ = QStringLiteral("the settings file %1 is in use by another program (lock %2); "
                                  "end it first, or give this one a settings folder of its own "
                                  "with XDG_CONFIG_HOME")
                       .arg(settingsPath, lockPath_);
        return;
    }
    const QString holderName =
        holder->program.isEmpty()
            ? QStringLiteral("process %1").arg(holder->pid)
            : QStringLiteral("process %1 (%2)").arg(holder->pid).arg(holder->program);
    if (!holder->host.isEmpty() && holder->host != QSysInfo::machineHostName()) {
        problem_ = QStringLiteral("the settings file %1 is in use by %2 on host %3; end it first, "
                                  "or, if it no longer runs, remove %4")
                       .arg(settingsPath, holderName, holder->host, lockPath_);
        return;
    }
    problem_ = QStringLiteral("the settings file %1 is in use by %2; end that one first, or give "
                              "this one a settings folder of its own with XDG_CONFIG_HOME")
                   .arg(settingsPath, holderName);
}

SettingsLock::~SettingsLock() {
    if (state_ == State::Held) {
        ::unlink(QFile::encodeName(lockPath_).constData());
    }
}
