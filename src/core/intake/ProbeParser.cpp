// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProbeParser.h"

#include "JobRecord.h"
#include "RunState.h"
#include "intake/StreamInventory.h"
#include "intake/TrackWording.h"

#include <QRegularExpression>

#include <cmath>

namespace ProbeParser {

namespace {

// The first line that matches, and the tag's position within the whole text.
qsizetype tagOnLine(const QString &text, const QRegularExpression &line, const QString &tag)
{
    const QRegularExpressionMatch m = line.match(text);
    if (!m.hasMatch())
        return -1;
    // The search starts at the captured tag, not at the start of the text, so the same word in an
    // echoed path further up is never the position returned.
    return text.indexOf(tag, m.capturedStart(1));
}

const QRegularExpression &durationLine()
{
    // The tag must open its line, after nothing but spaces or tabs: a path or metadata value with
    // "Duration: " further along its line does not match.
    static const QRegularExpression re(QStringLiteral("(?:^|\\n)[ \\t]*(Duration): "));
    return re;
}

QRegularExpression streamLine(const char *kind)
{
    // "  Stream #0:0[0x1](und): Video: hevc ..." (the id and language parts vary).
    return QRegularExpression(QStringLiteral("(?:^|\\n)[ \\t]*Stream #\\d+:\\d+[^\\n:]*(?:\\([^)\\n]*\\))?[^\\n:]*: (%1): ")
                                  .arg(QLatin1String(kind)));
}

}

qsizetype durationTag(const QString &text)
{
    return tagOnLine(text, durationLine(), QStringLiteral("Duration"));
}

qsizetype audioTag(const QString &text)
{
    // Held in a static so that the expression is built once and not on every call; videoTag() does
    // the same.
    static const QRegularExpression re = streamLine("Audio");
    return tagOnLine(text, re, QStringLiteral("Audio"));
}

qsizetype videoTag(const QString &text)
{
    static const QRegularExpression re = streamLine("Video");
    return tagOnLine(text, re, QStringLiteral("Video"));
}

qint64 integerValue(QStringView text)
{
    // Reading stops at the first character that is no digit, and a text without leading digits
    // gives 0: " 2160 [SAR 1:1" gives 2160, ": hevc" gives 0. frameSize() relies on that 0 to pass
    // over parts that only happen to hold an "x".
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // isDigit() also accepts digits of other scripts, for which the subtraction of '0' below would
    // give nonsense; the second test limits it to ASCII.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        value = value * 10 + (text[i].unicode() - '0');
        // The value was at most 2^40 before this digit, so ten times that and 9 more still fits in
        // 64 bits. The number reached is returned as it is, not cut down to the limit.
        if (value > (qint64(1) << 40))
            break; // no frame is that large; stop before overflow
        ++i;
    }
    return negative ? -value : value;
}

bool takeDuration(const QString &text, FileInfo &record)
{
    const qsizetype d = durationTag(text);
    // No tag counts as success, with the record left as it was; false is kept for a text that
    // breaks off inside the value.
    if (d < 0)
        return true;
    // "Duration: " takes 10 characters and a value such as "00:01:23.45" takes 11, so the text
    // must reach 21 characters past the tag.
    if (text.size() < d + 21)
        return false;
    record.duration = text.mid(d + 10, 11);
    return true;
}

void takeAudio(const QString &text, FileInfo &record, RunState &state)
{
    const qsizetype a = audioTag(text);
    if (a < 0)
        return;
    // "Audio: " is 7 characters long, so the codec text runs from there to the comma: "aac (LC)
    // (mp4a / 0x6134706D)" is upper-cased, found to contain AAC and shortened to that. Another
    // codec keeps its long text in the state and leaves the record alone.
    const qsizetype comma = text.indexOf(QLatin1Char(','), a + 7);
    if (comma < 0)
        return;
    state.audioCodec = text.mid(a + 7, comma - (a + 7)).toUpper();
    if (state.audioCodec.contains(QLatin1String("AAC"))) {
        state.audioCodec = QStringLiteral("AAC");
        record.audio = QStringLiteral("AAC");
    }
}

bool takeVideoCodec(const QString &text, FileInfo &record, RunState &state)
{
    const qsizetype v = videoTag(text);
    if (v < 0)
        return false;
    const qsizetype comma = text.indexOf(QLatin1Char(','), v + 5);
    if (comma < 0)
        return false;
    state.videoCodec = text.mid(v + 5, comma - (v + 5)).toUpper();
    // The codec is searched for, not compared, because the text still holds the colon after the
    // tag and the profile and tag in parentheses. For another codec that whole text stays in the
    // state and the record is not touched.
    if (!state.videoCodec.contains(QLatin1String("HEVC")))
        return false;
    state.videoCodec = QStringLiteral("HEVC");
    record.video = QStringLiteral("HEVC");
    return true;
}

