// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settingsFile.h"

#include "settings/descriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 maxFileSize = 64 * 1024 * 1024;
const QString temporaryMark = QStringLiteral(".zelvar-save-");
constexpr int temporaryLetters = 6;
constexpr QLatin1StringView
    temporaryAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The rename is on disk only once the folder is; a folder that cannot be
// flushed (some file systems refuse) still holds the new file.
void flushFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file a save replaces: the settings file, or the file its link points to.
QString replacedFile(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

QString randomLetters() {
    QString text;
    for (int i = 0; i < temporaryLetters; ++i) {
        text += temporaryAlphabet[QRandomGenerator::global()->bounded(
            static_cast<int>(temporaryAlphabet.size()))];
    }
    return text;
}

// Whether name is that of a save's temporary file beside the file named
// fileName. Matched by hand: a regular expression here cost a start about
// half a millisecond.
bool isTemporaryOf(const QString& name, const QString& fileName) {
    const qsizetype start = fileName.size() + temporaryMark.size();
    if (name.size() != start + temporaryLetters || !name.startsWith(fileName) ||
        QStringView(name).mid(fileName.size(), temporaryMark.size()) != temporaryMark) {
        return false;
    }
    return std::all_of(name.cbegin() + start, name.cend(),
                       [](QChar c) { return temporaryAlphabet.contains(c); });
}

// A new file beside target, made for this save alone; the umask gives it the
// mode a new file gets.
int createTemporary(const QString& target, QString& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + temporaryMark + randomLetters();
        const int fd = ::open(QFile::encodeName(temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
void writeInPlace(const QString& path, const QString& target, const QByteArray& bytes) {
    Descriptor file(::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC));
    if (!file.valid()) {
        throw SettingsWriteError(path, systemReason(errno));
    }
    if (!bytes.isEmpty() && ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, bytes.size()) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        throw SettingsWriteError(path, systemReason(errno));
    }
    if (!writeAll(file.get(), bytes) || ::ftruncate(file.get(), bytes.size()) != 0 ||
        ::fsync(file.get()) != 0 || !file.close()) {
        throw SettingsWriteError(path, systemReason(errno));
    }
}

} // namespace

SettingsWriteError::SettingsWriteError(const QString& path, const QString& reason)
    : std::runtime_error((QStringLiteral("Unable to write to %1").arg(path) +
                          (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason))
                             .toStdString()) {}

SettingsFile::Contents SettingsFile::readWhole(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    QFile file(path);
    if (!info.isFile() || info.size() > maxFileSize || !file.open(QIODevice::ReadOnly)) {
        return {{}, true};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {{}, true};
    }
    return {std::move(bytes), false};
}

SettingsFile::SettingsFile(const QString& path) : SettingsFile(path, readWhole(path)) {}

SettingsFile::SettingsFile(QString path, const Contents& contents)
    : path_(std::move(path)), unreadable_(contents.unreadable), text_(contents.bytes) {}

void SettingsFile::save() const {
    if (unreadable_) {
        throw SettingsWriteError(path_, QStringLiteral("It is no file that can be read whole (a "
                                                       "folder, a device, a dangling link or over "
                                                       "64 MiB), so it is not replaced."));
    }
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw SettingsWriteError(path_,
                                 QStringLiteral("Its folder %1 cannot be made.").arg(folder));
    }
    const QString target = replacedFile(path_);
    const QByteArray bytes = text_.bytes();

    struct stat old = {};
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    QString temporary;
    Descriptor file(createTemporary(target, temporary));
    if (!file.valid()) {
        const int error = errno;
        if (replacing && (error == EACCES || error == EPERM)) {
            writeInPlace(path_, target, bytes);
            return;
        }
        throw SettingsWriteError(path_, systemReason(error));
    }
    const QByteArray temporaryName = QFile::encodeName(temporary);
    if (replacing) {
        // The new file is the old one's: same mode, same owner where we may.
        ::fchmod(file.get(), old.st_mode & 07777);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(file.get(), old.st_uid, old.st_gid);
        }
    }
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.close() ||
        ::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        throw SettingsWriteError(path_, systemReason(error));
    }
    flushFolder(QFileInfo(target).absolutePath());
}

int removeStaleSaves(const QString& path) {
    const QFileInfo target(replacedFile(path));
    int removed = 0;
    const QFileInfoList entries =
        target.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (isTemporaryOf(entry.fileName(), target.fileName()) &&
            QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}

QString settingsFilePath() {
    // The base-directory rules: a relative path is not a place to look.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/zelvar/VESKORA.ini");
}
