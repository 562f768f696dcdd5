// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputClaim.h"

#include "OutputNaming.h"
#include "PartialRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcClaim, "reelvane.engine.claim")

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path names the file open at fd (not a replacement put there since).
bool pathNames(int fd, const QByteArray &path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(open, named);
}

// Opens path without following a link and without blocking on a FIFO; only a
// regular file is kept (errno EISDIR or ELOOP tells that something else is there).
int openRegular(const QByteArray &path, int flags)
{
    int fd;
    do
        fd = ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

bool lockNow(int fd)
{
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

enum class Moved { Done, Taken, Failed };

// rename(2) that refuses to replace. Where the file system has no
// RENAME_NOREPLACE, a hard link does the same (it fails on a taken name); only
// where neither exists is the name tested first, which leaves a small window.
Moved renameNoReplace(const QByteArray &from, const QByteArray &to, int *failure)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Moved::Done;
    if (errno == EEXIST)
        return Moved::Taken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        *failure = errno;
        qCWarning(lcClaim) << "cannot rename" << from << "to" << to << std::strerror(*failure);
        return Moved::Failed;
    }
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return Moved::Done;
    }
    if (errno == EEXIST)
        return Moved::Taken;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
        *failure = errno;
        qCWarning(lcClaim) << "cannot link" << from << "to" << to << std::strerror(*failure);
        return Moved::Failed;
    }
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return Moved::Taken;
    if (std::rename(from.constData(), to.constData()) == 0)
        return Moved::Done;
    *failure = errno;
    qCWarning(lcClaim) << "cannot rename" << from << "to" << to << std::strerror(*failure);
    return Moved::Failed;
}

}

// ---- PartialClaim ---------------------------------------------------------------

PartialClaim::~PartialClaim()
{
    release();
}

PartialClaim::PartialClaim(PartialClaim &&other) noexcept
    : m_fd(other.m_fd), m_busy(other.m_busy), m_wasHeld(other.m_wasHeld), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

PartialClaim &PartialClaim::operator=(PartialClaim &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_busy = other.m_busy;
        m_wasHeld = other.m_wasHeld;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

PartialClaim PartialClaim::take(const QString &path)
{
    PartialClaim claim;
    claim.m_path = path;
    const QByteArray name = native(path);
    // Another run may delete a stale file between our open and our lock: then
    // the path names another file (or none) and we try again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Made here, or found: a found file is taken over only when it is a
        // partial of ours whose run is gone, never a file of the user's that
        // merely has such a name.
        bool made = true;
        int fd = openRegular(name, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = openRegular(name, O_RDWR);
        }
        if (fd < 0) {
            const int error = errno;
            // Something we may not touch has the name (a folder, a link, another
            // user's file): busy. Nothing there and none can be made: unavailable.
            struct stat st {};
            claim.m_busy = error == EISDIR || error == ELOOP || ::lstat(name.constData(), &st) == 0;
            qCInfo(lcClaim) << "cannot open partial" << path << std::strerror(error);
            return claim;
        }
        if (!lockNow(fd)) {
            ::close(fd);
            claim.m_busy = true;
            qCInfo(lcClaim) << "partial is being written by another run:" << path;
            return claim;
        }
        if (!pathNames(fd, name)) {
            ::close(fd);
            claim.m_busy = true; // if it keeps changing, another run is busy there
            continue;
        }
        if (!made && !PartialRecord::contains(path, fd)) {
            ::close(fd);
            claim.m_busy = true;
            qCInfo(lcClaim) << "a file that is no partial of ours has the name:" << path;
            return claim;
        }
        if (made)
            PartialRecord::add(path, fd);
        // A stale partial of the same name starts empty, as a new one would.
        if (!made && ::ftruncate(fd, 0) != 0)
            qCWarning(lcClaim) << "cannot empty stale partial" << path << std::strerror(errno);
        claim.m_fd = fd;
        claim.m_busy = false;
        claim.m_wasHeld = true;
        return claim;
    }
    return claim;
}

bool PartialClaim::namesClaimedFile() const
{
    return isHeld() && pathNames(m_fd, native(m_path));
}

void PartialClaim::removeFile()
{
    if (namesClaimedFile() && ::unlink(native(m_path).constData()) == 0)
        PartialRecord::forget(m_path);
    else if (!m_wasHeld && !m_path.isEmpty())
        OutputClaim::removeIfStale(m_path); // made without a lock: only if no other run holds it
}

