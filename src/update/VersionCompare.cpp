// SPDX-License-Identifier: GPL-3.0-or-later
#include "VersionCompare.h"

#include <QStringList>
#include <limits>

// Decides whether one dotted version is newer than another by comparing their components as 32-bit
// numbers from left to right, where the first difference settles the answer.
qint32 versionComponentValue(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulate in 64 bits and saturate, as the C conversions do on overflow.
    qint64 value = 0;
    // The negative side reaches one further, so "-2147483648" is kept exactly while "2147483648"
    // becomes 2147483647.
    const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min()) : std::numeric_limits<qint32>::max();
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > limit) {
            value = limit;
            // Skip the remaining digits; the value stays saturated.
        }
    }
    return qint32(negative ? -value : value);
}

bool isUpdateAvailable(const QString &current, const QString &server, QString *undecided)
{
    const QStringList mine = current.split(QLatin1Char('.'));
    const QStringList theirs = server.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        // A missing component matters only when the earlier ones are equal: 1.0 against 2.0 is
        // settled at the first, 1.0 against 1.0.1 stops here at the third.
        if (i >= mine.size() || i >= theirs.size()) {
            if (undecided)
                *undecided = QStringLiteral("version %1 or %2 has no component %3").arg(current, server, QString::number(i + 1));
            return false;
        }
        const qint32 a = versionComponentValue(mine.at(i));
        const qint32 b = versionComponentValue(theirs.at(i));
        if (b > a)
            return true;
        if (b < a)
            return false;
    }
    return false;
}
