// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceFileCheck.h"

#include "LocalizedStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace SourceFileCheck {

QString absoluteSource(const QString &path)
{
    if (path.isEmpty())
        return path;
    // Works on the text alone: "/a/b/../c.MP4" becomes "/a/c.MP4", links are not resolved and the
    // file need not exist.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString problem(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // stat() follows links, so a link is judged by its target, and one that leads nowhere fails
    // here.
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) {
        // Kept at once, since later calls may overwrite errno.
        const int error = errno;
        // Qt decodes file names as UTF-8; bytes that are not UTF-8 come back as
        // U+FFFD and the original name cannot be formed again.
        if (path.contains(QChar::ReplacementCharacter))
            return getLocalString("IDS_TXT_SOURCE_NAME_NOT_UTF8");
        if (error == EACCES)
            return getLocalString("IDS_TXT_SOURCE_NOT_READABLE");
        return getLocalString("IDS_TXT_SOURCE_NO_SUCH_FILE");
    }
    if (S_ISDIR(st.st_mode))
        return getLocalString("IDS_TXT_SOURCE_IS_FOLDER");
    if (S_ISFIFO(st.st_mode))
        return getLocalString("IDS_TXT_SOURCE_IS_PIPE");
    if (S_ISSOCK(st.st_mode))
        return getLocalString("IDS_TXT_SOURCE_IS_SOCKET");
    if (!S_ISREG(st.st_mode))
        return getLocalString("IDS_TXT_SOURCE_IS_DEVICE");
    // Comes after the tests of kind, so that a pipe or device is named as such whatever its
    // permissions; access() asks without opening the file.
    if (::access(native.constData(), R_OK) != 0)
        return getLocalString("IDS_TXT_SOURCE_NOT_READABLE");
    // Tested last, when the path is known to be a regular file and its size means its content.
    if (st.st_size == 0)
        return getLocalString("IDS_TXT_SOURCE_EMPTY");
    return {};
}

}
