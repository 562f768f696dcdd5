// SPDX-License-Identifier: GPL-3.0-or-later
// Which clips of a batch are one take: the camera's chapter names, continuing
// timecodes and creation times, and every reason two chapters stay apart.

#include "intake/TakeFinder.h"
#include "TestSupport.h"

#include <QTest>

// Feeds small made-up clip descriptions to TakeFinder and compares the takes and break reasons it
// returns, without reading any media file. The clip and with helpers build the input, while
// takesText and breaksText flatten a finding into short strings, so that a table row can state its
// whole expected result on one line. Separate tests cover the parts the grouping rests on:
// counting timecode frames, reading chapter names and wording the reasons.
Q_DECLARE_METATYPE(QVector<TakeClip>)

namespace {

// A 4-s 1080p25 HEVC clip with one stereo AAC track in /card/DCIM.
TakeClip clip(const QString &name, const QString &timecode = {}, const QString &created = {})
{
    TakeClip c;
    // A bare name lands in /card/DCIM/, while a name with a slash is kept as a full path. The rows
    // about other folders depend on this.
    c.path = name.contains(QLatin1Char('/')) ? name : QStringLiteral("/card/DCIM/") + name;
    // At 25 frames per second these 4 s are 100 frames, so a clip starting at 10:00:00:00 is
    // continued by one starting at 10:00:04:00.
    c.seconds = 4.0;
    c.timecode = timecode;
    // No creation time gives an invalid QDateTime. The format with milliseconds matters, as some
    // rows differ only by fractions of a second.
    c.created = created.isEmpty() ? QDateTime() : QDateTime::fromString(created, Qt::ISODateWithMs);
    c.width = 1920;
    c.height = 1080;
    c.frameRate = 25;
    c.videoCodec = QStringLiteral("hevc");
    // One entry per audio track, so adding an entry makes another track layout.
    c.audio = QStringList{QStringLiteral("aac/2")};
    return c;
}

// Takes the clip by value, changes that copy and returns it, so a variant can be written inside a
// row's list.
TakeClip with(TakeClip c, const std::function<void(TakeClip &)> &change)
{
    change(c);
    return c;
}

// "0 1 2 | 3 4": the takes, by input index.
QString takesText(const TakeFinding &f)
{
    // Takes and their members keep the order of the finding, so a wrong order fails as well as a
    // wrong grouping. No takes at all gives an empty string.
    QStringList takes;
    for (const QVector<int> &t : f.takes) {
        QStringList members;
        for (int i : t)
            members << QString::number(i);
        takes << members.join(QLatin1Char(' '));
    }
    return takes.join(QStringLiteral(" | "));
}

// "-, missing GX020042": per clip, why it is not joined to the one before it.
QString breaksText(const TakeFinding &f)
{
    QStringList out;
    for (const TakeBreak &b : f.breaks) {
        // A new kind needs its own case here. Without one nothing is added for that clip, and the
        // line after the switch would append to the previous clip's text, or to an empty list for
        // the first clip.
        switch (b.kind) {
        // The continue goes on to the next clip and skips the append below, leaving a bare "-". A
        // break would add a space and the other name.
        case TakeBreak::Kind::None: out << QStringLiteral("-"); continue;
        case TakeBreak::Kind::MissingChapter: out << QStringLiteral("missing"); break;
        case TakeBreak::Kind::NotFirst: out << QStringLiteral("first missing"); break;
        case TakeBreak::Kind::OtherSize: out << QStringLiteral("size"); break;
        case TakeBreak::Kind::OtherRate: out << QStringLiteral("rate"); break;
        case TakeBreak::Kind::OtherCodecs: out << QStringLiteral("codecs"); break;
        case TakeBreak::Kind::TimecodeGap: out << QStringLiteral("timecode"); break;
        }
        out.last() += QLatin1Char(' ') + b.other;
    }
    return out.join(QStringLiteral(", "));
}

}

class TestTakeFinder : public QObject {
    Q_OBJECT
private slots:
    // The reasons in words come from the text table, so it must be installed before reasonsInWords
    // runs.
    void initTestCase() { TestSupport::installTexts(); }
    void takes_data();
    void takes();
    void timecodeFrames_data();
    void timecodeFrames();
    void chapterNames();
    void reasonsInWords();
};

