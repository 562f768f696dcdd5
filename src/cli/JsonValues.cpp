// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonValues.h"

#include "engine/SecondsRule.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace JsonValues {

QString line(const QJsonObject &object)
{
    // The compact form escapes line ends inside texts, so one object can never spread over two
    // lines.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonValue seconds(const QString &durationText)
{
    // Exactly two digits are needed in each of the three fields: "00:01:02" passes, while "1:02"
    // and "N/A" give null instead of a wrong number.
    static const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?$"));
    if (!shape.match(durationText.trimmed()).hasMatch())
        return QJsonValue(QJsonValue::Null);
    return seconds(SecondsRule::secondsOf(durationText.trimmed()));
}

QJsonValue seconds(double value)
{
    // Written in the shortest form that reads back as the same double.
    return std::round(value * 1000.0) / 1000.0;
}

}
