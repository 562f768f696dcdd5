// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecondsRule.h"

#include <cmath>

namespace SecondsRule {

// Turns a time text into seconds and a position into a percentage ready for display. The time is
// cut at fixed character positions and each piece is read on its own, so an unreadable piece
// counts as 0 without spoiling the others. The functions keep no state and report no errors: input
// without a usable number ends as 0.
double lenientNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    double sign = 1.0;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-'))
            sign = -1.0;
        ++i;
    }
    double value = 0.0;
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        value = value * 10.0 + (text.at(i).unicode() - '0');
        ++i;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        double scale = 0.1;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            // Each further digit weighs a tenth of the one before: ".47" adds 4 * 0.1, then 7 *
            // 0.01.
            value += (text.at(i).unicode() - '0') * scale;
            scale /= 10.0;
            ++i;
        }
    }
    return sign * value;
}

double secondsOf(const QString &text)
{
    const QStringView view(text);
    const double hours = lenientNumber(view.mid(0, 2));
    const double minutes = text.size() > 3 ? lenientNumber(view.mid(3, 2)) : 0.0;
    const double seconds = text.size() > 6 ? lenientNumber(view.mid(6)) : 0.0;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

double percentageOf(double positionSeconds, double totalSeconds)
{
    // The finite test is needed besides the comparison, because NaN <= 0.0 is false.
    if (!std::isfinite(totalSeconds) || totalSeconds <= 0.0 || !std::isfinite(positionSeconds))
        return 0.0;
    if (positionSeconds < 0.0)
        return 0.0;
    return positionSeconds * 100.0 / totalSeconds;
}

qint64 wholePercent(double percentage)
{
    // Converting NaN or an infinity to an integer is undefined, so they are caught before the
    // cast.
    if (!std::isfinite(percentage))
        return 0;
    // 99.9 gives 99, so 100 appears only once the position has reached the length.
    return qint64(std::trunc(percentage));
}

QString percentageText(double percentage)
{
    return QStringLiteral("%1 %").arg(wholePercent(percentage));
}

}
