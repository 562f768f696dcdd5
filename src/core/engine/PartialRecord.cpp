// SPDX-License-Identifier: GPL-3.0-or-later
#include "PartialRecord.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Remembers files by device and inode in a small text file, so a later run can recognise them. add
// and contains take a file's identity from its open descriptor; forget goes by path alone. Each of
// the three builds a LockedRecord, whose lifetime is the span of the lock, and reads the whole
// list into memory. add and forget then filter that list and write it back under the same lock, so
// two processes changing it at once cannot lose each other's lines.
Q_LOGGING_CATEGORY(lcRecord, "reelvane.engine.partials")

namespace {

struct Entry {
    quint64 device = 0;
    quint64 inode = 0;
    QString path;
};

// The record, opened and locked for the whole of one change.
class LockedRecord {
public:
    // Without create, a record that does not exist fails to open, so looking up or forgetting a
    // path never makes one. O_CLOEXEC matters because an flock belongs to the open file: a program
    // started meanwhile would inherit it and keep the lock held.
    explicit LockedRecord(bool create)
    {
        const QString name = PartialRecord::filePath();
        if (create)
            QDir().mkpath(QFileInfo(name).path());
        m_fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (m_fd < 0)
            return;
        int r;
        do
            r = ::flock(m_fd, LOCK_EX);
        while (r != 0 && errno == EINTR);
        // A record that could not be locked counts as not open, so isOpen() also means the lock is
        // held.
        if (r != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedRecord()
    {
        // Closing the descriptor also releases the lock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }

    QList<Entry> read() const
    {
        QByteArray bytes;
        char buffer[4096];
        ::lseek(m_fd, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        QList<Entry> entries;
        for (const QByteArray &line : bytes.split('\n')) {
            // Spaces and newlines in a path are percent-encoded, so a good line splits into
            // exactly three fields: "66 1234 /a/My%20clip.mp4" gives device 66, inode 1234 and
            // "/a/My clip.mp4". The empty piece after the last newline has one field and is
            // skipped.
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3)
                continue;
            Entry e;
            bool okDevice = false;
            bool okInode = false;
            e.device = fields[0].toULongLong(&okDevice);
            e.inode = fields[1].toULongLong(&okInode);
            e.path = QFile::decodeName(QByteArray::fromPercentEncoding(fields[2]));
            if (okDevice && okInode && !e.path.isEmpty())
                entries.append(e);
        }
        return entries;
    }

    bool write(const QList<Entry> &entries) const
    {
        QByteArray bytes;
        for (const Entry &e : entries)
            bytes += QByteArray::number(e.device) + ' ' + QByteArray::number(e.inode) + ' '
                + QFile::encodeName(e.path).toPercentEncoding("/") + '\n';
        // The old content goes first; a shorter list would otherwise leave the tail of the old one
        // behind it.
        if (::ftruncate(m_fd, 0) != 0)
            return false;
        ::lseek(m_fd, 0, SEEK_SET);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            // A write may take only part of the bytes, so the next one continues from here.
            done += n;
        }
        return true;
    }

private:
    int m_fd = -1;
};

bool identify(int fd, quint64 *device, quint64 *inode)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

// The path still names the file the line was written for.
bool stillNamed(const Entry &e)
{
    // lstat does not follow a link, so a symbolic link now standing at the path does not pass for
    // the file it points to.
    struct stat st {};
    return ::lstat(QFile::encodeName(e.path).constData(), &st) == 0 && quint64(st.st_dev) == e.device
        && quint64(st.st_ino) == e.inode;
}

}

namespace PartialRecord {

QString filePath()
{
    // The XDG rule: $XDG_STATE_HOME if it is an absolute path, else ~/.local/state.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/reelvane/partials");
}

bool add(const QString &path, int fd)
{
    Entry e;
    e.path = path;
    // Identified before the record is opened, so a bad descriptor leaves the record untouched.
    if (!identify(fd, &e.device, &e.inode))
        return false;
    LockedRecord record(true);
    if (!record.isOpen()) {
        qCWarning(lcRecord) << "cannot open the record of partial files" << filePath();
        return false;
    }
    QList<Entry> kept;
    // An earlier line for this path is replaced, which keeps one line per path even when the file
    // was made anew with another inode.
    for (const Entry &old : record.read())
        if (old.path != path && stillNamed(old))
            kept.append(old);
    kept.append(e);
    const bool written = record.write(kept);
    if (!written)
        qCWarning(lcRecord) << "cannot write the record of partial files" << filePath();
    return written;
}

bool contains(const QString &path, int fd)
{
    quint64 device = 0;
    quint64 inode = 0;
    if (!identify(fd, &device, &inode))
        return false;
    LockedRecord record(false);
    if (!record.isOpen())
        return false;
    // The file itself decides, not the spelling of its path (a folder given
    // with "//" or through a link); the line's path must still name it.
    Q_UNUSED(path);
    for (const Entry &e : record.read())
        if (e.device == device && e.inode == inode && stillNamed(e))
            return true;
    return false;
}

void forget(const QString &path)
{
    LockedRecord record(false);
    if (!record.isOpen())
        return;
    const QList<Entry> entries = record.read();
    QList<Entry> kept;
    for (const Entry &e : entries)
        if (e.path != path && stillNamed(e))
            kept.append(e);
    // kept only ever loses lines, so equal sizes mean nothing changed and the rewrite is spared.
    if (kept.size() != entries.size())
        record.write(kept);
}

}
