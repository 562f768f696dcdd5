// SPDX-License-Identifier: GPL-3.0-or-later
#include "CopyInProgress.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CopyInProgress {

namespace {

// Judges whether a file is still being written by comparing snapshots of its stat data and by
// searching the process table for a writer. The cheap test of the file's age comes first and
// decides whether the costlier scan and the timed second look are needed. A caller that must not
// block takes the first look, waits by itself and then asks for the comparison, handing back the
// snapshot it was given; the blocking variant does the same in one call. Times are kept in
// nanoseconds, so that quick successive writes can differ.
qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

qint64 nowNs()
{
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

// The "flags:" line of /proc/PID/fdinfo/FD (octal), or -1.
long openFlags(const QByteArray &fdinfoPath)
{
    QFile file(QString::fromLocal8Bit(fdinfoPath));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("flags:")) {
            bool ok = false;
            const long flags = line.mid(6).trimmed().toLong(&ok, 8);
            return ok ? flags : -1;
        }
    }
    return -1;
}

}

Look look(const QString &path)
{
    Look l;
    struct stat st {};
    // An empty path, a failed stat and anything but a regular file give the default Look, whose
    // exists is false; the age test and the scan both answer false for it.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return l;
    l.exists = true;
    l.device = st.st_dev;
    l.inode = st.st_ino;
    l.size = qint64(st.st_size);
    l.modifiedNs = nanoseconds(st.st_mtim);
    l.changedNs = nanoseconds(st.st_ctim);
    return l;
}

bool operator==(const Look &a, const Look &b)
{
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size
        && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
}

bool changedWithin(const Look &look, int seconds)
{
    if (!look.exists)
        return false;
    // The later of the two times counts: a file given a day-old modification time two seconds ago
    // still has a fresh ctime, so it is two seconds old here.
    const qint64 last = qMax(look.modifiedNs, look.changedNs);
    return nowNs() - last < qint64(seconds) * 1000000000LL;
}

bool heldForWriting(const Look &look, const QString &procRoot)
{
    if (!look.exists)
        return false;
    const QByteArray root = QFile::encodeName(procRoot);
    DIR *processes = ::opendir(root.constData());
    if (!processes)
        return false;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    bool held = false;
    while (!held) {
        const dirent *p = ::readdir(processes);
        if (!p)
            break;
        const QByteArray pid(p->d_name);
        // Only entries starting with a digit are processes. This process is passed over, so its
        // own open handles never count as a copy.
        if (pid.isEmpty() || !std::isdigit(static_cast<unsigned char>(pid.at(0))) || pid == self)
            continue;
        const QByteArray fdDir = root + '/' + pid + "/fd";
        DIR *fds = ::opendir(fdDir.constData());
        if (!fds)
            continue; // gone, or another user's
        while (const dirent *f = ::readdir(fds)) {
            if (f->d_name[0] == '.')
                continue;
            struct stat st {};
            // stat follows the fd's link to the open file itself.
            if (::stat((fdDir + '/' + f->d_name).constData(), &st) != 0 || st.st_ino != look.inode
                || st.st_dev != look.device)
                continue;
            const long flags = openFlags(root + '/' + pid + "/fdinfo/" + f->d_name);
            // The -1 of an unreadable flags line must be ruled out first: its bits are all set, so
            // the mask alone would take it for a writer.
            if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
                held = true;
                // Leaves only the inner loop, so that both directories are still closed; held then
                // ends the outer one.
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(processes);
    return held;
}

FirstLook firstLook(const QString &path, const QString &procRoot)
{
    FirstLook first;
    first.look = look(path);
    // A file last changed twenty minutes ago returns here with held and needsLook false, without a
    // scan.
    if (!changedWithin(first.look, kHeldScanSeconds))
        return first;
    first.held = heldForWriting(first.look, procRoot);
    first.needsLook = !first.held && changedWithin(first.look, kQuietSeconds);
    return first;
}

bool changedDuringLook(const QString &path, const Look &before, const QString &procRoot)
{
    const Look now = look(path);
    // A file that vanished meanwhile differs in exists and so counts as changed.
    return now != before || heldForWriting(now, procRoot);
}

bool stillBeingWritten(const QString &path, const QString &procRoot)
{
    const FirstLook first = firstLook(path, procRoot);
    if (first.held)
        return true;
    if (!first.needsLook)
        return false;
    QThread::msleep(kLookMilliseconds);
    // Compares with the snapshot taken before the scan, so a change made during the scan is
    // noticed as well as one made during the sleep.
    return changedDuringLook(path, first.look, procRoot);
}

}
