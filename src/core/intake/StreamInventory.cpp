// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamInventory.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

// Turns the stream lines the encoder prints about an input into lists of video, audio, title and
// data tracks, and answers from those lists which tracks count. parse() finds the stream lines,
// cuts each description at its outer commas and has the parts read according to the stream's kind.
// Tracks are appended in the order printed, and the indices handed out later refer to that order.
// The choice of the main video rests on mainVideo(), which main() and keptVideo() build on.
// Nothing is cached: each answer is worked out anew from the lists as they are.
bool VideoTrack::interlaced() const
{
    return fieldOrder == QLatin1String("tt") || fieldOrder == QLatin1String("bb") || fieldOrder == QLatin1String("tb")
        || fieldOrder == QLatin1String("bt");
}

bool VideoTrack::variableRate() const
{
    // The printed texts are compared, not their values: "29.97" fps with "59.94" tbr is variable.
    // When either is missing nothing can be told, and the rate counts as constant.
    return !fps.isEmpty() && !tbr.isEmpty() && fps != tbr;
}

namespace {
double rateValue(const QString &text)
{
    // ffmpeg writes 1000 and more as "1k".
    const bool kilo = text.endsWith(QLatin1Char('k'));
    // "1k" loses its last letter and becomes 1 times 1000; an empty text gives 0.
    return (kilo ? text.chopped(1) : text).toDouble() * (kilo ? 1000.0 : 1.0);
}
}

double VideoTrack::peakRate() const
{
    const double average = rateValue(fps);
    // An average of "24.5" with a tbr of "60" gives 60. A track that names only a tbr is not
    // variable and gives 0, its missing average.
    return variableRate() ? std::max(average, rateValue(tbr)) : average;
}

int StreamInventory::mainVideo() const
{
    int best = -1;
    for (int i = 0; i < video.size(); ++i) {
        const VideoTrack &v = video.at(i);
        // A cover picture can have more pixels than the film, so it never competes.
        if (v.attachedPicture)
            continue;
        // Strictly greater, so of several tracks of equal area the first stays chosen. A 3840x2160
        // track (8294400 pixels) wins over a 1280x720 proxy (921600) wherever it stands.
        if (best < 0 || v.width * v.height > video.at(best).width * video.at(best).height)
            best = i;
    }
    return best;
}

QVector<int> StreamInventory::keptVideo() const
{
    QVector<int> kept;
    const VideoTrack *largest = main();
    if (!largest)
        return kept;
    for (int i = 0; i < video.size(); ++i) {
        const VideoTrack &v = video.at(i);
        // Both sides must match, not just the area: 1080x1920 is not kept beside a main video of
        // 1920x1080. The main video itself is always among those kept.
        if (!v.attachedPicture && v.width == largest->width && v.height == largest->height)
            kept << i;
    }
    return kept;
}

int StreamInventory::coverArt() const
{
    return int(std::count_if(video.cbegin(), video.cend(), [](const VideoTrack &v) { return v.attachedPicture; }));
}

const VideoTrack *StreamInventory::main() const
{
    const int i = mainVideo();
    // The pointer leads into the video list: it is valid only while the inventory lives and that
    // list is not changed.
    return i < 0 ? nullptr : &video.at(i);
}

bool OtherTrack::isTextTitles() const
{
    static const QStringList text{QStringLiteral("mov_text"), QStringLiteral("subrip"), QStringLiteral("srt"),
                                  QStringLiteral("ass"), QStringLiteral("ssa"), QStringLiteral("webvtt"),
                                  QStringLiteral("text")};
    // Whole names are compared, so a picture-based codec such as "dvd_subtitle" is not text.
    // keptTitles() and leftOutTitles() share this test, which puts each title in exactly one of
    // the two.
    return text.contains(codec);
}

QVector<OtherTrack> StreamInventory::keptTitles() const
{
    QVector<OtherTrack> kept;
    for (const OtherTrack &t : titles)
        if (t.isTextTitles())
            kept << t;
    return kept;
}

QStringList StreamInventory::leftOutTitles() const
{
    QStringList out;
    for (const OtherTrack &t : titles)
        if (!t.isTextTitles())
            out << t.codec;
    return out;
}

QStringList StreamInventory::leftOutData() const
{
    QStringList out;
    for (const OtherTrack &t : data)
        if (!t.isTimecode())
            out << (t.tag.isEmpty() ? t.codec : t.tag);
    return out;
}