void TestTakeFinder::takes_data()
{
    // This column type is what the metatype declaration at the top of the file serves.
    QTest::addColumn<QVector<TakeClip>>("clips");
    QTest::addColumn<QString>("takes");
    QTest::addColumn<QString>("breaks");
    const auto bigger = [](TakeClip &c) { c.width = 3840; c.height = 2160; };

    QTest::newRow("GoPro, three chapters") << QVector<TakeClip>{clip("GX010042.MP4"), clip("GX020042.MP4"), clip("GX030042.MP4")}
                                           << "0 1 2" << "-, -, -";
    // Members are listed by chapter, as indexes into the input: chapter 1 is at index 1, chapter 2
    // at 2 and chapter 3 at 0. The breaks stay in input order.
    QTest::newRow("given in another order") << QVector<TakeClip>{clip("GX030042.MP4"), clip("GX010042.MP4"), clip("GX020042.MP4")}
                                            << "1 2 0" << "-, -, -";
    // The older naming starts with GOPR and no chapter number, then goes on with GP01 and GP02 for
    // the same take.
    QTest::newRow("older GoPro") << QVector<TakeClip>{clip("GOPR0042.MP4"), clip("GP010042.MP4"), clip("GP020042.MP4")}
                                 << "0 1 2" << "-, -, -";
    QTest::newRow("two takes, lower case") << QVector<TakeClip>{clip("gh010042.mp4"), clip("gh020042.mp4"), clip("GH010043.MP4"),
                                                                clip("GH020043.MP4")}
                                           << "0 1 | 2 3" << "-, -, -, -";
    // The later clip carries the reason, naming the absent chapter. With chapter 2 gone nothing is
    // left to join, so there are no takes: a clip on its own isn't listed as one.
    QTest::newRow("middle chapter missing") << QVector<TakeClip>{clip("GX010042.MP4"), clip("GX030042.MP4")}
                                            << "" << "-, missing GX020042";
    // A missing first chapter is reported on the first clip present but doesn't keep chapters 2
    // and 3 from joining.
    QTest::newRow("first chapter missing") << QVector<TakeClip>{clip("GX020042.MP4"), clip("GX030042.MP4")}
                                           << "0 1" << "first missing GX010042, -";
    QTest::newRow("another size") << QVector<TakeClip>{clip("GH010042.MP4"), with(clip("GH020042.MP4"), bigger)}
                                  << "" << "-, size GH010042";
    QTest::newRow("another rate") << QVector<TakeClip>{clip("GH010042.MP4"), with(clip("GH020042.MP4"), [](TakeClip &c) { c.frameRate = 50; })}
                                  << "" << "-, rate GH010042";
    QTest::newRow("another track layout")
        << QVector<TakeClip>{clip("GH010042.MP4"), with(clip("GH020042.MP4"), [](TakeClip &c) { c.audio << "aac/2"; })}
        << "" << "-, codecs GH010042";
    // The first clip ends at 10:00:04:00 and the second starts a second later. The names promise
    // one take, so the gap is given as a reason. Files without chapter names and with a gap just
    // get "-".
    QTest::newRow("named chapters, timecode gap")
        << QVector<TakeClip>{clip("GX010042.MP4", "10:00:00:00"), clip("GX020042.MP4", "10:00:05:00")} << ""
        << "-, timecode GX010042";
    // The folder is part of what makes a take. These two are treated as unrelated, so no reason is
    // given.
    QTest::newRow("same take number, other folders")
        << QVector<TakeClip>{clip("/card/DCIM/100GOPRO/GX010042.MP4"), clip("/card/DCIM/101GOPRO/GX020042.MP4")} << ""
        << "-, -";
    // A rate of 0 means unknown, and two unknown rates don't count as equal.
    QTest::newRow("unknown rate") << QVector<TakeClip>{with(clip("GX010042.MP4"), [](TakeClip &c) { c.frameRate = 0; }),
                                                       with(clip("GX020042.MP4"), [](TakeClip &c) { c.frameRate = 0; })}
                                  << "" << "-, rate GX010042";

    // Consecutive files whose timecode continues.
    QTest::newRow("timecode continues") << QVector<TakeClip>{clip("C0001.MP4", "10:00:00:00"), clip("C0002.MP4", "10:00:04:00"),
                                                             clip("C0003.MP4", "10:00:08:00")}
                                        << "0 1 2" << "-, -, -";
    // The second clip starts at frame 101 where 100 would continue exactly. One frame of
    // difference is accepted, two in the next row are not.
    QTest::newRow("one frame off") << QVector<TakeClip>{clip("C0001.MP4", "10:00:00:00"), clip("C0002.MP4", "10:00:04:01")}
                                   << "0 1" << "-, -";
    QTest::newRow("two frames off: another recording")
        << QVector<TakeClip>{clip("C0001.MP4", "10:00:00:00"), clip("C0002.MP4", "10:00:04:02")} << "" << "-, -";
    QTest::newRow("timecode gap: another recording")
        << QVector<TakeClip>{clip("C0001.MP4", "10:00:00:00"), clip("C0002.MP4", "10:01:00:00")} << "" << "-, -";
    // 23:59:58:00 plus 4 s passes midnight and wraps to 00:00:02:00, which has to count as
    // continuing.
    QTest::newRow("over midnight") << QVector<TakeClip>{clip("C0001.MP4", "23:59:58:00"), clip("C0002.MP4", "00:00:02:00")}
                                   << "0 1" << "-, -";
    // The timecode marks these as belonging together, so here the differing size is worth
    // reporting even without chapter names.
    QTest::newRow("continues, another size")
        << QVector<TakeClip>{clip("C0001.MP4", "10:00:00:00"), with(clip("C0002.MP4", "10:00:04:00"), bigger)} << ""
        << "-, size C0001";
    // The third clip starts just where the first one ends, but C0002 lies between them and they
    // aren't joined across it.
    QTest::newRow("a clip between") << QVector<TakeClip>{clip("C0001.MP4", "10:00:00:00"), clip("C0002.MP4", "11:00:00:00"),
                                                         clip("C0003.MP4", "10:00:04:00")}
                                    << "" << "-, -, -";
    QTest::newRow("other folder") << QVector<TakeClip>{clip("/a/C0001.MP4", "10:00:00:00"), clip("/b/C0002.MP4", "10:00:04:00")}
                                  << "" << "-, -";
    // Creation times where there is no timecode.
    QTest::newRow("creation time continues")
        << QVector<TakeClip>{clip("MVI_0001.MP4", {}, "2026-06-01T12:00:00.000Z"),
                             clip("MVI_0002.MP4", {}, "2026-06-01T12:00:04.020Z")}
        << "0 1" << "-, -";
    // The first clip ends at 12:00:04.000. A start 20 ms later was accepted above, and 100 ms
    // later is too much.
    QTest::newRow("creation time after a pause")
        << QVector<TakeClip>{clip("MVI_0001.MP4", {}, "2026-06-01T12:00:00.000Z"),
                             clip("MVI_0002.MP4", {}, "2026-06-01T12:00:04.100Z")}
        << "" << "-, -";
    // Consecutive file numbers alone never join two clips.
    QTest::newRow("nothing to go by") << QVector<TakeClip>{clip("MVI_0001.MP4"), clip("MVI_0002.MP4")} << "" << "-, -";
    // A timecode that does not continue outweighs a creation time that does.
    QTest::newRow("timecode decides")
        << QVector<TakeClip>{clip("C0001.MP4", "10:00:00:00", "2026-06-01T12:00:00.000Z"),
                             clip("C0002.MP4", "10:05:00:00", "2026-06-01T12:00:04.000Z")}
        << "" << "-, -";
}

