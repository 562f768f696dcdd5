// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which file a path names and whether it was written since: device, inode,
// size, modification and status-change times (nanoseconds). The status-change
// time moves with every write and with every change of the other times
// (touch -r included) and cannot be set back, so a file whose identity is
// unchanged has not been written since it was looked at.

#include <QString>

struct FileIdentity {
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = -1;      // -1: no regular file at the path (or it cannot be stat'ed)
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    bool isRegularFile() const { return size >= 0; }
    bool operator==(const FileIdentity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
    }
    bool operator!=(const FileIdentity &o) const { return !(*this == o); }

    // The file at path itself (a symbolic link is not followed: it is no regular file).
    static FileIdentity of(const QString &path);
};
