// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeFinder.h"

#include "JobRecord.h"
#include "LocalizedStrings.h"
#include "engine/SecondsRule.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

// Groups probed clips into takes by comparing neighbours. find() splits the clips into named
// chapters and other files, sorts each group and gives a clip at most one predecessor, which it
// must earn through mismatch(), timecodeContinues() or createdContinues(). The accepted links are
// then turned round and walked into takes; a refused one may leave a TakeBreak, which breakText()
// puts into words. TakeClip::of() fills a clip from a job record, and positions in the input list
// tie the results to the clips.
TakeClip TakeClip::of(const FileInfo &record)
{
    TakeClip c;
    c.path = record.srcpath;
    // An unknown length becomes 0, which keeps both continuity checks from finding that another
    // clip follows this one.
    c.seconds = record.duration == NONE_TEXT ? 0.0 : SecondsRule::secondsOf(record.duration);
    c.timecode = record.tracks.timecode;
    c.created = record.created;
    c.width = record.geometry.frameWidth;
    c.height = record.geometry.frameHeight;
    c.frameRate = record.frameRate;
    if (const VideoTrack *main = record.tracks.main())
        c.videoCodec = main->codec;
    // Track order counts, since mismatch() compares the lists entry by entry; layout and language
    // are not part of the comparison.
    for (const AudioTrack &a : record.tracks.audio)
        c.audio << QStringLiteral("%1/%2").arg(a.codec).arg(a.channels);
    return c;
}

