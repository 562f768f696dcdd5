// SPDX-License-Identifier: GPL-3.0-or-later
#include "PendingDownload.h"

#include "SafeFileName.h"
#include "UpdateLog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Keeps a download under a temporary name until it is complete, then gives it a free visible name.
// The calls go in order: create, append for each chunk, flush before the content is checked
// through file(), then publish. Errors come back as false with a text in error. The m_published
// flag decides whether discard, which the destructor also calls, still has a file to remove.
constexpr int kMaxNumberedNames = 1000;
constexpr char kTemporaryTemplate[] = ".reelvane-download-XXXXXX.part";

enum class Rename { Done, Taken, Failed };

// Renames from -> to unless to exists. renameat2 does that atomically; where the
// file system does not offer it, the name is first taken by creating it
// exclusively, and the rename then replaces only that placeholder of our own.
Rename renameWithoutReplacing(const QString &from, const QString &to, int *err)
{
    // Both names are converted to the file system's byte encoding, which the system calls expect.
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Rename::Done;
    *err = errno;
    if (*err == EEXIST)
        return Rename::Taken;
    // These three errors can mean that the no-replace flag is not supported here, so the fallback
    // is tried; other errors, such as a missing permission, are final.
    if (*err != EINVAL && *err != ENOSYS && *err != EOPNOTSUPP)
        return Rename::Failed;
    // O_EXCL makes the call fail with EEXIST for any existing entry, a dangling link included, so
    // the fallback treats names as taken just as renameat2 does.
    const int placeholder = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (placeholder < 0) {
        *err = errno;
        return *err == EEXIST ? Rename::Taken : Rename::Failed;
    }
    ::close(placeholder);
    // If this rename fails, the empty placeholder is removed again, so no stray file keeps the
    // name occupied.
    if (::rename(source.constData(), target.constData()) == 0)
        return Rename::Done;
    *err = errno;
    ::unlink(target.constData());
    return Rename::Failed;
}
}

PendingDownload::PendingDownload(const QString &folder) : m_folder(folder)
{
    // The temporary file lies in the destination folder, so publishing is a rename within one
    // folder and copies no data.
    m_file.setFileTemplate(QDir(folder).filePath(QLatin1String(kTemporaryTemplate)));
    m_file.setAutoRemove(true);
}

PendingDownload::~PendingDownload()
{
    discard();
}

bool PendingDownload::create(QString *error)
{
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(m_folder);
        return false;
    }
    // QTemporaryFile creates the file exclusively, readable and writable by its owner only.
    if (!m_file.open()) {
        *error = m_file.errorString();
        return false;
    }
    return true;
}

bool PendingDownload::append(const QByteArray &chunk, QString *error)
{
    // A short write counts as failure. Writes are buffered, so a full disk may show up only in
    // flush.
    if (m_file.write(chunk) == chunk.size())
        return true;
    *error = m_file.errorString();
    return false;
}

bool PendingDownload::flush(QString *error)
{
    if (m_file.flush())
        return true;
    *error = m_file.errorString();
    return false;
}

bool PendingDownload::publish(const QString &name, QString *publishedPath, QString *error)
{
    // Buffered bytes must be written before the file becomes visible, or a write error could leave
    // an incomplete file under the final name.
    if (!flush(error))
        return false;
    const QDir folder(m_folder);
    // With n from 0 to 999, "a.run" is tried first, then "a (1).run" up to "a (999).run".
    for (int n = 0; n < kMaxNumberedNames; ++n) {
        const QString candidate = folder.filePath(numberedFileName(name, n));
        int err = 0;
        switch (renameWithoutReplacing(m_file.fileName(), candidate, &err)) {
        case Rename::Done:
            m_published = true;
            // Without this, QTemporaryFile would still try to remove its file on destruction.
            m_file.setAutoRemove(false);
            m_file.close();
            *publishedPath = candidate;
            return true;
        case Rename::Taken:
            continue;
        case Rename::Failed:
            *error = QStringLiteral("cannot name the file %1: %2").arg(candidate, QString::fromLocal8Bit(std::strerror(err)));
            return false;
        }
    }
    *error = QStringLiteral("no free name for %1 in %2").arg(name, m_folder);
    return false;
}

void PendingDownload::discard()
{
    if (m_published || m_file.fileName().isEmpty())
        return;
    // Closing and removing by the name it was created under; never any other file.
    m_file.close();
    if (QFile::exists(m_file.fileName()))
        m_file.remove();
}
