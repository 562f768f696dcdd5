// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tells one source clip from another without reading all of it: its
// size, its modification time (whole seconds, as FAT, exFAT, NFS and rsync
// all keep them) and a SHA-256 of its first and last MiB. Two cards' C0001.MP4
// differ in it; the same clip copied with its time kept (cp -p, rsync -t) does not.

#include <QString>

namespace SourceFingerprint {

constexpr qint64 kEdgeBytes = 1024 * 1024;

// "1:SIZE:MTIME:HEX"; empty when the file cannot be read.
QString of(const QString &path);

// Only the hash part is read: size and time come from a stat the caller made.
QString compose(qint64 size, qint64 mtimeSeconds, const QByteArray &sha256);

}
