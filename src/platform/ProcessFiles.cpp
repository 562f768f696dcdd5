// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ProcessFiles {

// Compares the links in the process's fd folder with the resolved path, then takes the position
// from the fdinfo entry of the same number. The first descriptor that matches decides: if its
// position cannot be read, the result is -1 and no other one is tried.
qint64 readOffset(qint64 pid, const QString &path, const QString &procRoot)
{
    if (pid <= 0 || path.isEmpty())
        return -1;
    // The kernel's links show resolved paths, so a path that leads through a symbolic link would
    // not match as written.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QString base = QStringLiteral("%1/%2").arg(procRoot).arg(pid);
    const QStringList fds = QDir(base + QStringLiteral("/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : fds) {
        if (QFileInfo(base + QStringLiteral("/fd/") + fd).symLinkTarget() != wanted)
            continue;
        QFile info(base + QStringLiteral("/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            return -1;
        // "pos:\t123456" is its first line.
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (line.startsWith("pos:")) {
                bool ok = false;
                const qint64 pos = line.mid(4).trimmed().toLongLong(&ok);
                return ok ? pos : -1;
            }
        }
        return -1;
    }
    return -1;
}

}
