// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputNaming.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace OutputNaming {

namespace {
// Builds the names of output files and of the partial files that stand in for them during
// encoding. A base path from basePath() goes through firstChoice() or numberedChoice(), which
// shorten it with fitBase() before adding tag and size, and partialPathFor() then derives the
// partial name.
const QString kPartialMark = QStringLiteral(".partial");
const QString kMp4 = QStringLiteral(".mp4");
}

QString basePath(const QString &outputFolder, const QString &sourcePath)
{
    QString name = sourcePath.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // Passing both texts in one arg() call keeps a "%2" in the folder's name from being taken for
    // a placeholder.
    return QStringLiteral("%1/%2").arg(outputFolder, name);
}

QString firstChoice(const QString &base, const QString &tag, const QString &resolution)
{
    const QString rest = QStringLiteral("_%1_%2.mp4").arg(tag, resolution);
    // The partial name is 8 bytes longer than the final one, so that room is reserved as well.
    // "_Pro_1920x1080.mp4" takes 18 bytes, which leaves 255 - 18 - 8 = 229 for the source's name.
    return fitBase(base, rest.toUtf8().size() + kPartialMark.size()) + rest;
}

QString numberedChoice(const QString &base, const QString &tag, qint32 n, const QString &resolution)
{
    const QString rest = QStringLiteral("_%1(%2)_%3.mp4").arg(tag, QString::number(n), resolution);
    return fitBase(base, rest.toUtf8().size() + kPartialMark.size()) + rest;
}

QString fitBase(const QString &base, qsizetype reservedBytes)
{
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    const QString name = base.mid(slash + 1);
    const qsizetype budget = kNameMax - reservedBytes;
    if (name.toUtf8().size() <= budget)
        return base;
    // The longest run of whole characters (grapheme clusters) that fits.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    // If not even the first character fits, keep stays 0 and only the folder part is returned.
    qsizetype keep = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        if (QStringView(name).left(end).toUtf8().size() > budget)
            break;
        keep = end;
    }
    return base.left(slash + 1) + name.left(keep);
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
    // This only looks and reserves nothing, so the name can still be taken before the caller uses
    // it.
    while (isTaken(candidate))
        candidate = numberedChoice(base, tag, ++n, resolution);
    return candidate;
}

QString partialPathFor(const QString &finalPath)
{
    if (finalPath.endsWith(kMp4))
        return finalPath.left(finalPath.size() - kMp4.size()) + kPartialMark + kMp4;
    // The ending is compared case-sensitively: "clip.MP4" becomes "clip.MP4.partial.mp4".
    return finalPath + kPartialMark + kMp4;
}

bool isPartialPath(const QString &path)
{
    return path.endsWith(kPartialMark + kMp4);
}

}
