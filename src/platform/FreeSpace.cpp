// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreeSpace.h"

#include <QFile>
#include <sys/statvfs.h>

namespace FreeSpace {
// Multiplies the blocks open to unprivileged users by the fragment size, the unit they are counted
// in: 1000 blocks of 4096 bytes give 4096000.
qint64 bytesAvailable(const QString &folder)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}
}
