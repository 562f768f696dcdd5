// SPDX-License-Identifier: GPL-3.0-or-later
#include "VolumeInfo.h"

#include "BlockDevice.h"
#include "FileSystemType.h"
#include "MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report size 0, so atEnd() is true at once: read until
    // a read comes back empty instead.
    QByteArray data;
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            return data;
        data += chunk;
    }
}

// The path with symlinks resolved. A path that does not exist is judged by
// its nearest existing folder: the longest existing prefix is resolved and
// the rest appended as written.
QString resolvedPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int keep = parts.size(); keep >= 0; --keep) {
        const QString prefix = QLatin1Char('/') + parts.mid(0, keep).join(QLatin1Char('/'));
        const QString real = QFileInfo(prefix).canonicalFilePath();
        if (real.isEmpty())
            continue;
        const QStringList rest = parts.mid(keep);
        return rest.isEmpty() ? real : QDir::cleanPath(real + QLatin1Char('/') + rest.join(QLatin1Char('/')));
    }
    return QStringLiteral("/");
}

bool hasOption(const QString &options, const char *name)
{
    return options.split(QLatin1Char(',')).contains(QLatin1String(name));
}

// udev's probe of the device ("E:ID_FS_TYPE=exfat"), which names the file
// system that a FUSE driver hides.
QString udevFsType(const QString &udevData, const QString &majorMinor)
{
    const QList<QByteArray> lines = readAll(udevData + QStringLiteral("/b") + majorMinor).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("E:ID_FS_TYPE="))
            return QString::fromUtf8(line.mid(13)).trimmed();
    }
    return {};
}

QString typeName(const QString &fsType)
{
    if (fsType == QLatin1String("vfat") || fsType == QLatin1String("msdos") || fsType == QLatin1String("fat"))
        return QStringLiteral("msdos");
    return fsType;
}

// The longest existing prefix of a resolved path: what statfs can be asked about.
QString existingFolder(const QString &real)
{
    QString path = real;
    while (!path.isEmpty() && path != QLatin1String("/") && !QFileInfo::exists(path))
        path = QFileInfo(path).path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// Some file systems (btrfs) report an anonymous device number (0:N) for the
// mount; then the device named as the mount's source is looked up instead.
QString blockDeviceNumber(const QString &sysRoot, const MountEntry &mount)
{
    if (QFileInfo::exists(sysRoot + QStringLiteral("/dev/block/") + mount.majorMinor)
        || !mount.source.startsWith(QLatin1String("/dev/")))
        return mount.majorMinor;
    const QString name = QFileInfo(mount.source).fileName();
    const QString number = QString::fromLatin1(readAll(sysRoot + QStringLiteral("/class/block/") + name + QStringLiteral("/dev"))).trimmed();
    return number.isEmpty() ? mount.majorMinor : number;
}
}

VolumeQueryResult VolumeInfo::query(const QString &path) const
{
    VolumeQueryResult r;
    const QString real = resolvedPath(path);
    if (real.isEmpty())
        return r;
    const QVector<MountEntry> mounts = MountTable::parse(readAll(m_roots.proc + QStringLiteral("/self/mountinfo")));
    const std::optional<MountEntry> mount = MountTable::mountFor(mounts, real);
    if (!mount)
        return r;

    const QString device = blockDeviceNumber(m_roots.sys, *mount);
    QString fsType = mount->fsType;
    // The file system's own answer first; a FUSE mount is asked through its
    // subtype, then its volume's boot sector, and udev's probe last (udev data
    // exists only for devices udev has seen, and not on every machine).
    const std::optional<quint32> magic = m_roots.statfsMagic ? m_roots.statfsMagic(existingFolder(real)) : std::nullopt;
    const QString byMagic = magic ? FileSystemType::fromMagic(*magic) : QString();
    if (!byMagic.isEmpty()) {
        fsType = byMagic;
    } else if (FileSystemType::isFuse(fsType) || (magic && *magic == FileSystemType::kFuseMagic)) {
        QString probed = FileSystemType::fromFuseSubtype(fsType);
        if (probed.isEmpty())
            probed = FileSystemType::fromBootSector(FileSystemType::readBootSector(mount->source));
        if (probed.isEmpty())
            probed = udevFsType(m_roots.udevData, device);
        if (!probed.isEmpty())
            fsType = probed;
    }

    r.success = true;
    r.type = typeName(fsType);
    r.removable = BlockDevice::isRemovable(m_roots.sys, device);
    r.writable = hasOption(mount->options, "rw") && !hasOption(mount->superOptions, "ro");
    r.unmountable = mount->mountPoint != QLatin1String("/");
    r.description = mount->source;
    r.mountPoint = mount->mountPoint;
    return r;
}
