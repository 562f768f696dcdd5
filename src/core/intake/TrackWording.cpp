// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackWording.h"

#include "LocalizedStrings.h"
#include "StreamInventory.h"

#include <QHash>
#include <QStringList>

namespace TrackWording {

// Turns a source's track list into short display texts. codecName() supplies the printed codec
// name, trackName() adds the layout where it matters, and audioSummary() uses that for a single
// track but only a count for several. leftOutText() asks the inventory what is dropped, has part()
// word the titles and data streams, and joins the pieces into one sentence.
QString codecName(const QString &codec)
{
    if (codec.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("PCM");
    static const QHash<QString, QString> names{
        {QStringLiteral("aac"), QStringLiteral("AAC")},       {QStringLiteral("ac3"), QStringLiteral("AC-3")},
        {QStringLiteral("eac3"), QStringLiteral("E-AC-3")},   {QStringLiteral("mp3"), QStringLiteral("MP3")},
        {QStringLiteral("mp2"), QStringLiteral("MP2")},       {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("vorbis"), QStringLiteral("Vorbis")}, {QStringLiteral("flac"), QStringLiteral("FLAC")},
        {QStringLiteral("alac"), QStringLiteral("ALAC")},     {QStringLiteral("dts"), QStringLiteral("DTS")},
        {QStringLiteral("truehd"), QStringLiteral("TrueHD")},
    };
    // A codec not in the table is shown in upper case, "wmav2" as "WMAV2".
    return names.value(codec, codec.toUpper());
}

QString trackName(const AudioTrack &track)
{
    QString name = codecName(track.codec);
    if (track.channels > 2) {
        // "5.1(side)" and "5.1" are both 5.1 to the listener.
        QString layout = track.layout.section(QLatin1Char('('), 0, 0);
        // A bare count has no layout name, so seven channels of pcm_s24le read "PCM 7ch".
        if (layout.isEmpty())
            layout = QStringLiteral("%1ch").arg(track.channels);
        name += QLatin1Char(' ') + layout;
    }
    return name;
}

QString audioSummary(const StreamInventory &tracks)
{
    if (tracks.audio.isEmpty())
        return QStringLiteral("None");
    bool allAac = true;
    for (const AudioTrack &a : tracks.audio)
        allAac = allAac && a.isAac();
    if (tracks.audio.size() == 1) {
        const AudioTrack &a = tracks.audio.first();
        return a.isAac() ? QStringLiteral("AAC") : trackName(a) + QStringLiteral(" -> AAC");
    }
    const QString count = getLocalString("IDS_TXT_AUDIO_TRACKS").arg(tracks.audio.size());
    // One track that is not AAC is enough to give the whole count the arrow.
    return count + (allAac ? QStringLiteral(" AAC") : QStringLiteral(" -> AAC"));
}

namespace {
// Counts all tracks but names each codec or tag once: two dvd_subtitle tracks give the number 2
// and a single name. The text for many must therefore take the count first and the names second,
// while the text for one takes only the name.
QString part(const QStringList &what, const char *one, const char *many)
{
    QStringList distinct;
    for (const QString &w : what)
        if (!distinct.contains(w))
            distinct << w;
    const QString names = distinct.join(QStringLiteral(", "));
    return what.size() == 1 ? getLocalString(one).arg(names) : getLocalString(many).arg(what.size()).arg(names);
}
}

QString leftOutText(const StreamInventory &tracks)
{
    QStringList parts;
    if (const QStringList titles = tracks.leftOutTitles(); !titles.isEmpty())
        parts << part(titles, "IDS_TXT_TITLES_TRACK", "IDS_TXT_TITLES_TRACKS");
    if (const QStringList data = tracks.leftOutData(); !data.isEmpty())
        parts << part(data, "IDS_TXT_DATA_TRACK", "IDS_TXT_DATA_TRACKS");
    // Pictures have no codec or tag to list, so they are worded here without part().
    if (const int pictures = tracks.coverArt(); pictures > 0)
        parts << (pictures == 1 ? getLocalString("IDS_TXT_COVER_ART") : getLocalString("IDS_TXT_COVER_ARTS").arg(pictures));
    if (parts.isEmpty())
        return {};
    return getLocalString("IDS_TXT_LEFT_OUT").arg(parts.join(QStringLiteral(", ")));
}

}
