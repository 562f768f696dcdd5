#include "EncoderLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace EncoderLocator {

QString resourcesFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
}

QString encoderPath()
{
    const QString fromEnv = qEnvironmentVariable("REELVANE_FFMPEG");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString fromSettings = QSettings().value(QStringLiteral("encoder/path")).toString();
    if (!fromSettings.isEmpty())
        return fromSettings;
    return QDir(resourcesFolder()).filePath(QStringLiteral("ffmpeg"));
}

}
