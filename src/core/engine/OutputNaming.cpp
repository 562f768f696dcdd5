#include "OutputNaming.h"

#include <QFileInfo>

namespace OutputNaming {

namespace {
const QString kPartialMark = QStringLiteral(".partial");
const QString kMp4 = QStringLiteral(".mp4");
}

QString basePath(const QString &outputFolder, const QString &sourcePath)
{
    QString name = sourcePath.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return QStringLiteral("%1/%2").arg(outputFolder, name);
}

QString firstChoice(const QString &base, const QString &tag, const QString &resolution)
{
    return QStringLiteral("%1_%2_%3.mp4").arg(base, tag, resolution);
}

QString numberedChoice(const QString &base, const QString &tag, qint32 n, const QString &resolution)
{
    return QStringLiteral("%1_%2(%3)_%4.mp4").arg(base, tag, QString::number(n), resolution);
}

bool isTaken(const QString &path)
{
    // A dangling symbolic link also occupies the name.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString firstFreeDuplicate(const QString &base, const QString &tag, const QString &resolution)
{
    QString candidate = firstChoice(base, tag, resolution);
    qint32 n = 0;
    while (isTaken(candidate))
        candidate = numberedChoice(base, tag, ++n, resolution);
    return candidate;
}

QString partialPathFor(const QString &finalPath)
{
    if (finalPath.endsWith(kMp4))
        return finalPath.left(finalPath.size() - kMp4.size()) + kPartialMark + kMp4;
    return finalPath + kPartialMark + kMp4;
}

bool isPartialPath(const QString &path)
{
    return path.endsWith(kPartialMark + kMp4);
}

}
