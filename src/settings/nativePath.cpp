// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/nativePath.h"

#include <QList>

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
    // The folders that are missing, from the innermost out, up to the first
    // that is there.
    QList<QByteArray> missing;
    for (QByteArray at = folder;;) {
        struct stat status {};
        if (::stat(at.constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
            break;
        }
        if (errno != ENOENT) {
            return false;
        }
        missing.append(at);
        const QByteArray above = folderOf(at);
        if (above == at) {
            break;
        }
        at = above;
    }
    for (auto made = missing.crbegin(); made != missing.crend(); ++made) {
        // Another program may make it at the same moment.
        if (::mkdir(made->constData(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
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
