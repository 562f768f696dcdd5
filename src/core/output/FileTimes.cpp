#include "FileTimes.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcFileTimes, "reelvane.output.times")

namespace FileTimes {

bool copyModificationTime(const QString &from, const QString &to)
{
    if (from.isEmpty())
        return true;
    struct stat source {};
    if (::stat(QFile::encodeName(from).constData(), &source) != 0) {
        qCWarning(lcFileTimes) << "cannot read the time of" << from << std::strerror(errno);
        return false;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0) != 0) {
        qCWarning(lcFileTimes) << "cannot set the time of" << to << std::strerror(errno);
        return false;
    }
    return true;
}

}
