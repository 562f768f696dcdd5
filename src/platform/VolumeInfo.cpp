#include "VolumeInfo.h"

#include <QStorageInfo>

// First cut: file-system type only. Removable detection comes with the
// mountinfo/sysfs reader.
VolumeQueryResult VolumeInfo::query(const QString &path) const
{
    VolumeQueryResult r;
    QStorageInfo info(path);
    if (!info.isValid())
        return r;
    r.success = true;
    r.writable = !info.isReadOnly();
    r.mountPoint = info.rootPath();
    r.description = QString::fromLocal8Bit(info.device());
    const QString fs = QString::fromLatin1(info.fileSystemType());
    r.type = (fs == QLatin1String("vfat") || fs == QLatin1String("msdos") || fs == QLatin1String("fat")) ? QStringLiteral("msdos") : fs;
    return r;
}
