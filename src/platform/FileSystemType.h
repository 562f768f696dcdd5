// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file system of a volume from its own answers: the kernel's statfs magic,
// the name a FUSE driver gives its mount ("fuse.fusefat"), and the volume's
// boot sector. Each gives "msdos" (the FAT family), "exfat", or nothing when it
// cannot tell; a FUSE mount hides its driver behind one magic number, so the
// other two answers are asked for those.

#include <QByteArray>
#include <QString>
#include <optional>

namespace FileSystemType {

constexpr quint32 kMsdosMagic = 0x4d44;
constexpr quint32 kExfatMagic = 0x2011BAB0;
constexpr quint32 kFuseMagic = 0x65735546;

// statfs(2)'s f_type of the file system holding path (an existing path), if it answers.
std::optional<quint32> statfsMagic(const QString &path);

// "msdos", "exfat" or empty for a statfs magic.
QString fromMagic(quint32 magic);

// Whether the mountinfo type is a FUSE mount ("fuse", "fuseblk", "fuse.NAME", "fuseblk.NAME").
bool isFuse(const QString &mountType);

// The file system a FUSE mount's subtype names ("fuse.fusefat" -> "msdos",
// "fuseblk.exfat" -> "exfat"), or empty.
QString fromFuseSubtype(const QString &mountType);

// "msdos" for a FAT12/16/32 boot sector, "exfat" for an exFAT one, else empty.
QString fromBootSector(const QByteArray &sector);

// The first sector of a mount's source, when the source is a device or image
// file that can be read; empty otherwise (an unreadable device is usual for a user).
QByteArray readBootSector(const QString &source);

}
