// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResolutionText.h"

#include <QRegularExpression>

namespace ResolutionText {

std::optional<QSize> parse(const QString &text)
{
    // Five digits at most keep toInt from overflowing. Signs, a capital X and blanks around the x
    // do not match.
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int width = m.captured(1).toInt();
    const int height = m.captured(2).toInt();
    // Both limits are included: "64x8192" passes, while "1921x1080" fails on its odd width.
    for (const int v : {width, height})
        if (v < kSmallest || v > kLargest || v % 2 != 0)
            return std::nullopt;
    return QSize(width, height);
}

}
