// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddFilesFilter.h"

#include "LocalizedStrings.h"

#include <QStringList>

namespace {
// "*.mp4 *.mP4 ... *.MP4": every mix of upper and lower case of the extension.
QStringList everyCase(const QString &extension)
{
    // Starts from one empty spelling, since each pass only extends what is already here; an empty
    // list would stay empty.
    QStringList patterns{QString()};
    for (const QChar c : extension) {
        QStringList longer;
        for (const QString &start : std::as_const(patterns)) {
            longer << start + c.toLower();
            // A character without case, like the 4, is added once, so "mp4" gives 2 x 2 x 1 = 4
            // patterns without duplicates, and "mov" gives 8.
            if (c.toUpper() != c.toLower())
                longer << start + c.toUpper();
        }
        patterns = longer;
    }
    for (QString &p : patterns)
        p.prepend(QStringLiteral("*."));
    return patterns;
}
}

QString addFilesFilter()
{
    const QStringList movies = everyCase(QStringLiteral("mp4")) + everyCase(QStringLiteral("mov"));
    // Qt splits filters at ";;" and takes a filter's patterns from its parentheses, separated by
    // spaces.
    return QStringLiteral("%1 (%2);;%3 (*)")
        .arg(getLocalString("IDS_TXT_ADD_FILES_MOVIES"), movies.join(QLatin1Char(' ')),
             getLocalString("IDS_TXT_ADD_FILES_ALL"));
}
