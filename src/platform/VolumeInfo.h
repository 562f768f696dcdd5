// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the system knows about the volume that holds a path: its mount, its
// file-system type, and whether it is removable (SD card, USB stick, card reader).
// The type comes from the file system's own answer (statfs), and for a FUSE
// mount from its subtype, its volume's boot sector, then udev's data.
// Every file read goes through injectable roots so tests can build fake trees.

#include "FileSystemType.h"

#include <QString>
#include <functional>
#include <optional>

struct VolumeQueryResult {
    bool success = false;
    bool removable = false;
    bool writable = false;
    bool unmountable = false;
    QString description;   // device, e.g. /dev/sdb1
    QString type;          // "msdos" for the FAT family (vfat, msdos, fat, fusefat), "exfat", else the fs type
    QString mountPoint;
};

class VolumeInfo {
public:
    struct Roots {
        QString proc = QStringLiteral("/proc");
        QString sys = QStringLiteral("/sys");
        QString udevData = QStringLiteral("/run/udev/data");
        // statfs(2)'s f_type of an existing path; replaceable in tests, empty to ask nothing.
        std::function<std::optional<quint32>(const QString &)> statfsMagic = FileSystemType::statfsMagic;
    };
    VolumeInfo() = default;
    explicit VolumeInfo(Roots roots) : m_roots(std::move(roots)) {}

    // A path that does not exist is judged by its nearest existing folder.
    VolumeQueryResult query(const QString &path) const;

private:
    Roots m_roots;
};