void TestTakeFinder::takes()
{
    QFETCH(QVector<TakeClip>, clips);
    QFETCH(QString, takes);
    QFETCH(QString, breaks);
    const TakeFinding found = TakeFinder::find(clips);
    QCOMPARE(takesText(found), takes);
    QCOMPARE(breaksText(found), breaks);
    // Each clip needs an entry in takeOf. The size is checked first because the loop below indexes
    // it with at(), which must stay in range.
    QCOMPARE(found.takeOf.size(), clips.size());
    // takes and takeOf hold the same grouping in two directions, so each member of take t must
    // point back to t.
    for (int t = 0; t < found.takes.size(); ++t)
        for (int i : found.takes.at(t))
            QCOMPARE(found.takeOf.at(i), t);
}

void TestTakeFinder::timecodeFrames_data()
{
    QTest::addColumn<QString>("timecode");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("frames");
    // Ten hours are 36000 s, times 25 frames, plus 4 s of 100 frames: 900100.
    QTest::newRow("25 fps") << "10:00:04:00" << 25.0 << qint64(36000 * 25 + 100);
    // A colon before the frames means non-drop, a semicolon drop-frame. Non-drop 29.97 numbers 30
    // frames to each second, so one minute is 1800.
    QTest::newRow("29.97 non-drop counts 30") << "00:01:00:00" << 29.97 << qint64(1800);
    // Drop-frame skips frame numbers 0 and 1 of each minute but every tenth.
    QTest::newRow("29.97 drop-frame, minute 1") << "00:01:00;02" << 29.97 << qint64(1800);
    // Ten minutes at 30 are 18000 numbers. Nine of the minutes, 1 to 9, skip two each, so 18 are
    // taken off, leaving 17982.
    QTest::newRow("29.97 drop-frame, minute 10") << "00:10:00;00" << 29.97 << qint64(17982);
    // At 59.94 four numbers are skipped instead of two: 3600 + 4 - 4 = 3600.
    QTest::newRow("59.94 drop-frame") << "00:01:00;04" << 59.94 << qint64(3600);
    // -1 stands for no usable count, since 0 is the valid count of 00:00:00:00.
    QTest::newRow("no timecode") << "" << 25.0 << qint64(-1);
    QTest::newRow("no rate") << "10:00:00:00" << 0.0 << qint64(-1);
    QTest::newRow("not one") << "10:00" << 25.0 << qint64(-1);
}

