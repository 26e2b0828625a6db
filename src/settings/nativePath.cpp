// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/nativePath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

QString shownPath(const QByteArray& path) {
    return QString::fromUtf8(path);
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.first(slash);
}

QByteArray fileNameOf(const QByteArray& path) {
    return path.sliced(path.lastIndexOf('/') + 1);
}

bool makeFolders(const QByteArray& folder) {
    struct stat status {};
    if (::stat(folder.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return true;
        }
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) {
        return false;
    }
    const QByteArray above = folderOf(folder);
    if (above != folder && !makeFolders(above)) {
        return false;
    }
    // Another program may make it at the same moment.
    return ::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST;
}

QByteArray linkResolved(const QByteArray& path) {
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) != nullptr ? QByteArray(resolved) : path;
}

QByteArray linkTarget(const QByteArray& path) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length =
        ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
    target.truncate(length < 0 ? 0 : length);
    return target;
}

QString entryKind(unsigned int mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO (a named pipe)");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    if (S_ISLNK(mode)) {
        return QStringLiteral("a link");
    }
    return QStringLiteral("a device");
}
