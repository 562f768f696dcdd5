// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kernel's table of mounts as /proc/<pid>/mountinfo lists it, and the
// mount that holds a given path.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

struct MountEntry {
    QString majorMinor;    // "8:17": the device the kernel reports for the mount
    QString root;          // the folder of the file system mounted here ("/" unless a bind mount)
    QString mountPoint;
    QString options;       // per-mount options, e.g. "rw,nosuid"
    QString fsType;        // e.g. "ext4", "vfat", "fuseblk"
    QString source;        // e.g. "/dev/sdb1"
    QString superOptions;  // options of the file system itself
};

namespace MountTable {
// Undoes the kernel's octal escapes (\040 space, \011 tab, \012 newline, \134 backslash).
QString unescapeField(const QByteArray &field);

// One entry per well-formed line; malformed lines are skipped.
QVector<MountEntry> parse(const QByteArray &mountinfo);

// The mount whose mount point is the longest whole-component prefix of
// `realPath` (an absolute path with symlinks resolved); a later line wins a
// tie, as the later mount covers the earlier one.
std::optional<MountEntry> mountFor(const QVector<MountEntry> &mounts, const QString &realPath);
}
