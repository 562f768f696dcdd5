// SPDX-License-Identifier: GPL-3.0-or-later
#include "EncoderLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace EncoderLocator {

namespace {
// Tries a fixed chain of sources on each call and stores no result, so a changed setting counts
// from the next lookup. Values from the setting and the environment are returned unchecked; only
// the two later sources look at the file system.
const QString encoderName = QStringLiteral("ffmpeg");
}

QString resourcesFolder()
{
    // applicationDirPath() needs a QCoreApplication, so no lookup may run before main has created
    // one.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
}

QString encoderPath()
{
    return encoderPathBeside(resourcesFolder());
}

QString encoderPathBeside(const QString &besideFolder)
{
    const QString fromSettings = QSettings().value(QStringLiteral("encoder/path")).toString();
    if (!fromSettings.isEmpty())
        return fromSettings;
    const QString fromEnv = qEnvironmentVariable("REELVANE_FFMPEG");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // A dangling link (the ffmpeg it pointed at was removed) counts as absent.
    const QString beside = QDir(besideFolder).filePath(encoderName);
    const QFileInfo besideInfo(beside);
    if (besideInfo.isFile() && besideInfo.isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(encoderName);
    return onPath.isEmpty() ? encoderName : onPath;
}

}
