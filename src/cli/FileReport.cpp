#include "FileReport.h"

#include "LocalizedStrings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString FileReport::textLine() const
{
    const QString name = record.name.isEmpty() ? QFileInfo(path).fileName() : record.name;
    if (!accepted)
        return QStringLiteral("%1  %2").arg(name, getLocalString("IDS_CLI_REFUSED").arg(reason));
    const QString sizeText = size.width > 0 ? QStringLiteral("%1x%2").arg(size.width).arg(size.height) : NONE_TEXT;
    // One arg() call: a name holding "%3" must not take in a later value.
    return QStringLiteral("%1  duration=%2  audio=%3  video=%4  size=%5  resolution-id=%6  default=%7  choices=%8")
        .arg(name, record.duration, record.audio, record.video, sizeText, QString::number(resolutionId),
             defaultResolution, choices.join(QLatin1Char(',')));
}

QString FileReport::jsonLine() const
{
    QJsonObject o;
    o.insert(QStringLiteral("path"), path);
    o.insert(QStringLiteral("name"), record.name.isEmpty() ? QFileInfo(path).fileName() : record.name);
    o.insert(QStringLiteral("accepted"), accepted);
    if (!accepted) {
        o.insert(QStringLiteral("reason"), reason);
    } else {
        o.insert(QStringLiteral("duration"), record.duration);
        o.insert(QStringLiteral("audio"), record.audio);
        o.insert(QStringLiteral("video"), record.video);
        o.insert(QStringLiteral("width"), size.width);
        o.insert(QStringLiteral("height"), size.height);
        o.insert(QStringLiteral("resolutionId"), resolutionId);
        o.insert(QStringLiteral("defaultResolution"), defaultResolution);
        o.insert(QStringLiteral("choices"), QJsonArray::fromStringList(choices));
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

namespace RefusalReason {
QString notHevc(const QString &codecText)
{
    // The text after the tag reads ": H264 (HIGH) (AVC1 / ...)": the codec is its first word.
    QString rest = codecText.trimmed();
    while (rest.startsWith(QLatin1Char(':')))
        rest = rest.mid(1).trimmed();
    const QString codec = rest.section(QLatin1Char(' '), 0, 0);
    if (codec.isEmpty())
        return getLocalString("IDS_CLI_NO_VIDEO");
    return getLocalString("IDS_CLI_NOT_HEVC").arg(codec);
}
}