namespace {
constexpr char kSourceAttribute[] = "user.reelvane.source";
}

void PartialClaim::tagSource(const QString &fingerprint)
{
    if (m_fd < 0 || fingerprint.isEmpty())
        return;
    const QByteArray value = fingerprint.toUtf8();
    if (::fsetxattr(m_fd, kSourceAttribute, value.constData(), size_t(value.size()), 0) != 0)
        qCDebug(lcClaim) << "no source noted on" << m_path << std::strerror(errno);
}

void PartialClaim::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing our only descriptor of the file ends the lock
    m_fd = -1;
}

void PartialClaim::discard()
{
    removeFile();
    release();
}

QString PartialClaim::publish(const QString &finalPath, bool replace, const std::function<QString(qint32)> &nextName,
                             QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (isHeld() && !namesClaimedFile()) {
        qCWarning(lcClaim) << "partial" << m_path << "is no longer the file that was written";
        return fail(QStringLiteral("the partial file was replaced by another file"));
    }
    const QByteArray from = native(m_path);
    if (replace) {
        // The old file stays until this moment, and is replaced in one step.
        if (std::rename(from.constData(), native(finalPath).constData()) != 0) {
            const int code = errno;
            qCWarning(lcClaim) << "cannot rename" << m_path << "to" << finalPath << std::strerror(code);
            return fail(QString::fromLocal8Bit(std::strerror(code)));
        }
        PartialRecord::forget(m_path);
        release();
        return finalPath;
    }
    QString candidate = finalPath;
    for (qint32 n = 0;;) {
        const bool usable = n == 0 || (!OutputNaming::isTaken(candidate)
                                       && !OutputClaim::isOwned(OutputNaming::partialPathFor(candidate)));
        if (usable) {
            int failure = 0;
            switch (renameNoReplace(from, native(candidate), &failure)) {
            case Moved::Done:
                PartialRecord::forget(m_path);
                release();
                return candidate;
            case Moved::Failed:
                return fail(QString::fromLocal8Bit(std::strerror(failure)));
            case Moved::Taken:
                qCInfo(lcClaim) << candidate << "was taken meanwhile; keeping it";
                break;
            }
        }
        if (n == std::numeric_limits<qint32>::max())
            return fail(QStringLiteral("no free numbered name"));
        candidate = nextName(++n);
    }
}

// ---- folder-wide ----------------------------------------------------------------

namespace OutputClaim {

QString sourceOf(const QString &path)
{
    char value[256];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), kSourceAttribute, value, sizeof value);
    return n > 0 ? QString::fromUtf8(value, int(n)) : QString();
}

bool isOwned(const QString &path)
{
    const int fd = openRegular(native(path), O_RDONLY);
    if (fd < 0)
        return false;
    const bool free = lockNow(fd);
    ::close(fd);
    return !free;
}

bool removeIfStale(const QString &path)
{
    const QByteArray name = native(path);
    const int fd = openRegular(name, O_RDONLY);
    if (fd < 0)
        return false;
    bool removed = false;
    // Holding the lock ourselves while deleting: no run can claim the file in
    // between. Only a partial one of our runs made goes.
    if (lockNow(fd) && pathNames(fd, name) && PartialRecord::contains(path, fd))
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    if (removed)
        PartialRecord::forget(path);
    return removed;
}

bool looksLikeOurPartial(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(_(Pro|Normal|HQ)(\(\d+\))?_[^/]+\.partial\.mp4$)"));
    return pattern.match(fileName).hasMatch();
}

int removeStaleIn(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.partial.mp4")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!looksLikeOurPartial(name))
            continue;
        if (removeIfStale(folder + QLatin1Char('/') + name)) {
            qCInfo(lcClaim) << "removed the partial of a run that is gone:" << name;
            ++removed;
        }
    }
    // The folders a card's outputs go into (per-card and mirrored layouts);
    // hidden ones are nobody's outputs.
    const QStringList subfolders = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &sub : subfolders) {
        const QFileInfo info(folder + QLatin1Char('/') + sub);
        if (!info.isSymLink())
            removed += removeStaleIn(info.filePath());
    }
    return removed;
}

}
