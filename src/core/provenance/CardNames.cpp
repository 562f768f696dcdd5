// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardNames.h"

#include <QDir>
#include <QFileInfo>

namespace CardNames {

namespace {
bool isCameraTop(const QString &name)
{
    return name.compare(QLatin1String("DCIM"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("PRIVATE"), Qt::CaseInsensitive) == 0;
}

// One folder name that stays inside the output folder and is not hidden.
QString safeFolderName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    while (name.startsWith(QLatin1Char('.')))
        name.replace(0, 1, QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("card") : name;
}
}

Layout layoutOf(const QString &word)
{
    if (word == QLatin1String("per-card"))
        return Layout::PerCard;
    if (word == QLatin1String("mirror"))
        return Layout::Mirror;
    return Layout::Flat;
}

bool isLayoutWord(const QString &word)
{
    return word == QLatin1String("flat") || word == QLatin1String("per-card") || word == QLatin1String("mirror");
}

QString cardRoot(const QString &sourcePath)
{
    const QString folder = QFileInfo(QDir::cleanPath(sourcePath)).path();
    // The nearest camera folder above the clip: a folder called "Private" far
    // above the card (in a home folder) does not make the home folder a card.
    QString root;
    QString at = folder;
    while (!at.isEmpty() && at != QLatin1String("/")) {
        const QFileInfo info(at);
        if (isCameraTop(info.fileName())) {
            root = info.path();
            break;
        }
        const QString up = info.path();
        if (up == at)
            break;
        at = up;
    }
    return root.isEmpty() ? folder : root;
}

bool isOnCameraCard(const QString &sourcePath)
{
    const QString folder = QFileInfo(QDir::cleanPath(sourcePath)).path();
    return cardRoot(sourcePath) != folder || isCameraTop(QFileInfo(folder).fileName());
}

QString cardName(const QString &sourcePath)
{
    return safeFolderName(QFileInfo(cardRoot(sourcePath)).fileName());
}

QString outputFolderFor(const QString &outputFolder, const QString &sourcePath, Layout layout)
{
    if (layout == Layout::Flat)
        return outputFolder;
    const QString card = outputFolder + QLatin1Char('/') + cardName(sourcePath);
    if (layout == Layout::PerCard)
        return card;
    const QString root = cardRoot(sourcePath);
    const QString folder = QFileInfo(QDir::cleanPath(sourcePath)).path();
    QString inside = folder.mid(root.size());
    // Each folder name on the way as it is, but never hidden and never "..".
    QStringList parts;
    for (const QString &part : inside.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts.append(safeFolderName(part));
    return parts.isEmpty() ? card : card + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

}
