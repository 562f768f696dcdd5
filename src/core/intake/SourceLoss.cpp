// SPDX-License-Identifier: GPL-3.0-or-later
#include "intake/SourceLoss.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SourceLoss::Finding;
using SourceLoss::Kind;

Finding lostWith(Kind kind, int error, const QString &detail)
{
    return {kind, error, detail};
}

// One byte at offset, read through fd: the medium answers, or says why not.
int readError(int fd, off_t offset)
{
    char byte = 0;
    for (;;) {
        if (::pread(fd, &byte, 1, offset) >= 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

// The reader's descriptor of the file it opened as `identity`, with what
// /proc tells of it: where it reads and on which mount.
struct Descriptor {
    QString link;      // procRoot/PID/fd/N
    qint64 position = -1;
    int mountId = -1;
};

std::optional<Descriptor> descriptorOf(qint64 pid, const SourceLoss::Identity &identity, const QString &procRoot)
{
    if (pid <= 0 || !identity.known)
        return std::nullopt;
    const QString base = QStringLiteral("%1/%2").arg(procRoot).arg(pid);
    const QStringList fds = QDir(base + QStringLiteral("/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : fds) {
        Descriptor d;
        d.link = base + QStringLiteral("/fd/") + fd;
        struct stat st {};
        // stat follows the link to the open file itself, also one deleted or on a detached mount.
        if (::stat(QFile::encodeName(d.link).constData(), &st) != 0 || st.st_dev != identity.device
            || st.st_ino != identity.inode)
            continue;
        QFile info(base + QStringLiteral("/fdinfo/") + fd);
        if (info.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : info.readAll().split('\n')) {
                if (line.startsWith("pos:"))
                    d.position = line.mid(4).trimmed().toLongLong();
                else if (line.startsWith("mnt_id:"))
                    d.mountId = line.mid(7).trimmed().toInt();
            }
        }
        return d;
    }
    return std::nullopt;
}

// The mounts the reader sees (its own namespace), by id.
QSet<int> mountIdsOf(qint64 pid, const QString &procRoot)
{
    QSet<int> ids;
    QFile mounts(QStringLiteral("%1/%2/mountinfo").arg(procRoot).arg(pid));
    if (!mounts.open(QIODevice::ReadOnly))
        return ids;
    for (const QByteArray &line : mounts.readAll().split('\n'))
        if (!line.isEmpty())
            ids.insert(line.left(line.indexOf(' ')).toInt());
    return ids;
}

}

namespace SourceLoss {

bool isMediumError(int error)
{
    switch (error) {
    case EIO:
    case ENODEV:
    case ENXIO:
    case ENOTCONN:
    case ESTALE:
    case ENOMEDIUM:
    case ESHUTDOWN:
        return true;
    default:
        return false;
    }
}

Identity identityOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, true};
}

Finding examine(const QString &path, const Identity &atStart, qint64 readerPid, const QString &procRoot)
{
    // Where the encoder reads: a volume unmounted under it (lazily, as a desktop
    // does when a card is pulled) or a medium that no longer answers.
    if (const std::optional<Descriptor> d = descriptorOf(readerPid, atStart, procRoot)) {
        const QSet<int> mounts = mountIdsOf(readerPid, procRoot);
        if (d->mountId >= 0 && !mounts.isEmpty() && !mounts.contains(d->mountId))
            return lostWith(Kind::Unmounted, 0, QStringLiteral("its volume (mount %1) is no longer mounted").arg(d->mountId));
        const int fd = ::open(QFile::encodeName(d->link).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int error = fd < 0 ? errno : readError(fd, off_t(qMax<qint64>(0, d->position - 1)));
        if (fd >= 0)
            ::close(fd);
        if (isMediumError(error))
            return lostWith(Kind::Unreadable, error, QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int error = errno;
        if (isMediumError(error))
            return lostWith(Kind::Unreadable, error, QString::fromLocal8Bit(std::strerror(error)));
        return lostWith(Kind::Gone, error, QStringLiteral("no file at its path: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    if (atStart.known && (st.st_dev != atStart.device || st.st_ino != atStart.inode))
        return lostWith(Kind::Gone, 0, QStringLiteral("another file is at its path"));
    // The file at its path: its first and its last byte still read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int error = fd < 0 ? errno : readError(fd, 0);
    if (fd >= 0 && error == 0 && st.st_size > 1)
        error = readError(fd, st.st_size - 1);
    if (fd >= 0)
        ::close(fd);
    if (isMediumError(error))
        return lostWith(Kind::Unreadable, error, QString::fromLocal8Bit(std::strerror(error)));
    return {};
}

}
