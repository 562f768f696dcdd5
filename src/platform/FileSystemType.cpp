// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystemType.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/vfs.h>

namespace FileSystemType {

// Turns three kinds of evidence about a volume into the same short names, with an empty string for
// no match. The number from statfsMagic() goes to fromMagic() and the bytes from readBootSector()
// to fromBootSector(), while a mount type needs no reading at all. No state is kept, and the order
// of asking is left to the caller.
std::optional<quint32> statfsMagic(const QString &path)
{
    struct statfs st {};
    if (path.isEmpty() || ::statfs(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return quint32(st.f_type);
}

QString fromMagic(quint32 magic)
{
    if (magic == kMsdosMagic)
        return QStringLiteral("msdos");
    if (magic == kExfatMagic)
        return QStringLiteral("exfat");
    return {};
}

bool isFuse(const QString &mountType)
{
    // The dot belongs to the prefix, so that "fusectl", the kernel's control file system, does not
    // pass as a FUSE mount.
    return mountType == QLatin1String("fuse") || mountType == QLatin1String("fuseblk")
        || mountType.startsWith(QLatin1String("fuse.")) || mountType.startsWith(QLatin1String("fuseblk."));
}

QString fromFuseSubtype(const QString &mountType)
{
    if (!isFuse(mountType))
        return {};
    // Keeps all that follows the first dot; plain "fuseblk" gives an empty subtype, which matches
    // nothing below.
    const QString subtype = mountType.section(QLatin1Char('.'), 1).toLower();
    static const QStringList fat = {QStringLiteral("fusefat"), QStringLiteral("vfat"), QStringLiteral("msdos"),
                                    QStringLiteral("fat"), QStringLiteral("fat16"), QStringLiteral("fat32")};
    if (fat.contains(subtype))
        return QStringLiteral("msdos");
    if (subtype == QLatin1String("exfat") || subtype == QLatin1String("exfat-fuse"))
        return QStringLiteral("exfat");
    return {};
}

QString fromBootSector(const QByteArray &sector)
{
    // Guards the at(510) and at(511) below, since a small image file yields fewer bytes than a
    // sector.
    if (sector.size() < 512)
        return {};
    const auto at = [&](int offset, const char *text) {
        return sector.mid(offset, int(qstrlen(text))) == QByteArray(text);
    };
    if (at(3, "EXFAT   "))
        return QStringLiteral("exfat");
    // FAT12/16 name their kind at 0x36, FAT32 at 0x52; both end with the 0x55AA mark.
    const bool signature = quint8(sector.at(510)) == 0x55 && quint8(sector.at(511)) == 0xAA;
    if (signature && (at(0x36, "FAT12") || at(0x36, "FAT16") || at(0x36, "FAT  ") || at(0x52, "FAT32")))
        return QStringLiteral("msdos");
    return {};
}

QByteArray readBootSector(const QString &source)
{
    // A source such as "tmpfs" is no path and would otherwise be looked up in the current folder.
    if (!source.startsWith(QLatin1Char('/')))
        return {};
    // Only a block device or an image file: a pipe or character device could block the read.
    struct stat st {};
    if (::stat(QFile::encodeName(source).constData(), &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISREG(st.st_mode)))
        return {};
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(512);
}

}
