// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReport.h"

#include "JsonValues.h"
#include "LocalizedStrings.h"
#include "OutcomeCodes.h"
#include "intake/TrackWording.h"
#include "run/OutcomeCodeList.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

// Turns the record of one examined file into its output, either a line of text or one compact JSON
// object. Both forms read the same fields and fall back to the last part of the path when the
// record holds no name. Whether the file was accepted decides the shape: a refused one shows just
// its name and reason as text, and in JSON has null for what belongs to accepted files. The reason
// built here for a movie of another codec is later matched by its wording to find the JSON code,
// so the two must change together.
QString FileReport::textLine() const
{
    const QString name = record.name.isEmpty() ? QFileInfo(path).fileName() : record.name;
    if (!accepted)
        return QStringLiteral("%1  %2").arg(name, getLocalString("IDS_CLI_REFUSED").arg(reason));
    // The width alone tells whether a frame size is known: 1920 and 1080 give "1920x1080", a width
    // of 0 gives NONE_TEXT.
    const QString sizeText = size.width > 0 ? QStringLiteral("%1x%2").arg(size.width).arg(size.height) : NONE_TEXT;
    // One arg() call: a name holding "%3" must not take in a later value.
    return QStringLiteral("%1  duration=%2  audio=%3  video=%4  size=%5  resolution-id=%6  default=%7  choices=%8")
        .arg(name, record.duration, record.audio, record.video, sizeText, QString::number(resolutionId),
             defaultResolution, choices.join(QLatin1Char(',')));
}

QString FileReport::jsonLine() const
{
    // Accepted and refused files carry the same keys, so a reader needs no
    // case for missing ones: what does not apply is null.
    const QJsonValue null(QJsonValue::Null);
    // QJsonObject keeps its keys sorted, so the order of the inserts does not set their order in
    // the line.
    QJsonObject o;
    o.insert(QStringLiteral("path"), path);
    o.insert(QStringLiteral("name"), record.name.isEmpty() ? QFileInfo(path).fileName() : record.name);
    o.insert(QStringLiteral("accepted"), accepted);
    // The code is looked up from the translated text, so the reason must have been made in the
    // language still in use here.
    o.insert(QStringLiteral("code"), accepted ? null : QJsonValue(OutcomeCodeList::listed(OutcomeCodes::ofRefusal(reason))));
    o.insert(QStringLiteral("reason"), accepted ? null : QJsonValue(reason));
    o.insert(QStringLiteral("duration"), accepted ? QJsonValue(record.duration) : null);
    // Null for an accepted file too when its duration text is not of the form "HH:MM:SS".
    o.insert(QStringLiteral("durationSeconds"), accepted ? JsonValues::seconds(record.duration) : null);
    o.insert(QStringLiteral("audio"), accepted ? QJsonValue(record.audio) : null);
    o.insert(QStringLiteral("video"), accepted ? QJsonValue(record.video) : null);
    o.insert(QStringLiteral("width"), accepted ? QJsonValue(size.width) : null);
    o.insert(QStringLiteral("height"), accepted ? QJsonValue(size.height) : null);
    o.insert(QStringLiteral("resolutionId"), accepted ? QJsonValue(resolutionId) : null);
    o.insert(QStringLiteral("defaultResolution"), accepted ? QJsonValue(defaultResolution) : null);
    o.insert(QStringLiteral("choices"), accepted ? QJsonValue(QJsonArray::fromStringList(choices)) : null);
    // Every audio track as the source holds it, in source order.
    QJsonArray tracks;
    for (const AudioTrack &a : record.tracks.audio) {
        QJsonObject t;
        t.insert(QStringLiteral("codec"), a.codec);
        t.insert(QStringLiteral("channels"), a.channels);
        t.insert(QStringLiteral("layout"), a.layout.isEmpty() ? null : QJsonValue(a.layout));
        t.insert(QStringLiteral("language"), a.language.isEmpty() ? null : QJsonValue(a.language));
        tracks.append(t);
    }
    // An accepted file without sound gives an empty array, a refused one null.
    o.insert(QStringLiteral("audioTracks"), accepted ? QJsonValue(tracks) : null);
    o.insert(QStringLiteral("titlesTracks"), accepted ? QJsonValue(record.tracks.keptTitles().size()) : null);
    const QString leftOut = TrackWording::leftOutText(record.tracks);
    // Null has two causes here: the file was refused, or nothing is left out.
    o.insert(QStringLiteral("leftOut"), accepted && !leftOut.isEmpty() ? QJsonValue(leftOut) : null);
    return JsonValues::line(o);
}

namespace RefusalReason {
QString notHevc(const QString &codecText)
{
    // The text after the tag reads ": H264 (HIGH) (AVC1 / ...)": the codec is its first word.
    QString rest = codecText.trimmed();
    // Ends for a text of colons and blanks too, as a colon is taken off on each round; what
    // remains is then empty and is reported as no video.
    while (rest.startsWith(QLatin1Char(':')))
        rest = rest.mid(1).trimmed();
    const QString codec = rest.section(QLatin1Char(' '), 0, 0);
    if (codec.isEmpty())
        return getLocalString("IDS_CLI_NO_VIDEO");
    return getLocalString("IDS_CLI_NOT_HEVC").arg(codec);
}
}
