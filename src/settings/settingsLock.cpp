// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settingsLock.h"

#include "radio/systemError.h"
#include "settings/nativePath.h"

#include <QCoreApplication>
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

// Whether fd's file is held with flock by another open of it: every holder
// keeps it so while its run lasts. Taken for a moment when no one holds it,
// and kept until fd closes. A file system without flock tells nothing.
enum class Flock { Free, Held, Unknown };

Flock flockOf(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return Flock::Free;
    }
    return errno == EWOULDBLOCK ? Flock::Held : Flock::Unknown;
}

// A holder that no longer holds: on this machine, from before its last start,
// or a process that has ended, or whose number another program (or this one)
// has now, or another run of the same program, which keeps no flock on this
// file. Never the lock's age: a run lasts hours.
bool isStale(const Holder& holder, int fd) {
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
    if (programOf(holder.pid) != QFileInfo(holder.program).fileName()) {
        return true;
    }
    return flockOf(fd) == Flock::Free;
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
    return flockOf(fd) == Flock::Free;
}

bool isStale(int fd) {
    const std::optional<Holder> holder = holderOf(fd);
    return holder ? isStale(*holder, fd) : isLeftover(fd);
}

bool sameFile(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens what is a lock file, never waiting: a FIFO put in its place would
// hold an open for reading up until a writer came, and a link is no lock.
int openLock(const QByteArray& path) {
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
}

// Removes a stale lock file. Whoever removes one holds it first, and looks
// again at the file it holds, so that of two programs taking over one stale
// lock at once, the slower removes nothing the quicker made.
void removeIfStale(const QByteArray& path) {
    const Descriptor file(openLock(path));
    if (!file.valid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    if (isStale(file.get()) && sameFile(file.get(), path)) {
        ::unlink(path.constData());
    }
}

enum class Attempt { Held, Taken, CannotBeMade };

// Makes the lock file if it is not there yet; errno tells why it cannot be.
Attempt makeLockFile(const QByteArray& path, Descriptor& lockFile) {
    lockFile.reset(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!lockFile.valid()) {
        return errno == EEXIST ? Attempt::Taken : Attempt::CannotBeMade;
    }
    // Held for the run, it keeps a stale lock's remover away from this one.
    ::flock(lockFile.get(), LOCK_EX | LOCK_NB);
    if (!writeAll(lockFile.get(), holderText())) {
        const int error = errno;
        lockFile.reset();
        ::unlink(path.constData());
        errno = error;
        return Attempt::CannotBeMade;
    }
    return Attempt::Held;
}

// What stands at the lock's place when it cannot be made anew.
struct Found {
    enum class Kind { Gone, Stale, Held, NotALock, Unreadable } kind;
    QString reason; // for NotALock and Unreadable
};

// Looked at through a descriptor of its own, closed (and any lock the look
// took given back) before the remover takes the file.
Found lookAt(const QByteArray& path) {
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0) {
        return errno == ENOENT ? Found{Found::Kind::Gone, {}}
                               : Found{Found::Kind::Unreadable, systemError(errno)};
    }
    if (S_ISLNK(entry.st_mode)) {
        struct stat target {};
        const QString points = shownPath(linkTarget(path));
        return {Found::Kind::NotALock,
                ::stat(path.constData(), &target) != 0
                    ? QStringLiteral("is a link to %1, which does not exist").arg(points)
                    : QStringLiteral("is a link to %1, not a lock file").arg(points)};
    }
    if (!S_ISREG(entry.st_mode)) {
        return {Found::Kind::NotALock,
                QStringLiteral("is %1, not a lock file").arg(entryKind(entry.st_mode))};
    }
    const Descriptor lock(openLock(path));
    if (!lock.valid()) {
        return errno == ENOENT ? Found{Found::Kind::Gone, {}}
                               : Found{Found::Kind::Unreadable, systemError(errno)};
    }
    return {isStale(lock.get()) ? Found::Kind::Stale : Found::Kind::Held, {}};
}

// Who holds the settings, with what to do.
QString heldText(const QString& settings, const QByteArray& lockPath) {
    const Descriptor lock(openLock(lockPath));
    const std::optional<Holder> holder =
        lock.valid() ? holderOf(lock.get()) : std::optional<Holder>{};
    if (!holder) {
        return QStringLiteral("the settings file %1 is in use by another program (lock %2); "
                              "end it first, or give this one a settings folder of its own "
                              "with XDG_CONFIG_HOME")
            .arg(settings, shownPath(lockPath));
    }
    const QString holderName =
        holder->program.isEmpty()
            ? QStringLiteral("process %1").arg(holder->pid)
            : QStringLiteral("process %1 (%2)").arg(holder->pid).arg(holder->program);
    if (!holder->host.isEmpty() && holder->host != QSysInfo::machineHostName()) {
        return QStringLiteral("the settings file %1 is in use by %2 on host %3; end it first, "
                              "or, if it no longer runs, remove %4")
            .arg(settings, holderName, holder->host, shownPath(lockPath));
    }
    return QStringLiteral("the settings file %1 is in use by %2; end that one first, or give "
                          "this one a settings folder of its own with XDG_CONFIG_HOME")
        .arg(settings, holderName);
}

} // namespace

SettingsLock::SettingsLock(const QByteArray& settingsPath)
    : lockPath_(linkResolved(settingsPath) + QByteArrayLiteral(".lock")) {
    const QString settings = shownPath(settingsPath);
    const QString lock = shownPath(lockPath_);
    const QByteArray folder = folderOf(settingsPath);
    if (!makeFolders(folder)) {
        refuse(State::Unavailable,
               QStringLiteral("cannot lock the settings file %1: its folder %2 cannot be made: %3")
                   .arg(settings, shownPath(folder), systemError(errno)));
        return;
    }
    for (int tries = 0; tries < 3; ++tries) {
        const Attempt attempt = makeLockFile(lockPath_, lockFile_);
        if (attempt == Attempt::Held) {
            state_ = State::Held;
            return;
        }
        if (attempt == Attempt::CannotBeMade) {
            refuse(State::Unavailable,
                   QStringLiteral("cannot lock the settings file %1: %2 cannot be made: %3")
                       .arg(settings, lock, systemError(errno)));
            return;
        }
        const Found found = lookAt(lockPath_);
        switch (found.kind) {
        case Found::Kind::Gone:
            continue;
        case Found::Kind::Stale:
            removeIfStale(lockPath_);
            continue;
        case Found::Kind::NotALock:
            refuse(State::Unusable,
                   QStringLiteral("cannot lock the settings file %1: %2 %3; remove it, then start "
                                  "ZELVAR again")
                       .arg(settings, lock, found.reason));
            return;
        case Found::Kind::Unreadable:
            refuse(State::Unusable,
                   QStringLiteral("cannot lock the settings file %1: its lock %2 cannot be read "
                                  "(%3), so whether another program holds it cannot be told; if "
                                  "no ZELVAR runs on these settings, remove it, then start ZELVAR "
                                  "again")
                       .arg(settings, lock, found.reason));
            return;
        case Found::Kind::Held:
            break;
        }
        break;
    }
    refuse(State::HeldElsewhere, heldText(settings, lockPath_));
}

SettingsLock::~SettingsLock() {
    if (state_ == State::Held) {
        ::unlink(lockPath_.constData());
    }
}

void SettingsLock::refuse(State state, const QString& problem) {
    state_ = state;
    problem_ = problem;
}
