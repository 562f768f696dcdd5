// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputContentRule.h"

#include "ProvenanceTags.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace StreamTable {

namespace {
// Turns ffprobe's JSON into a stream table and judges from two such tables whether an output holds
// a clip's conversion. proberArguments asks for exactly the fields that parse reads, and parse
// marks what is not told with -1 or 0, so that judge can skip a comparison it has no basis for.
// judge settles identity first, then salvage, then completeness, and compares lengths only when no
// stream is missing, because streams are paired by their place in the file.
double number(const QJsonObject &o, const char *key, double none)
{
    bool ok = false;
    const double v = o.value(QLatin1String(key)).toString().toDouble(&ok);
    return ok ? v : none;
}
// Like number, this reads counts that ffprobe writes as JSON strings; a missing field or a plain
// JSON number gives an empty string, fails to convert and yields -1.
qint64 count(const QJsonObject &o, const char *key)
{
    bool ok = false;
    const qint64 v = o.value(QLatin1String(key)).toString().toLongLong(&ok);
    return ok ? v : -1;
}
// Takes a fraction such as "30000/1001", about 29.97. "0/0", an empty string or a value without a
// slash gives 0, so the division never sees a zero denominator.
double rate(const QString &fraction)
{
    const double num = fraction.section(QLatin1Char('/'), 0, 0).toDouble();
    const double den = fraction.section(QLatin1Char('/'), 1, 1).toDouble();
    return num > 0 && den > 0 ? num / den : 0;
}
}

// Matches codec names exactly; a subtitle stream with any other codec, such as a picture-based
// one, is not counted and so is not demanded of the output.
bool Stream::textTitles() const
{
    static const QStringList text = {QStringLiteral("mov_text"), QStringLiteral("subrip"), QStringLiteral("ass"),
                                     QStringLiteral("ssa"), QStringLiteral("webvtt"), QStringLiteral("text")};
    return type == QLatin1String("subtitle") && text.contains(codec);
}

// Keeps file order, which judge relies on to pair streams. Cover art also arrives with the type
// "video"; without the filter it would count as a movie stream and be held to H.264.
QVector<Stream> Table::of(const QString &type) const
{
    QVector<Stream> found;
    for (const Stream &s : streams)
        if (s.type == type && !s.coverArt)
            found.append(s);
    return found;
}

QVector<Stream> Table::keptVideo() const
{
    const QVector<Stream> all = of(QStringLiteral("video"));
    // Compares pixel areas: two 2880x2880 lenses (8294400 each) are both kept beside a 1280x720
    // proxy (921600). When no size is known every area is 0, equals largest, and all streams are
    // kept.
    qint64 largest = 0;
    for (const Stream &s : all)
        largest = std::max(largest, s.width * s.height);
    QVector<Stream> kept;
    for (const Stream &s : all)
        if (s.width * s.height == largest)
            kept.append(s);
    return kept;
}

QVector<Stream> Table::coverArt() const
{
    QVector<Stream> found;
    for (const Stream &s : streams)
        if (s.coverArt)
            found.append(s);
    return found;
}

Table parse(const QByteArray &json)
{
    Table t;
    // Unreadable JSON gives an empty object here, and the result is a table without streams or
    // tags and with length -1.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    t.tags = format.value(QStringLiteral("tags")).toObject();
    t.seconds = number(format, "duration", -1);
    t.timecode = t.tags.contains(QStringLiteral("timecode"));
    for (const QJsonValue &value : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject o = value.toObject();
        Stream s;
        s.type = o.value(QStringLiteral("codec_type")).toString();
        s.codec = o.value(QStringLiteral("codec_name")).toString();
        s.tag = o.value(QStringLiteral("codec_tag_string")).toString();
        s.channels = o.value(QStringLiteral("channels")).toInt();
        s.width = o.value(QStringLiteral("width")).toInt();
        s.height = o.value(QStringLiteral("height")).toInt();
        s.seconds = number(o, "duration", -1);
        s.packetsListed = count(o, "nb_frames");
        s.packetsRead = count(o, "nb_read_packets");
        s.coverArt = o.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() != 0;
        if (s.type == QLatin1String("video")) {
            // The average rate comes first, the r_frame_rate only when that is unusable. 25/1
            // gives a frame of 0.04 s; with neither, frameSeconds stays 0 and tolerance falls back
            // to its floor.
            double fps = rate(o.value(QStringLiteral("avg_frame_rate")).toString());
            if (fps <= 0)
                fps = rate(o.value(QStringLiteral("r_frame_rate")).toString());
            s.frameSeconds = fps > 0 ? 1.0 / fps : 0;
        }
        // A timecode can sit in the file's tags, in a tmcd track or in a stream's tags; one find
        // is enough, and later streams never clear it.
        if (s.tag == QLatin1String("tmcd") || o.value(QStringLiteral("tags")).toObject().contains(QStringLiteral("timecode")))
            t.timecode = true;
        t.streams.append(s);
    }
    return t;
}

QStringList proberArguments(const QString &file, bool countPackets)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
                     QStringLiteral("-show_entries"),
                     QStringLiteral("format=duration:format_tags:stream=index,codec_type,codec_name,codec_tag_string,"
                                    "channels,width,height,duration,nb_frames,nb_read_packets,avg_frame_rate,r_frame_rate:"
                                    "stream_disposition=attached_pic:stream_tags=timecode")};
    // Without this option ffprobe reports no nb_read_packets, packetsRead stays -1 and judge
    // passes over its packet comparison.
    if (countPackets)
        args << QStringLiteral("-count_packets");
    // "file:" so that a name is never read as a protocol.
    args << QStringLiteral("file:") + file;
    return args;
}

}