void TestTakeFinder::timecodeFrames()
{
    QFETCH(QString, timecode);
    QFETCH(double, rate);
    QFETCH(qint64, frames);
    QCOMPARE(TakeFinder::timecodeFrames(timecode, rate), frames);
}

void TestTakeFinder::chapterNames()
{
    // The two digits after the prefix are the chapter and the last four the take, so GX020042 is
    // chapter 2 of take 42.
    const TakeFinder::ChapterName gx = TakeFinder::chapterName(QStringLiteral("GX020042.MP4"));
    QCOMPARE(gx.family, QStringLiteral("GX"));
    QCOMPARE(gx.take, 42);
    QCOMPARE(gx.chapter, 2);
    // The name is built without its extension and with the zeros put back, which is the form the
    // missing-chapter reason uses.
    QCOMPARE(TakeFinder::chapterFileName(gx, 3), QStringLiteral("GX030042"));
    const TakeFinder::ChapterName gopr = TakeFinder::chapterName(QStringLiteral("GOPR0042.MP4"));
    // Chapter 0 of the older family has a prefix of its own, so the prefix depends on the chapter
    // and isn't just the parsed text.
    QCOMPARE(TakeFinder::chapterFileName(gopr, 0), QStringLiteral("GOPR0042"));
    QCOMPARE(TakeFinder::chapterFileName(gopr, 1), QStringLiteral("GP010042"));
    // Near misses: a digit too few, a digit too many, no chapter pattern, another extension and an
    // extra leading letter. An empty family is the sign that a name isn't a chapter.
    for (const char *other : {"GX01004.MP4", "GX0100420.MP4", "C0001.MP4", "GX010042.MOV", "XGX010042.MP4"})
        QVERIFY2(TakeFinder::chapterName(QString::fromLatin1(other)).family.isEmpty(), other);
}

void TestTakeFinder::reasonsInWords()
{
    QCOMPARE(TakeFinder::breakText({TakeBreak::Kind::MissingChapter, QStringLiteral("GX020042")}),
             QStringLiteral("not joined: chapter GX020042 is missing"));
    QCOMPARE(TakeFinder::breakText({TakeBreak::Kind::TimecodeGap, QStringLiteral("C0001")}),
             QStringLiteral("not joined: the timecode does not continue from C0001"));
    // A break left at its defaults has no text, so a joined clip shows no reason.
    QCOMPARE(TakeFinder::breakText({}), QString());
}

// No window is involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestTakeFinder)
#include "test_take_finder.moc"
