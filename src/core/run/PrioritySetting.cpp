// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrioritySetting.h"

#include <QSettings>

namespace PrioritySetting {

// Converts encoder priority between its enum and the words "low" and "normal", ignoring case and
// surrounding blanks when reading.
std::optional<ChildProcess::Priority> fromWord(const QString &word)
{
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("low"))
        return ChildProcess::Priority::Low;
    if (w == QLatin1String("normal"))
        return ChildProcess::Priority::Normal;
    return std::nullopt;
}

QString word(ChildProcess::Priority priority)
{
    return priority == ChildProcess::Priority::Normal ? QStringLiteral("normal") : QStringLiteral("low");
}

ChildProcess::Priority fromSettings()
{
    // An unset key reads as an empty string, which fromWord() rejects like any unknown word, so
    // both end as Low.
    return fromWord(QSettings().value(QLatin1String(kKey)).toString()).value_or(ChildProcess::Priority::Low);
}

}
