#include "JsonValues.h"

#include "engine/SecondsRule.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace JsonValues {

QString line(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonValue seconds(const QString &durationText)
{
    static const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?$"));
    if (!shape.match(durationText.trimmed()).hasMatch())
        return QJsonValue(QJsonValue::Null);
    return SecondsRule::secondsOf(durationText.trimmed());
}

}
