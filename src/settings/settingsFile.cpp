// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settingsFile.h"

#include "radio/descriptor.h"
#include "radio/systemError.h"
#include "settings/nativePath.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 maxFileSize = 64 * 1024 * 1024;
const QByteArray temporaryMark = QByteArrayLiteral(".zelvar-save-");
constexpr int temporaryLetters = 6;
constexpr QByteArrayView
    temporaryAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

// The rename is on disk only once the folder is; a folder that cannot be
// flushed (some file systems refuse) still holds the new file.
void flushFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray randomLetters() {
    QByteArray text;
    for (int i = 0; i < temporaryLetters; ++i) {
        text += temporaryAlphabet[QRandomGenerator::global()->bounded(
            static_cast<int>(temporaryAlphabet.size()))];
    }
    return text;
}

// Whether name is that of a save's temporary file beside the file named
// fileName. Matched by hand: a regular expression here cost a start about
// half a millisecond.
bool isTemporaryOf(QByteArrayView name, const QByteArray& fileName) {
    const qsizetype start = fileName.size() + temporaryMark.size();
    if (name.size() != start + temporaryLetters || !name.startsWith(fileName) ||
        name.sliced(fileName.size(), temporaryMark.size()) != temporaryMark) {
        return false;
    }
    return std::all_of(name.begin() + start, name.end(),
                       [](char c) { return temporaryAlphabet.contains(c); });
}

// A new file beside target, made for this save alone; the umask gives it the
// mode a new file gets.
int createTemporary(const QByteArray& target, QByteArray& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + temporaryMark + randomLetters();
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Written over the old bytes where the folder takes no new file. Room for
// the whole text is taken first where the file system can, so that a full
// disk refuses the save before a byte of the old file changes.
void writeInPlace(const QByteArray& path, const QByteArray& target, const QByteArray& bytes) {
    Descriptor file(::open(target.constData(), O_WRONLY | O_CLOEXEC));
    if (!file.valid()) {
        throw SettingsWriteError(path, systemError(errno));
    }
    if (!bytes.isEmpty() && ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, bytes.size()) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        throw SettingsWriteError(path, systemError(errno));
    }
    if (!writeAll(file.get(), bytes) || ::ftruncate(file.get(), bytes.size()) != 0 ||
        ::fsync(file.get()) != 0 || !file.close()) {
        throw SettingsWriteError(path, systemError(errno));
    }
}

QString notAFileReason(mode_t mode) {
    return QStringLiteral("it is %1, not a file").arg(entryKind(mode));
}

// The bytes of a regular file opened as fd, at most maxFileSize of them;
// false with errno set when a read fails.
bool readAllOf(int fd, qint64 size, QByteArray& bytes) {
    bytes.resize(std::min(size, maxFileSize + 1));
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > maxFileSize) {
                break;
            }
            // It has grown since it was looked at.
            bytes.resize(std::min(bytes.size() * 2 + 4096, maxFileSize + 1));
        }
        const ssize_t got =
            ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.truncate(done);
    return true;
}

QString tooLargeReason(qint64 size) {
    return QStringLiteral("it is %1 bytes long, over the 64 MiB a settings file may have")
        .arg(size);
}

} // namespace

SettingsWriteError::SettingsWriteError(const QByteArray& path, const QString& reason)
    : std::runtime_error((QStringLiteral("Unable to write to %1").arg(shownPath(path)) +
                          (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason))
                             .toStdString()) {}

SettingsFile::Contents SettingsFile::readWhole(const QByteArray& path) {
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0) {
        // Nothing there; a file where a folder should be holds no settings either.
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        return {{}, systemError(errno)};
    }
    // Looked at before it is opened: opening a FIFO waits for a writer, and
    // opening a device may do something to it.
    struct stat target {};
    if (::stat(path.constData(), &target) != 0) {
        if (S_ISLNK(entry.st_mode) && errno == ENOENT) {
            return {{},
                    QStringLiteral("it is a link to %1, which does not exist")
                        .arg(shownPath(linkTarget(path)))};
        }
        return {{}, systemError(errno)};
    }
    if (!S_ISREG(target.st_mode)) {
        return {{}, notAFileReason(target.st_mode)};
    }
    if (target.st_size > maxFileSize) {
        return {{}, tooLargeReason(target.st_size)};
    }
    const Descriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return {{}, systemError(errno)};
    }
    // What was opened may not be what was looked at a moment before.
    if (::fstat(file.get(), &target) != 0 || !S_ISREG(target.st_mode)) {
        return {{}, notAFileReason(target.st_mode)};
    }
    Contents contents;
    if (!readAllOf(file.get(), target.st_size, contents.bytes)) {
        return {{}, systemError(errno)};
    }
    if (contents.bytes.size() > maxFileSize) {
        return {{}, tooLargeReason(contents.bytes.size())};
    }
    return contents;
}

SettingsFile::SettingsFile(const QByteArray& path) : SettingsFile(path, readWhole(path)) {}

SettingsFile::SettingsFile(const QByteArray& path, Contents contents)
    : path_(path), unreadableReason_(std::move(contents.unreadableReason)), text_(contents.bytes) {}

void SettingsFile::save() const {
    if (!unreadableReason_.isEmpty()) {
        throw SettingsWriteError(
            path_, QStringLiteral("It cannot be read (%1), so it is not replaced. Make it a file "
                                  "ZELVAR may read, or move it away, and save again.")
                       .arg(unreadableReason_));
    }
    const QByteArray folder = folderOf(path_);
    if (!makeFolders(folder)) {
        throw SettingsWriteError(
            path_, QStringLiteral("Its folder %1 cannot be made.").arg(shownPath(folder)));
    }
    const QByteArray target = linkResolved(path_);
    const QByteArray bytes = text_.bytes();

    struct stat old = {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    QByteArray temporary;
    Descriptor file(createTemporary(target, temporary));
    if (!file.valid()) {
        const int error = errno;
        if (replacing && (error == EACCES || error == EPERM)) {
            writeInPlace(path_, target, bytes);
            return;
        }
        throw SettingsWriteError(path_, systemError(error));
    }
    if (replacing) {
        // The new file is the old one's: same mode, same owner where we may.
        ::fchmod(file.get(), old.st_mode & 07777);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(file.get(), old.st_uid, old.st_gid);
        }
    }
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.close() ||
        ::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw SettingsWriteError(path_, systemError(error));
    }
    flushFolder(folderOf(target));
}

int removeStaleSaves(const QByteArray& path) {
    const QByteArray target = linkResolved(path);
    const QByteArray folder = folderOf(target);
    const QByteArray fileName = fileNameOf(target);
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.constData()), ::closedir);
    if (entries == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(entries.get())) {
        const QByteArrayView name(entry->d_name);
        if (!isTemporaryOf(name, fileName)) {
            continue;
        }
        const QByteArray beside = folder + '/' + name.toByteArray();
        struct stat status {};
        if (::lstat(beside.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::unlink(beside.constData()) == 0) {
            ++removed;
        }
    }
    return removed;
}

QByteArray settingsFilePath() {
    // The base-directory rules: a relative path is not a place to look.
    QByteArray base = qgetenv("XDG_CONFIG_HOME");
    if (!base.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        while (home.endsWith('/')) {
            home.chop(1);
        }
        base = home + QByteArrayLiteral("/.config");
    }
    return base + QByteArrayLiteral("/zelvar/VESKORA.ini");
}
