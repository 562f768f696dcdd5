// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileTimes.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

// Copies a modification time between files with POSIX calls; failed() turns errno into a log line,
// an optional message and the false that its callers return.
Q_LOGGING_CATEGORY(lcFileTimes, "reelvane.output.times")

namespace FileTimes {

namespace {
bool failed(const char *what, const QString &path, QString *problem)
{
    // Saved first, because logging and string conversions may overwrite errno.
    const int error = errno;
    qCWarning(lcFileTimes) << what << path << std::strerror(error);
    if (problem)
        *problem = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return false;
}
}

bool copyModificationTime(const QString &from, const QString &to, QString *problem)
{
    if (from.isEmpty())
        return true;
    struct stat source {};
    if (::stat(QFile::encodeName(from).constData(), &source) != 0)
        return failed("cannot read the time of", from, problem);
    // The first entry is the access time, which UTIME_OMIT leaves untouched; the second carries
    // the source's nanoseconds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0) != 0)
        return failed("cannot set the time of", to, problem);
    return true;
}

}