FrameSize frameSize(const QString &text)
{
    const qsizetype v = videoTag(text);
    if (v < 0)
        return {};
    const QStringView rest = QStringView(text).mid(v + 5);
    qsizetype start = 0;
    // Each part between commas is tried in turn. In "Video: hevc (Main) (hvc1 / 0x31637668),
    // yuv420p(tv), 3840x2160 [SAR 1:1 DAR 16:9]" the first part has an "x", but the text before it
    // starts with a colon and reads as 0, so it is passed over; the third gives 3840 and 2160.
    // After the last part, start is one past the end and the loop stops.
    while (start <= rest.size()) {
        qsizetype end = rest.indexOf(QLatin1Char(','), start);
        if (end < 0)
            end = rest.size();
        const QStringView part = rest.mid(start, end - start);
        const qsizetype x = part.indexOf(QLatin1Char('x'));
        if (x >= 0) {
            const qint64 w = integerValue(part.left(x));
            const QStringView after = part.mid(x + 1);
            const qsizetype nextX = after.indexOf(QLatin1Char('x'));
            const qint64 h = integerValue(nextX < 0 ? after : after.left(nextX));
            if (w > 0)
                return {w, h};
        }
        start = end + 1;
    }
    return {};
}

namespace {
// The video stream line itself, from the tag to its end.
QStringView videoStreamLine(const QString &text, qsizetype tag)
{
    qsizetype end = text.indexOf(QLatin1Char('\n'), tag);
    if (end < 0)
        end = text.size();
    return QStringView(text).mid(tag, end - tag);
}
}

void takeSampleAspect(const QString &text, VideoGeometry &geometry)
{
    // Set before anything is looked for, so that each early return leaves square pixels and not
    // what the caller had there.
    geometry.sarNum = geometry.sarDen = 1;
    const qsizetype v = videoTag(text);
    if (v < 0)
        return;
    static const QRegularExpression sar(QStringLiteral("\\[SAR (\\d{1,6}):(\\d{1,6}) DAR "));
    const QRegularExpressionMatch m = sar.match(videoStreamLine(text, v));
    if (!m.hasMatch())
        return;
    const qint64 num = m.captured(1).toLongLong();
    const qint64 den = m.captured(2).toLongLong();
    if (num > 0 && den > 0) {
        geometry.sarNum = num;
        geometry.sarDen = den;
    }
}

int rotation(const QString &text)
{
    const qsizetype v = videoTag(text);
    if (v < 0)
        return 0;
    // The stream's own block: the lines under its stream line that are
    // indented deeper than it ("    Side data:", "      displaymatrix: ...").
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), v) + 1;
    // The depth of the stream line is the measure for the lines below it: what is indented deeper
    // belongs to this stream.
    qsizetype indent = 0;
    while (lineStart + indent < text.size() && text[lineStart + indent] == QLatin1Char(' '))
        ++indent;
    static const QRegularExpression matrix(
        QStringLiteral("^\\s*displaymatrix: rotation of (-?\\d{1,6}(?:\\.\\d*)?) degrees"));
    qsizetype at = text.indexOf(QLatin1Char('\n'), v);
    while (at >= 0) {
        const qsizetype start = at + 1;
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(start, end - start);
        qsizetype lineIndent = 0;
        while (lineIndent < line.size() && line[lineIndent] == QLatin1Char(' '))
            ++lineIndent;
        // The next stream's line, or an empty line, is not deeper and ends the block, so a matrix
        // of another stream is never taken for this one's.
        if (lineIndent <= indent)
            break;
        const QRegularExpressionMatch m = matrix.match(line);
        if (m.hasMatch()) {
            const double degrees = m.captured(1).toDouble();
            // The nearest quarter turn, with one degree of tolerance: 89.5 counts as 90, while 45
            // is refused.
            const double quarter = std::round(degrees / 90.0);
            if (std::abs(degrees - quarter * 90.0) > 1.0)
                return 0; // the decoder leaves other angles in the frame's own size
            // The remainder of a negative number is negative in C++, hence the added 4: -90 is
            // quarter -1, which becomes 3 and so 270; -180 becomes 2 and so 180; 360 becomes 0.
            return int(((qint64(quarter) % 4) + 4) % 4) * 90;
        }
        at = end < text.size() ? end : -1;
    }
    return 0;
}

double frameRate(const QString &text)
{
    const qsizetype v = videoTag(text);
    if (v < 0)
        return 0.0;
    qsizetype end = text.indexOf(QLatin1Char('\n'), v);
    if (end < 0)
        end = text.size();
    const QList<QStringView> parts = QStringView(text).mid(v, end - v).split(QLatin1Char(','));
    // The unit is the outer loop, so an fps part wins wherever it stands in the line, and tbr is
    // looked at only when no fps part gave a number above zero.
    for (const QLatin1String unit : {QLatin1String(" fps"), QLatin1String(" tbr")}) {
        for (QStringView part : parts) {
            part = part.trimmed();
            // The length test makes sure something is left once the unit and its space are cut
            // off: "29.97 fps" leaves "29.97", a bare "fps" is passed over.
            if (!part.endsWith(unit.mid(1)) || part.size() <= unit.size())
                continue;
            QStringView number = part.chopped(unit.size()).trimmed();
            double scale = 1.0;
            if (number.endsWith(QLatin1Char('k'))) { // ffmpeg writes 1000 fps as "1k"
                scale = 1000.0;
                number.chop(1);
            }
            bool ok = false;
            const double value = number.toDouble(&ok);
            if (ok && value > 0)
                return value * scale;
        }
    }
    return 0.0;
}