namespace OutputContentRule {

using StreamTable::Stream;
using StreamTable::Table;

// At 25 fps a frame is 0.04 s, so 0.05 s applies; at 10 fps the frame's 0.1 s does. Audio has
// frameSeconds 0 and gets 0.05 s. The added microsecond keeps a difference of exactly the limit
// from failing through rounding.
double tolerance(const Stream &source)
{
    return std::max(0.05, source.frameSeconds) + 1e-6;
}

namespace {
QString kindName(const QString &type)
{
    return type == QLatin1String("video") ? QStringLiteral("video") : QStringLiteral("audio");
}

// Each kept stream against its clip's stream of the same kind and place.
QString lengthProblem(const QVector<Stream> &clip, const QVector<Stream> &output, const QString &type, double clipSeconds)
{
    for (int i = 0; i < clip.size() && i < output.size(); ++i) {
        // The clip may fall back on its file's length, but the output may not: a kept stream
        // without its own length is reported as a problem.
        const double want = clip.at(i).seconds >= 0 ? clip.at(i).seconds : clipSeconds;
        if (want < 0)
            continue; // the clip does not tell its length: nothing to compare with
        const double got = output.at(i).seconds;
        if (got < 0)
            return QStringLiteral("%1 stream %2 has no length").arg(kindName(type)).arg(i + 1);
        if (std::fabs(got - want) > tolerance(clip.at(i)))
            return QStringLiteral("%1 stream %2 lasts %3 s, the clip's %4 s")
                .arg(kindName(type)).arg(i + 1).arg(got, 0, 'f', 3).arg(want, 0, 'f', 3);
    }
    return {};
}
}

Verdict judge(const Table &clip, const Table &output, const QString &fingerprint)
{
    Verdict v;
    // A missing tag reads as an empty string, so an empty fingerprint would match any untagged
    // file if it were not refused first.
    if (fingerprint.isEmpty() || output.tags.value(ProvenanceTags::KEY_FINGERPRINT).toString() != fingerprint) {
        v.state = State::OtherClip;
        v.detail = QStringLiteral("the file does not name this clip");
        return v;
    }
    const QString content = output.tags.value(KEY_CONTENT).toString();
    // Returns before contentHash is set, so a salvaged verdict carries no hash.
    if (content.startsWith(SALVAGED_PREFIX)) {
        v.state = State::Salvaged;
        v.detail = QStringLiteral("converted as far as a damaged clip decoded");
        return v;
    }
    // Only recorded, not compared; it is filled in even when the verdict ends as Incomplete, the
    // state v starts with.
    v.contentHash = content;
    QStringList missing;
    const QVector<Stream> clipVideo = clip.keptVideo(), outVideo = output.of(QStringLiteral("video"));
    const QVector<Stream> clipAudio = clip.of(QStringLiteral("audio")), outAudio = output.of(QStringLiteral("audio"));
    if (outVideo.size() < clipVideo.size())
        missing << QStringLiteral("only %1 of the clip's %2 video streams").arg(outVideo.size()).arg(clipVideo.size());
    // Checks every movie stream of the output, also those beyond the number the clip requires.
    for (int i = 0; i < outVideo.size(); ++i)
        if (outVideo.at(i).codec != QLatin1String("h264"))
            missing << QStringLiteral("video stream %1 is %2, not H.264").arg(i + 1).arg(outVideo.at(i).codec);
    if (outAudio.size() < clipAudio.size())
        missing << QStringLiteral("only %1 of the clip's %2 audio tracks").arg(outAudio.size()).arg(clipAudio.size());
    // A clip channel count of 0 means unknown and is not compared.
    for (int i = 0; i < clipAudio.size() && i < outAudio.size(); ++i)
        if (clipAudio.at(i).channels > 0 && outAudio.at(i).channels != clipAudio.at(i).channels)
            missing << QStringLiteral("audio track %1 has %2 channels, the clip's %3")
                           .arg(i + 1).arg(outAudio.at(i).channels).arg(clipAudio.at(i).channels);
    // Titles are compared by number alone, so subrip in the clip may become mov_text in the
    // output.
    const auto titles = [](const Table &t) {
        return std::count_if(t.streams.cbegin(), t.streams.cend(), [](const Stream &s) { return s.textTitles(); });
    };
    if (titles(output) < titles(clip))
        missing << QStringLiteral("only %1 of the clip's %2 titles tracks").arg(titles(output)).arg(titles(clip));
    if (clip.timecode && !output.timecode)
        missing << QStringLiteral("the clip's timecode is not kept");
    // Needs both counts; 1200 listed and 1100 read is a cut-off file. The first short stream is
    // enough for the detail.
    for (const Stream &s : output.streams)
        if (s.packetsListed >= 0 && s.packetsRead >= 0 && s.packetsRead < s.packetsListed) {
            missing << QStringLiteral("only %1 of the %2 packets of a %3 stream are in the file")
                           .arg(s.packetsRead).arg(s.packetsListed).arg(s.type);
            break;
        }
    if (!missing.isEmpty()) {
        v.detail = missing.join(QStringLiteral("; "));
        return v;
    }
    for (const QString &type : {QStringLiteral("video"), QStringLiteral("audio")}) {
        // The clip side uses keptVideo, so that a passed-over proxy does not shift the pairing by
        // place.
        const QString problem = lengthProblem(type == QLatin1String("video") ? clip.keptVideo() : clip.of(type),
                                              output.of(type), type, clip.seconds);
        if (!problem.isEmpty()) {
            v.detail = problem;
            return v;
        }
    }
    v.state = State::Converted;
    return v;
}

}
