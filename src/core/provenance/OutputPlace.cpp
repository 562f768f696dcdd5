// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputPlace.h"

#include "platform/FileIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace OutputPlace {

// Compares a path with its own resolved form through the file system, so links and dot segments
// rule an output out.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

bool isOutputFile(const QString &path, const QString &folder)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || canonical(path) != path)
        return false;
    if (!FileIdentity::of(path).isRegularFile())
        return false;
    if (folder.isEmpty())
        return true;
    const QString root = canonical(folder);
    // The added slash keeps /out from matching /outer/a.mp4; a root of / already ends in one.
    return !root.isEmpty() && path.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

}
