// SPDX-License-Identifier: GPL-3.0-or-later
#include "MovieFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace MovieFolders {

namespace {

void walk(const QString &folder, QSet<QString> &seen, QStringList &out)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || seen.contains(real))
        return;
    seen.insert(real);
    QDir dir(folder);
    // Hidden entries are left out by the filter itself (no QDir::Hidden).
    QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Readable);
    // Plain code-point order of the names: the same on every machine and locale.
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (entry.isDir())
            walk(entry.absoluteFilePath(), seen, out);
        else if (entry.isFile() && isMovieName(entry.fileName()))
            out.append(QDir::cleanPath(entry.absoluteFilePath()));
    }
}

}

bool isMovieName(const QString &fileName)
{
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("mov"), Qt::CaseInsensitive) == 0;
}

QStringList moviesIn(const QString &folder)
{
    QStringList out;
    QSet<QString> seen;
    walk(folder, seen, out);
    return out;
}

QStringList expand(const QStringList &paths)
{
    QStringList out;
    for (const QString &path : paths) {
        const QStringList movies = !path.isEmpty() && QFileInfo(path).isDir() ? moviesIn(path) : QStringList();
        if (movies.isEmpty())
            out.append(path); // a folder without movies is refused as a folder, as always
        else
            out += movies;
    }
    return out;
}

}