namespace TakeFinder {

ChapterName chapterName(const QString &fileName)
{
    // GX010042.MP4: family, chapter, take; GOPR0042.MP4: the first chapter of family GP.
    static const QRegularExpression chaptered(QStringLiteral("^(G[XHP])(\\d\\d)(\\d{4})\\.mp4$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression first(QStringLiteral("^GOPR(\\d{4})\\.mp4$"), QRegularExpression::CaseInsensitiveOption);
    // The captures come in file name order (family, chapter, take), not in the order of
    // ChapterName's fields. Upper case puts gx010042.mp4 and GX020042.MP4 in one group in find().
    if (const QRegularExpressionMatch m = chaptered.match(fileName); m.hasMatch())
        return {m.captured(1).toUpper(), m.captured(3).toInt(), m.captured(2).toInt()};
    // Chapter 0 sorts GOPR0042 before GP010042 and lets the same "one higher" test link the two.
    if (const QRegularExpressionMatch m = first.match(fileName); m.hasMatch())
        return {QStringLiteral("GP"), m.captured(1).toInt(), 0};
    return {};
}

// The reverse of chapterName(), used to name a chapter that may not exist; only family and take
// are read from name.
QString chapterFileName(const ChapterName &name, int chapter)
{
    if (name.family == QLatin1String("GP") && chapter == 0)
        return QStringLiteral("GOPR%1").arg(name.take, 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1%2%3").arg(name.family).arg(chapter, 2, 10, QLatin1Char('0')).arg(name.take, 4, 10, QLatin1Char('0'));
}

// Counts frames from midnight. "00:10:00;00" at 29.97 gives 600 * 30 = 18000 frame numbers, less 2
// for each of the 9 minutes that are no tenth: 17982.
qint64 timecodeFrames(const QString &timecode, double frameRate)
{
    static const QRegularExpression form(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)([:;.,])(\\d\\d)$"));
    const QRegularExpressionMatch m = form.match(timecode.trimmed());
    // Timecode numbers whole frames, so 29.97 counts as 30; an unknown rate of 0 ends in -1 below.
    const qint64 nominal = qRound64(frameRate);
    if (!m.hasMatch() || nominal <= 0)
        return -1;
    const qint64 h = m.captured(1).toLongLong(), min = m.captured(2).toLongLong(), s = m.captured(3).toLongLong();
    const qint64 f = m.captured(5).toLongLong();
    qint64 frames = ((h * 60 + min) * 60 + s) * nominal + f;
    // Drop-frame: frame numbers 0 and 1 (0 to 3 at 60) are left out at the
    // start of each minute that is no tenth.
    if (m.captured(4) == QLatin1String(";") || m.captured(4) == QLatin1String(",")) {
        // 30 / 15 gives 2 and 60 / 15 gives 4.
        const qint64 dropped = nominal / 15;
        const qint64 minutes = h * 60 + min;
        frames -= dropped * (minutes - minutes / 10);
    }
    return frames;
}

QString breakText(const TakeBreak &b)
{
    const char *key = nullptr;
    // A kind added to the enum needs a case here, or key stays null for the lookup below.
    switch (b.kind) {
    case TakeBreak::Kind::None: return {};
    case TakeBreak::Kind::MissingChapter: key = "IDS_TXT_TAKE_MISSING"; break;
    case TakeBreak::Kind::NotFirst: key = "IDS_TXT_TAKE_NOT_FIRST"; break;
    case TakeBreak::Kind::OtherSize: key = "IDS_TXT_TAKE_OTHER_SIZE"; break;
    case TakeBreak::Kind::OtherRate: key = "IDS_TXT_TAKE_OTHER_RATE"; break;
    case TakeBreak::Kind::OtherCodecs: key = "IDS_TXT_TAKE_OTHER_CODECS"; break;
    case TakeBreak::Kind::TimecodeGap: key = "IDS_TXT_TAKE_TIMECODE_GAP"; break;
    }
    // The inner text takes the chapter's name, and the outer sentence takes that finished reason.
    return getLocalString("IDS_TXT_TAKE_NOT_JOINED").arg(getLocalString(key).arg(b.other));
}

namespace {

QString baseName(const TakeClip &c) { return QFileInfo(c.path).completeBaseName(); }

double frameSeconds(const TakeClip &c) { return c.frameRate > 0 ? 1.0 / c.frameRate : 0.0; }

// What keeps two clips from being one stream: None when they match.
TakeBreak::Kind mismatch(const TakeClip &a, const TakeClip &b)
{
    // Two unknown sizes are equal but prove nothing, hence the test for a width of 0; the rate
    // below is treated the same way.
    if (a.width != b.width || a.height != b.height || a.width <= 0)
        return TakeBreak::Kind::OtherSize;
    // The tolerance absorbs rounding in printed rates yet still tells 29.97 from 30.
    if (a.frameRate <= 0 || std::abs(a.frameRate - b.frameRate) > 0.005)
        return TakeBreak::Kind::OtherRate;
    if (a.videoCodec != b.videoCodec || a.audio != b.audio)
        return TakeBreak::Kind::OtherCodecs;
    return TakeBreak::Kind::None;
}

// Whether b's timecode is where a's ends, within one frame; empty when either has none.
std::optional<bool> timecodeContinues(const TakeClip &a, const TakeClip &b)
{
    const qint64 start = timecodeFrames(a.timecode, a.frameRate);
    const qint64 next = timecodeFrames(b.timecode, b.frameRate);
    // No answer is different from false: find() lets a named chapter pass without one and tries
    // the creation times for other files.
    if (start < 0 || next < 0 || a.seconds <= 0)
        return std::nullopt;
    const qint64 day = 24 * 3600 * qRound64(a.frameRate);
    // At 25 fps a 60 s clip from 10:00:04:00 starts at frame 900100 and should be followed by
    // 901600, which is 10:01:04:00; off is then 0.
    qint64 off = (next - start - qRound64(a.seconds * a.frameRate)) % day;
    // The remainder keeps its sign, so a small gap across midnight can look like almost a day. One
    // frame late may come out as 1 - day; folding it into half a day either way makes it 1 again.
    if (off > day / 2)
        off -= day;
    else if (off < -day / 2)
        off += day;
    return std::abs(off) <= 1;
}

// The fallback for clips without usable timecodes; unlike timecodeContinues(), it answers false
// when it cannot tell.
bool createdContinues(const TakeClip &a, const TakeClip &b)
{
    if (!a.created.isValid() || !b.created.isValid() || a.seconds <= 0 || a.frameRate <= 0)
        return false;
    const double off = double(a.created.msecsTo(b.created)) / 1000.0 - a.seconds;
    // The tiny extra keeps a gap of exactly one frame from failing on floating-point rounding.
    return std::abs(off) <= frameSeconds(a) + 1e-6;
}

}

// Every clip gets an entry in takeOf and breaks, so callers can index both by input position; an
// empty input gives empty lists.
TakeFinding find(const QVector<TakeClip> &clips)
{
    const int n = clips.size();
    TakeFinding found;
    found.takeOf.fill(-1, n);
    found.breaks.resize(n);
    QVector<int> previous(n, -1); // the chapter each clip continues

    // Named chapters: one group per folder, family and take number.
    QHash<QString, QVector<int>> named;
    QHash<QString, QVector<int>> others; // by folder
    QVector<ChapterName> names(n);
    for (int i = 0; i < n; ++i) {
        const QFileInfo file(clips.at(i).path);
        names[i] = chapterName(file.fileName());
        if (names[i].family.isEmpty())
            others[file.absolutePath()] << i;
        else
            named[file.absolutePath() + QLatin1Char('\n') + names[i].family + QString::number(names[i].take)] << i;
    }
    // The hash's order is arbitrary but does not show: results are stored by clip index, and takes
    // are built in input order further down.
    for (QVector<int> &group : named) {
        std::sort(group.begin(), group.end(), [&](int a, int b) { return names[a].chapter < names[b].chapter; });
        // A chapter on its own gets no break, even when its number shows that it is not the first.
        if (group.size() < 2)
            continue;
        const ChapterName &head = names[group.first()];
        const int firstChapter = head.family == QLatin1String("GP") ? 0 : 1;
        // This only notes the gap at the front. GX020042 and GX030042 can still form a take, with
        // GX010042 named as absent.
        if (head.chapter != firstChapter)
            found.breaks[group.first()] = {TakeBreak::Kind::NotFirst, chapterFileName(head, firstChapter)};
        for (int k = 1; k < group.size(); ++k) {
            const int a = group.at(k - 1), b = group.at(k);
            // With chapters 1, 3 and 4, chapter 3 gets the break naming chapter 2, and 4 can still
            // join 3 in a take of their own.
            if (names[b].chapter != names[a].chapter + 1) {
                found.breaks[b] = {TakeBreak::Kind::MissingChapter, chapterFileName(names[b], names[a].chapter + 1)};
                continue;
            }
            // Checked before the timecode, so that frames are compared at matching rates.
            if (const TakeBreak::Kind kind = mismatch(clips.at(a), clips.at(b)); kind != TakeBreak::Kind::None) {
                found.breaks[b] = {kind, baseName(clips.at(a))};
                continue;
            }
            // Only a definite false breaks the chain; without timecodes the camera's naming is
            // evidence enough.
            if (timecodeContinues(clips.at(a), clips.at(b)) == std::optional<bool>(false)) {
                found.breaks[b] = {TakeBreak::Kind::TimecodeGap, baseName(clips.at(a))};
                continue;
            }
            previous[b] = a;
        }
    }
    // Other files: consecutive in name order, joined where the time runs on.
    for (QVector<int> &group : others) {
        // Names compare character by character, so "clip10" comes before "clip2" and numbers
        // without padding do not sort by value.
        std::sort(group.begin(), group.end(), [&](int a, int b) {
            return QFileInfo(clips.at(a).path).fileName() < QFileInfo(clips.at(b).path).fileName();
        });
        for (int k = 1; k < group.size(); ++k) {
            const int a = group.at(k - 1), b = group.at(k);
            const std::optional<bool> byTimecode = timecodeContinues(clips.at(a), clips.at(b));
            // A timecode answer is final, even a false one; creation times count only when there
            // is none.
            const bool continues = byTimecode ? *byTimecode : createdContinues(clips.at(a), clips.at(b));
            if (!continues)
                continue; // another recording
            // Tested after continuity, the other way round from named chapters, so unrelated
            // neighbours do not get a break for merely differing.
            if (const TakeBreak::Kind kind = mismatch(clips.at(a), clips.at(b)); kind != TakeBreak::Kind::None) {
                found.breaks[b] = {kind, baseName(clips.at(a))};
                continue;
            }
            previous[b] = a;
        }
    }
    // Chains of continuing chapters, each from its first, in input order of their first.
    QVector<int> nextOf(n, -1);
    // Links join only direct neighbours within one sorted group, so no two clips share a
    // predecessor and no chain can loop.
    for (int i = 0; i < n; ++i)
        if (previous[i] >= 0)
            nextOf[previous[i]] = i;
    for (int i = 0; i < n; ++i) {
        // Skips clips that are reached from an earlier chapter, and clips that nothing continues,
        // whose takeOf stays -1.
        if (previous[i] >= 0 || nextOf[i] < 0)
            continue;
        QVector<int> take;
        for (int c = i; c >= 0; c = nextOf[c]) {
            // The current size is the index this take will have, so the take must be appended only
            // after the walk. If clip 2 continues 1 and clip 0 continues 2, the take is 1, 2, 0.
            found.takeOf[c] = found.takes.size();
            take << c;
        }
        found.takes << take;
    }
    return found;
}

}