bool StreamInventory::plainStreams() const
{
    // The count is tested first because first() must not be called on an empty list. A file
    // without sound still counts as plain.
    return video.size() == 1 && !video.first().attachedPicture && audio.size() <= 1 && titles.isEmpty()
        && data.isEmpty();
}

namespace StreamInventoryParser {

namespace {

// The comma-separated parts of a stream description; commas inside
// parentheses ("yuv420p(tv, bt709, top first)") belong to their part.
QStringList topLevelParts(QStringView text)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && depth > 0)
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << text.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
    }
    // The rest after the last comma is added even when empty, so the list has at least one part.
    parts << text.mid(start).trimmed().toString();
    return parts;
}

// "hevc (Main) (hvc1 / 0x31637668)": the codec's name, and the tag when one is printed.
void codecAndTag(const QString &part, QString &codec, QString &tag)
{
    codec = part.section(QLatin1Char(' '), 0, 0).trimmed();
    // Only parentheses with a slash and a hex number hold a tag, so "(Main)" is passed over. With
    // no match, tag keeps what the caller passed in.
    static const QRegularExpression tagRe(QStringLiteral("\\(([A-Za-z0-9 ._-]{1,4}) / 0x[0-9A-Fa-f]+\\)"));
    const QRegularExpressionMatch m = tagRe.match(part);
    if (m.hasMatch())
        tag = m.captured(1).trimmed();
}

QString fieldOrderOf(const QString &pixelFormatPart)
{
    // In the two-letter codes the first letter is the field coded first, the second the one shown
    // first. No wording here contains another, so the order of the tests is free.
    if (pixelFormatPart.contains(QLatin1String("top coded first")))
        return QStringLiteral("tb");
    if (pixelFormatPart.contains(QLatin1String("bottom coded first")))
        return QStringLiteral("bt");
    if (pixelFormatPart.contains(QLatin1String("top first")))
        return QStringLiteral("tt");
    if (pixelFormatPart.contains(QLatin1String("bottom first")))
        return QStringLiteral("bb");
    if (pixelFormatPart.contains(QLatin1String("progressive")))
        return QStringLiteral("progressive");
    return {};
}

VideoTrack videoTrack(const QStringList &parts, const QString &line)
{
    VideoTrack v;
    QString tag;
    codecAndTag(parts.value(0), v.codec, tag);
    static const QRegularExpression size(QStringLiteral("^(\\d{1,6})x(\\d{1,6})\\b"));
    static const QRegularExpression rate(QStringLiteral("^(\\d{1,6}(?:\\.\\d{1,6})?)(k?) (fps|tbr)$"));
    for (int i = 1; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        // The field order is printed inside the parentheses of the pixel format, the part right
        // after the codec.
        if (i == 1 && v.fieldOrder.isEmpty())
            v.fieldOrder = fieldOrderOf(p);
        // Width 0 means that no size was found yet; the first match is kept.
        if (v.width == 0) {
            if (const QRegularExpressionMatch m = size.match(p); m.hasMatch()) {
                v.width = m.captured(1).toLongLong();
                v.height = m.captured(2).toLongLong();
                continue;
            }
        }
        // Flags such as " (default)" may follow the last part and are cut off first, since the
        // expression must match to the end. The "k" stays in the stored text for rateValue().
        if (const QRegularExpressionMatch m = rate.match(p.section(QLatin1String(" ("), 0, 0)); m.hasMatch()) {
            const QString value = m.captured(1) + m.captured(2);
            (m.captured(3) == QLatin1String("fps") ? v.fps : v.tbr) = value;
        }
    }
    // Looked for in the whole description, as this mark follows the last part.
    v.attachedPicture = line.contains(QLatin1String("(attached pic)"));
    return v;
}

AudioTrack audioTrack(const QStringList &parts)
{
    AudioTrack a;
    QString tag;
    codecAndTag(parts.value(0), a.codec, tag);
    // "48000 Hz" comes first; the layout (or "N channels") right after it.
    for (int i = 1; i + 1 < parts.size(); ++i) {
        if (!parts.at(i).endsWith(QLatin1String(" Hz")))
            continue;
        // The loop stops one part early, so a part after the rate exists. "48000 Hz, 5.1(side),
        // fltp" gives 6 channels and the layout "5.1(side)"; "16 channels" gives the number and no
        // layout name.
        const QString layout = parts.at(i + 1);
        a.channels = channelsOfLayout(layout);
        if (a.channels > 0 && !layout.contains(QLatin1String("channels")))
            a.layout = layout;
        break;
    }
    return a;
}

}

