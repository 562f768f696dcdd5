// SPDX-License-Identifier: GPL-3.0-or-later
#include "DamagedSources.h"

#include <QSettings>
#include <cmath>

namespace DamagedSourcesChoice {

// Read from the settings at each call, so a changed choice counts from the next call on.
DamagedSources fromSettings()
{
    return fromWord(QSettings().value(kSettingsKey).toString()).value_or(DamagedSources::Ask);
}

std::optional<DamagedSources> fromWord(const QString &word)
{
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("ask"))
        return DamagedSources::Ask;
    if (w == QLatin1String("salvage"))
        return DamagedSources::Salvage;
    if (w == QLatin1String("skip"))
        return DamagedSources::Skip;
    if (w == QLatin1String("stop"))
        return DamagedSources::Stop;
    return std::nullopt;
}

// The inverse of fromWord(): the two must keep the same spellings, or a stored choice would read
// back as Ask.
QString word(DamagedSources choice)
{
    switch (choice) {
    case DamagedSources::Ask: return QStringLiteral("ask");
    case DamagedSources::Salvage: return QStringLiteral("salvage");
    case DamagedSources::Skip: return QStringLiteral("skip");
    case DamagedSources::Stop: return QStringLiteral("stop");
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return QStringLiteral("ask");
}

QString positionText(double seconds)
{
    // NaN fails the comparison and infinity the isfinite test; converting either to qint64 would
    // be undefined. Fractions are cut, so 4.9 gives "0:04".
    const qint64 total = seconds > 0 && std::isfinite(seconds) ? qint64(seconds) : 0;
    // 3723 seconds give h = 1, m = 62 % 60 = 2 and s = 3, shown as "1:02:03".
    const qint64 h = total / 3600, m = (total / 60) % 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString secondsText(double seconds)
{
    // Cut down to tenths, not rounded: 9.97 becomes 99 / 10 and shows "9.9", not "10".
    const double shown = seconds > 0 && std::isfinite(seconds) ? std::floor(seconds * 10.0) / 10.0 : 0.0;
    // Whole seconds without a decimal: "10 s", not "10.0 s".
    if (shown == std::floor(shown))
        return QString::number(qint64(shown));
    return QString::number(shown, 'f', 1);
}

}
