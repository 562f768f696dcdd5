// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

// Fills an identity from one lstat call, so its values belong together; after a failure, or for
// anything but a regular file, the defaults come back, and two such results compare equal.
FileIdentity FileIdentity::of(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    FileIdentity id;
    id.device = qint64(st.st_dev);
    id.inode = qint64(st.st_ino);
    id.size = qint64(st.st_size);
    // 2 s and 5 ns give 2000000005.
    id.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    id.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return id;
}