int channelsOfLayout(const QString &layout)
{
    static const QHash<QString, int> names{
        {QStringLiteral("mono"), 1},        {QStringLiteral("stereo"), 2},      {QStringLiteral("downmix"), 2},
        {QStringLiteral("2.1"), 3},         {QStringLiteral("3.0"), 3},         {QStringLiteral("3.0(back)"), 3},
        {QStringLiteral("4.0"), 4},         {QStringLiteral("quad"), 4},        {QStringLiteral("quad(side)"), 4},
        {QStringLiteral("3.1"), 4},         {QStringLiteral("5.0"), 5},         {QStringLiteral("5.0(side)"), 5},
        {QStringLiteral("4.1"), 5},         {QStringLiteral("5.1"), 6},         {QStringLiteral("5.1(side)"), 6},
        {QStringLiteral("6.0"), 6},         {QStringLiteral("6.0(front)"), 6},  {QStringLiteral("hexagonal"), 6},
        {QStringLiteral("6.1"), 7},         {QStringLiteral("6.1(back)"), 7},   {QStringLiteral("6.1(front)"), 7},
        {QStringLiteral("7.0"), 7},         {QStringLiteral("7.0(front)"), 7},  {QStringLiteral("7.1"), 8},
        {QStringLiteral("7.1(wide)"), 8},   {QStringLiteral("7.1(wide-side)"), 8}, {QStringLiteral("octagonal"), 8},
    };
    // Known names come first; only then is a plain count such as "16 channels" tried. 0 means the
    // layout is unknown.
    if (const auto it = names.constFind(layout.trimmed()); it != names.constEnd())
        return *it;
    static const QRegularExpression count(QStringLiteral("^(\\d{1,3}) channels\\b"));
    if (const QRegularExpressionMatch m = count.match(layout.trimmed()); m.hasMatch())
        return m.captured(1).toInt();
    return 0;
}

StreamInventory parse(const QString &text)
{
    StreamInventory inv;
    // "  Stream #0:1[0x2](eng): Audio: aac (LC) ...": id, optional [hex id], optional (language).
    static const QRegularExpression stream(
        QStringLiteral("(?:^|\\n)([ \\t]*)Stream #0:\\d+(?:\\[0x[0-9a-fA-F]+\\])?(?:\\(([A-Za-z]{1,8})\\))?"
                       "[^\\n:]*: (Video|Audio|Subtitle|Data): ([^\\n]*)"));
    static const QRegularExpression timecode(QStringLiteral("\\n[ \\t]+timecode[ \\t]*: (\\d{2}[:;.]\\d{2}[:;.]\\d{2}[:;.]\\d{1,3})"));
    // Only the first input counts (the output check's text has no second one,
    // but an "Output #0" block may follow a conversion's banner).
    qsizetype end = text.indexOf(QLatin1String("\nOutput #"));
    if (end < 0)
        end = text.size();
    // Cut only at the end, so positions in input are also positions in text; lineStart depends on
    // that.
    const QString input = text.left(end);
    // A match stops before its line break, which leaves it for the stream line that may follow
    // directly.
    QRegularExpressionMatchIterator it = stream.globalMatch(input);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(3);
        const QString description = m.captured(4);
        const QStringList parts = topLevelParts(description);
        if (kind == QLatin1String("Video")) {
            VideoTrack v = videoTrack(parts, description);
            // Taken before the track is appended, so it equals the track's index in the list.
            v.order = inv.video.size();
            // Group 1 is the indentation, so this is the line's first character even when that is
            // a space. ProbeParser::parse() cuts its text here.
            v.lineStart = m.capturedStart(1);
            inv.video << v;
        } else if (kind == QLatin1String("Audio")) {
            AudioTrack a = audioTrack(parts);
            a.language = m.captured(2);
            inv.audio << a;
        } else {
            OtherTrack t;
            codecAndTag(parts.value(0), t.codec, t.tag);
            (kind == QLatin1String("Subtitle") ? inv.titles : inv.data) << t;
        }
    }
    // The first timecode printed for the input is used, whether it stands in the file's metadata
    // or in a stream's.
    if (const QRegularExpressionMatch m = timecode.match(input); m.hasMatch())
        inv.timecode = m.captured(1);
    return inv;
}

}