VideoGeometry geometry(const QString &text)
{
    VideoGeometry g;
    const FrameSize size = frameSize(text);
    // Width and height stay as printed; a turn of 90 or 270 is recorded beside them and does not
    // swap them.
    g.frameWidth = size.width;
    g.frameHeight = size.height;
    takeSampleAspect(text, g);
    g.rotation = rotation(text);
    return g;
}

ColourTags colourTags(const QString &text)
{
    ColourTags tags;
    const qsizetype v = videoTag(text);
    if (v < 0)
        return tags;
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), v);
    if (lineEnd < 0)
        lineEnd = text.size();
    // The codec part may hold parentheses of its own ("(hvc1 / 0x31637668)"):
    // the pixel format is the part after the first comma.
    const qsizetype comma = text.indexOf(QLatin1Char(','), v + 5);
    // A comma found only on a later line means that this line has no pixel format part, and the
    // tags stay empty.
    if (comma < 0 || comma > lineEnd)
        return tags;
    static const QRegularExpression pixelFormat(QStringLiteral("^\\s*[A-Za-z0-9_]+\\(([^()\\n]*)\\)"));
    const QRegularExpressionMatch m = pixelFormat.match(QStringView(text).mid(comma + 1, lineEnd - comma - 1));
    if (!m.hasMatch())
        return tags;
    static const QRegularExpression triple(QStringLiteral("^([a-z0-9-]+)/([a-z0-9-]+)/([a-z0-9-]+)$"));
    // The names ffmpeg prints once when matrix, primaries and transfer agree.
    static const QStringList sameForAll{QStringLiteral("bt709"), QStringLiteral("smpte170m"), QStringLiteral("smpte240m")};
    // From "yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67)" come range tv, matrix bt2020nc,
    // primaries bt2020 and transfer arib-std-b67. Parts that fit no form, such as "progressive",
    // are passed over.
    const QStringList parts = m.captured(1).split(QLatin1Char(','));
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part == QLatin1String("tv") || part == QLatin1String("pc")) {
            tags.range = part;
        } else if (const QRegularExpressionMatch t = triple.match(part); t.hasMatch()) {
            tags.matrix = t.captured(1);
            tags.primaries = t.captured(2);
            tags.transfer = t.captured(3);
        } else if (sameForAll.contains(part)) {
            tags.matrix = tags.primaries = tags.transfer = part;
        }
    }
    return tags;
}

QDateTime creationTime(const QString &text)
{
    const qsizetype firstStream = text.indexOf(QLatin1String("Stream #"));
    // Streams print a creation_time of their own, so the text is cut before the first of them and
    // only the file's can match.
    const QString head = firstStream >= 0 ? text.left(firstStream) : text;
    static const QRegularExpression line(QStringLiteral("^\\s+creation_time\\s*: (\\S+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(head);
    if (!m.hasMatch())
        return {};
    QDateTime t = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(m.captured(1), Qt::ISODate);
    return t;
}

Result parse(const QString &text, FileInfo &record, RunState &state)
{
    Result result;
    takeDuration(text, record);
    takeAudio(text, record, state);
    const StreamInventory tracks = StreamInventoryParser::parse(text);
    // The main video may come after a proxy: its codec, size and colour are
    // read from its own stream line on (the earlier lines left out).
    const VideoTrack *main = tracks.main();
    // The cut falls at the start of the main video's line, indentation included: videoTag() then
    // finds this line first, and rotation() can still measure its depth. With no main video, or
    // when it comes first, the whole text serves.
    const QString videoText = main && main->order > 0 ? text.mid(main->lineStart) : text;
    result.hevc = takeVideoCodec(videoText, record, state);
    // For any other codec the size stays 0 by 0, and the record's colour, rate, tracks and
    // creation time keep what they held.
    if (result.hevc) {
        result.size = frameSize(videoText);
        result.geometry = geometry(videoText);
        record.colour = colourTags(videoText);
        record.frameRate = frameRate(videoText);
        record.tracks = tracks;
        // Taken from the whole text: videoText may start at a stream line, with the file's own
        // metadata already cut away.
        record.created = creationTime(text);
        // The summary of all audio tracks replaces what takeAudio() wrote from the first one.
        if (!tracks.audio.isEmpty())
            record.audio = TrackWording::audioSummary(tracks);
    }
    return result;
}

}
