// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Paths as the system takes them: bytes, whatever encoding (if any) their
// names are in. A folder named on another system in another encoding keeps
// its bytes from the environment to the open() that uses it; text made of
// it is for messages only.

// The path as a message shows it: a byte that is not UTF-8 as U+FFFD.
QString shownPath(const QByteArray& path);

// "/a/b" for "/a/b/c", "/" for "/c".
QByteArray folderOf(const QByteArray& path);
// "c" for "/a/b/c".
QByteArray fileNameOf(const QByteArray& path);

// Makes folder and every folder above it that is missing; false with errno
// set when one cannot be made or something else stands in its place.
bool makeFolders(const QByteArray& folder);

// The file a link at path finally points to, as an absolute path without
// links; path itself when it is no link, or a link that points nowhere.
QByteArray linkResolved(const QByteArray& path);

// What a link at path holds, as it holds it; empty when path is no link.
QByteArray linkTarget(const QByteArray& path);

// What a file of mode (st_mode) is, when it is no regular file: "a folder",
// "a FIFO (a named pipe)", "a socket", "a link" or "a device".
QString entryKind(unsigned int mode);
