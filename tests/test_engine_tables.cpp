// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's rules that are tables: seconds and percentages, output names,
// the encoder's argument list, and the markers in its output.

#include "ProfileChoices.h"
#include "TestSupport.h"
#include "engine/ConversionLog.h"
#include "engine/EncoderCommandLine.h"
#include "engine/OutputMarkers.h"
#include "engine/OutputNaming.h"
#include "engine/SecondsRule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Feeds fixed inputs to the engine's rules and compares the results with values written out in
// tables. Each function ending in _data declares typed columns and fills rows, and the function of
// the same name runs once for each row and fetches the columns by name. Most rows work on text
// alone; the duplicate and log tests also create files, in temporary folders that vanish with
// them. The log tests redirect environment variables of the whole process, so they put the old
// values back before they compare anything.
class TestEngineTables : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test function, so the texts are installed before
    // any ProfileChoices is built.
    void initTestCase() { TestSupport::installTexts(); }

    void seconds_data();
    void seconds();
    void percentage_data();
    void percentage();
    void outputNames_data();
    void outputNames();
    void duplicates_data();
    void duplicates();
    void partialNames();
    void argumentList_data();
    void argumentList();
    void outputLevel_data();
    void outputLevel();
    void markers_data();
    void markers();
    void damagedSourceLines_data();
    void damagedSourceLines();
    void problemLines();
    void logFolder_data();
    void logFolder();
    void logsKeepTheNewest();
    void logsOfOneMomentKeepTheirOwnNames();
};

void TestEngineTables::seconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    // Hours count 3600, minutes 60, and the fraction stays: 3 * 60 + 25.47 = 205.47.
    QTest::newRow("length") << "00:03:25.47" << 205.47;
    QTest::newRow("one hour") << "01:00:00.00" << 3600.0;
    QTest::newRow("seven and a half") << "00:00:07.50" << 7.5;
    QTest::newRow("ninety and a half") << "00:01:30.50" << 90.5;
    // Text without a clock reading gives 0 instead of an error, so a caller cannot tell it from a
    // real position at the start.
    QTest::newRow("not available") << "N/A bitrate" << 0.0;
    // Blanks before a field and letters after its digits are ignored: " 1" is 1 hour, "2x" is 2
    // minutes and "3.5abc" is 3.5 seconds, 3723.5 in all.
    QTest::newRow("lenient field") << " 1:2x:3.5abc" << 3600.0 + 2 * 60 + 3.5;
    QTest::newRow("empty") << "" << 0.0;
}

void TestEngineTables::seconds()
{
    QFETCH(QString, text);
    QFETCH(double, seconds);
    // QCOMPARE allows doubles a tiny relative difference, so 205.47 need not match to the last
    // bit. The rows that expect 0 get no such margin.
    QCOMPARE(SecondsRule::secondsOf(text), seconds);
}

void TestEngineTables::percentage_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("length");
    // The type has to be the one QFETCH asks for, which is why the rows wrap their numbers in
    // qint64().
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << "00:01:30.00" << "00:03:00.00" << qint64(50) << "50 %";
    // 9.99 of 10 seconds is 99.9 %, and the fraction is cut off, not rounded, so 100 % does not
    // show before the end is reached.
    QTest::newRow("truncated 99.99") << "00:00:09.99" << "00:00:10.00" << qint64(99) << "99 %";
    // A position past the length is not capped here: 5 / 2 gives 250 %. Code that needs at most
    // 100 has to limit the value itself.
    QTest::newRow("beyond the length") << "00:00:05.00" << "00:00:02.00" << qint64(250) << "250 %";
    QTest::newRow("N/A") << "N/A bitrate" << "00:00:02.00" << qint64(0) << "0 %";
    // A zero or unreadable length and a negative position show 0 %, never a full bar.
    QTest::newRow("zero length") << "00:00:01.00" << "00:00:00.00" << qint64(0) << "0 %";
    // "None" has no clock reading and becomes 0 seconds, so it ends in the same case as the zero
    // length above and must not lead to a division by zero.
    QTest::newRow("unreadable length") << "00:00:01.00" << "None" << qint64(0) << "0 %";
    // The hour field is negative and the seconds field is empty; the result is held at 0 instead
    // of going below it.
    QTest::newRow("negative position") << "-577014:32:" << "00:00:02.00" << qint64(0) << "0 %";
    // The minus sign stands before zeros only. The text must come out as plain "0 %", without a
    // sign.
    QTest::newRow("negative small") << "-00:00:00.0" << "00:00:02.00" << qint64(0) << "0 %";
}

void TestEngineTables::percentage()
{
    QFETCH(QString, position);
    QFETCH(QString, length);
    QFETCH(qint64, whole);
    QFETCH(QString, text);
    // Both texts pass through secondsOf first, so unreadable ones arrive here as 0. The number and
    // the text are then taken from the same percentage and have to agree.
    const double p = SecondsRule::percentageOf(SecondsRule::secondsOf(position), SecondsRule::secondsOf(length));
    QCOMPARE(SecondsRule::wholePercent(p), whole);
    QCOMPARE(SecondsRule::percentageText(p), text);
}

void TestEngineTables::outputNames_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("profile"); // index into comboBoxItems; -1: a text that is none of them
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("expected");
    // The source's folder and its .MP4 ending are dropped. What remains, clip01, gets the output
    // folder in front and the tag, the size and .mp4 behind.
    QTest::newRow("pro") << "/Volumes/CARD/DCIM/clip01.MP4" << 0 << "1920x1080" << "/Users/Shared/Out/clip01_Pro_1920x1080.mp4";
    QTest::newRow("normal") << "/a/clip01.MP4" << 2 << "1280x720" << "/Users/Shared/Out/clip01_Normal_1280x720.mp4";
    QTest::newRow("hq") << "/a/clip01.MP4" << 1 << "960x540" << "/Users/Shared/Out/clip01_HQ_960x540.mp4";
    // A text that is not among the combo box items gets the same tag as item 1, HQ, and is not
    // refused.
    QTest::newRow("unknown profile") << "/a/clip01.MP4" << -1 << "960x540" << "/Users/Shared/Out/clip01_HQ_960x540.mp4";
    // Only the part after the last dot is cut, so holiday.part1 stays whole.
    QTest::newRow("two dots") << "/a/holiday.part1.MP4" << 0 << "640x480" << "/Users/Shared/Out/holiday.part1_Pro_640x480.mp4";
    QTest::newRow("no dot") << "/a/clip" << 0 << "640x480" << "/Users/Shared/Out/clip_Pro_640x480.mp4";
    // The name is used as it is: quotes and blanks are neither escaped nor replaced.
    QTest::newRow("blanks and quotes") << "/a/b c/it's \"x\".MOV" << 0 << "640x480" << "/Users/Shared/Out/it's \"x\"_Pro_640x480.mp4";
}

void TestEngineTables::outputNames()
{
    QFETCH(QString, source);
    QFETCH(int, profile);
    QFETCH(QString, resolution);
    QFETCH(QString, expected);
    const ProfileChoices choices;
    // The rows hold an index and the item's text is looked up here, so the table does not depend
    // on how the items are worded.
    const QString profileText = profile < 0 ? QStringLiteral("something else") : choices.comboBoxItems.at(profile);
    const ProfileSettings settings = EncoderCommandLine::profileSettings(profileText, choices.comboBoxItems);
    // The name is built in two steps: basePath joins the output folder and the clip's bare name,
    // then firstChoice appends tag, size and ending without looking at the disk.
    const QString base = OutputNaming::basePath(QStringLiteral("/Users/Shared/Out"), source);
    QCOMPARE(OutputNaming::firstChoice(base, settings.tag, resolution), expected);
}

void TestEngineTables::duplicates_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("expected");
    // With no file in the way the plain name is returned, without a number.
    QTest::newRow("nothing there") << QStringList() << "Pro" << "1920x1080" << "clip01_Pro_1920x1080.mp4";
    // The number goes directly behind the tag and before the size. The plain name and (1) are
    // taken, so (2) is next.
    QTest::newRow("first and (1)") << QStringList{"clip01_Pro_1920x1080.mp4", "clip01_Pro(1)_1920x1080.mp4"}
                                   << "Pro" << "1920x1080" << "clip01_Pro(2)_1920x1080.mp4";
    // The search counts up from the plain name and stops at the first free one, so (1) is used
    // although (2) exists.
    QTest::newRow("gap filled first") << QStringList{"clip01_Pro_1920x1080.mp4", "clip01_Pro(2)_1920x1080.mp4"}
                                      << "Pro" << "1920x1080" << "clip01_Pro(1)_1920x1080.mp4";
    QTest::newRow("normal") << QStringList{"clip01_Normal_1280x720.mp4"} << "Normal" << "1280x720"
                            << "clip01_Normal(1)_1280x720.mp4";
    // The slash at the end tells the test to create a folder of that name. A folder blocks the
    // name just as a file does.
    QTest::newRow("folder counts as taken") << QStringList{"clip01_HQ_640x480.mp4/"} << "HQ" << "640x480"
                                            << "clip01_HQ(1)_640x480.mp4";
}

void TestEngineTables::duplicates()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, tag);
    QFETCH(QString, resolution);
    QFETCH(QString, expected);
    // Each row gets an empty folder of its own, removed at the end of the function, so files of
    // one row cannot block names in the next.
    QTemporaryDir dir;
    for (const QString &name : existing) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
        } else {
            // Opening for writing is enough to create an empty file; it is closed when f goes out
            // of scope.
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    const QString base = OutputNaming::basePath(dir.path(), QStringLiteral("/card/clip01.MP4"));
    // The expected name is joined to the same temporary folder, so the comparison covers the whole
    // path and not only the file name.
    QCOMPARE(OutputNaming::firstFreeDuplicate(base, tag, resolution), dir.filePath(expected));
}

void TestEngineTables::partialNames()
{
    // The marker is put before the ending, not after it: x.mp4 becomes x.partial.mp4.
    const QString partial = OutputNaming::partialPathFor(QStringLiteral("/out/clip01_Pro_1920x1080.mp4"));
    QCOMPARE(partial, QStringLiteral("/out/clip01_Pro_1920x1080.partial.mp4"));
    QVERIFY(partial.endsWith(QLatin1String(".mp4"))); // the encoder picks the container from it
    QVERIFY(OutputNaming::isPartialPath(partial));
    // A finished name must not count as partial, or code that asks this about a path would mistake
    // a complete output for an unfinished one.
    QVERIFY(!OutputNaming::isPartialPath(QStringLiteral("/out/clip01_Pro_1920x1080.mp4")));
}

void TestEngineTables::argumentList_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("expected");
    // These two paths have to equal the ones argumentList() passes in. The quotes and blanks in
    // the source show that a path is one list entry and gets no shell quoting.
    const QString src = QStringLiteral("/card/my \"clip\" 01.MP4");
    const QString out = QStringLiteral("/out/x.partial.mp4");
    // Every list is given level 4.1 here (the level table has its own test).
    auto list = [&](const QString &scale, const QString &crf, const QString &acodec) {
        // The order matters: options before -i belong to the input, those after it to the output,
        // which comes last. -psnr adds PSNR values to the status lines, and the marker rows below
        // recognise the last status line by its LPSNR.
        return QStringList{"-psnr", "-i", src, "-codec:v", "libx264", "-preset", "veryfast", "-level:v", "4.1",
                           "-vf", scale, "-crf", crf, "-maxrate", "46875k", "-bufsize", "12500k",
                           "-g", "15", "-pix_fmt", "yuv420p", "-fps_mode", "passthrough", "-enc_time_base:v", "-1",
                           "-acodec", acodec, out};
    };
    QTest::newRow("pro 1080 aac") << 0 << "1920x1080" << "AAC" << false << list("scale=1920:1080", "7", "copy");
    // Replacing puts -y in front and changes nothing else; with it the encoder overwrites an
    // existing file without asking.
    QTest::newRow("replace") << 0 << "1920x1080" << "AAC" << true
                             << (QStringList{"-y"} + list("scale=1920:1080", "7", "copy"));
    QTest::newRow("hq") << 1 << "640x480" << "AAC" << false << list("scale=640:480", "15", "copy");
    QTest::newRow("normal") << 2 << "1280x720" << "AAC" << false << list("scale=1280:720", "23", "copy");
    // An unknown text gets the values of item 1 here too, so its quality value 15 goes with the HQ
    // tag in the file name.
    QTest::newRow("unknown profile") << -1 << "640x480" << "AAC" << false << list("scale=640:480", "15", "copy");
    // The size is split at each x and the first two parts are used as typed: "0640x480x9" keeps
    // its leading zero and loses the 9.
    QTest::newRow("typed size as typed") << 1 << "0640x480x9" << "AAC" << false << list("scale=0640:480", "15", "copy");
    // Camera PCM cannot be copied into MP4: it is encoded.
    QTest::newRow("pcm encoded") << 0 << "640x480" << "PCM -> AAC" << false << list("scale=640:480", "7", "aac");
    // Of the three audio texts in this table only "AAC" leads to copy; "None" gets the encoder
    // setting as well.
    QTest::newRow("no audio") << 0 << "640x480" << "None" << false << list("scale=640:480", "7", "aac");
}

void TestEngineTables::argumentList()
{
    QFETCH(int, profile);
    QFETCH(QString, resolution);
    QFETCH(QString, audio);
    QFETCH(bool, replace);
    QFETCH(QStringList, expected);
    const ProfileChoices choices;
    const QString profileText = profile < 0 ? QStringLiteral("typed") : choices.comboBoxItems.at(profile);
    const ProfileSettings s = EncoderCommandLine::profileSettings(profileText, choices.comboBoxItems);
    // The level is passed in instead of being worked out from the size, so a change in the choice
    // of level cannot disturb these lists.
    const QStringList args = EncoderCommandLine::conversionArguments(
        QStringLiteral("/card/my \"clip\" 01.MP4"), EncoderCommandLine::scaleText(resolution), s.crf,
        *H264Levels::byIdc(41), audio, QStringLiteral("/out/x.partial.mp4"), replace);
    QCOMPARE(args, expected);
    // The list has 28 entries, and -y makes it 29.
    QCOMPARE(args.size(), replace ? 29 : 28);
}

// The level follows from the frame size in macroblocks of 16 x 16 and from macroblocks per second.
// 1920x1080 is 120 x 68 = 8160 macroblocks, and at 30 fps that makes 244800 a second, just under
// the 245760 of level 4.1. At 60 fps it is 489600, which needs 4.2.
void TestEngineTables::outputLevel_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("maxrate");
    QTest::addColumn<QString>("bufsize");
    QTest::newRow("1080p30") << "1920x1080" << 30.0 << "4.1" << "46875k" << "12500k";
    QTest::newRow("1080p29.97") << "1920x1080" << 29.97 << "4.1" << "46875k" << "12500k";
    // Turning the frame gives 68 x 120, the same 8160 macroblocks, so portrait video gets the same
    // level.
    QTest::newRow("portrait 1080p30") << "1080x1920" << 30.0 << "4.1" << "46875k" << "12500k";
    QTest::newRow("720p60") << "1280x720" << 60.0 << "4.1" << "46875k" << "12500k";
    // A lower level would hold this small frame, but none below 4.1 is chosen.
    QTest::newRow("small 25") << "640x480" << 25.0 << "4.1" << "46875k" << "12500k";
    // 4.2 takes more macroblocks a second than 4.1 but has the same rate caps, so these two
    // columns do not change.
    QTest::newRow("1080p50") << "1920x1080" << 50.0 << "4.2" << "46875k" << "12500k";
    QTest::newRow("1080p60") << "1920x1080" << 60.0 << "4.2" << "46875k" << "12500k";
    // A rate of 0 stands for unknown and is not treated as slow: the row gets the level of 60 fps,
    // not that of 30.
    QTest::newRow("1080p unknown rate") << "1920x1080" << 0.0 << "4.2" << "46875k" << "12500k";
    // 1090 lines fill 69 rows of macroblocks, and 120 x 69 = 8280 is more than the 8192 a 4.1
    // frame may have.
    QTest::newRow("1080 a few lines taller") << "1920x1090" << 30.0 << "4.2" << "46875k" << "12500k";
    // 1200 lines make 120 x 75 = 9000 macroblocks, above the 8704 of level 4.2. The next level
    // used is 5.1.
    QTest::newRow("1080p30 with more lines than 4.2 holds") << "1920x1200" << 30.0 << "5.1" << "225000k" << "60000k";
    QTest::newRow("1440p30") << "2560x1440" << 30.0 << "5.1" << "225000k" << "60000k";
    QTest::newRow("1080p120") << "1920x1080" << 120.0 << "5.1" << "225000k" << "60000k";
    // 240 x 135 = 32400 macroblocks at 30 fps are 972000 a second, within the 983040 of level 5.1.
    // At 50 fps they are 1620000, hence 5.2 in the rows below.
    QTest::newRow("2160p30") << "3840x2160" << 30.0 << "5.1" << "225000k" << "60000k";
    QTest::newRow("DCI 4K 24") << "4096x2160" << 24.0 << "5.1" << "225000k" << "60000k";
    QTest::newRow("2160p50") << "3840x2160" << 50.0 << "5.2" << "225000k" << "60000k";
    QTest::newRow("2160p60") << "3840x2160" << 60.0 << "5.2" << "225000k" << "60000k";
    // A typed strip: few macroblocks, but wider than a 4.1 frame may be.
    QTest::newRow("8192x64") << "8192x64" << 30.0 << "5.1" << "225000k" << "60000k";
    QTest::newRow("2160p120") << "3840x2160" << 120.0 << "6" << "225000k" << "60000k";
    QTest::newRow("2160p240") << "3840x2160" << 240.0 << "6.1" << "450000k" << "120000k";
    QTest::newRow("4320p30") << "7680x4320" << 30.0 << "6" << "225000k" << "60000k";
    // 512 x 512 = 262144 macroblocks fit no level. The highest one is returned instead of an
    // error.
    QTest::newRow("beyond every level") << "8192x8192" << 60.0 << "6.2" << "750000k" << "200000k";
}

void TestEngineTables::outputLevel()
{
    QFETCH(QString, resolution);
    QFETCH(double, fps);
    QFETCH(QString, level);
    QFETCH(QString, maxrate);
    QFETCH(QString, bufsize);
    // The result is kept as a reference because the last check compares its address.
    const H264Level &chosen = EncoderCommandLine::outputLevel(resolution, {}, fps);
    QCOMPARE(H264Levels::levelArguments(chosen), (QStringList{"-level:v", level}));
    QCOMPARE(H264Levels::rateCapArguments(chosen), (QStringList{"-maxrate", maxrate, "-bufsize", bufsize}));
    // Any one second holds at most the peak rate plus the buffer: within the level's rate.
    QVERIFY(chosen.vbvMaxRateKbps() + chosen.vbvBufferKbits() < chosen.maxBitRateKbps);
    // The buffer asked for must also fit into the decoder buffer that the level guarantees.
    QVERIFY(chosen.vbvBufferKbits() <= chosen.maxCpbKbits);
    // Looking the level up by its number has to give the very same object, not an equal copy, so
    // the reference points into the shared level table.
    QCOMPARE(H264Levels::byIdc(chosen.idc), &chosen);
}

void TestEngineTables::markers_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<bool>("writeFailed");
    QTest::addColumn<bool>("finalLine");
    QTest::addColumn<bool>("worthReading");
    // Both names contain words the scan looks for, "error" inside terror and "Invalid". They have
    // to equal the paths markers() hands to the scan.
    const QString in = QStringLiteral("/card/terror.MP4");
    const QString out = QStringLiteral("/out/Invalid take_Pro_640x480.partial.mp4");
    QTest::newRow("status") << "frame= 5 time=00:00:01.50 bitrate=1\r" << "00:00:01.50" << false << false << false << true;
    // When a chunk holds several status lines, the position is taken from the first, not from the
    // latest.
    QTest::newRow("first time counts") << "time=00:00:01.00 x\rtime=00:00:01.50 x\r" << "00:00:01.00" << false << false << false << true;
    // The duration in the banner is not a position; only a value behind "time=" is.
    QTest::newRow("banner only") << "Input #0, mov, from 'x':\n  Duration: 00:00:02.00\n" << "" << false << false << false << false;
    QTest::newRow("error") << "[libx264 @ 0x1] error while encoding\n" << "" << true << false << false << true;
    QTest::newRow("capital Error is no marker") << "Error while decoding stream\n" << "" << false << false << false << false;
    QTest::newRow("Invalid") << "Invalid data found\ntime=00:00:00.50 x\r" << "00:00:00.50" << true << false << false << true;
    // A failed write has its own flag and does not set failure, so the two causes stay apart.
    // Either one makes the chunk worth reading.
    QTest::newRow("write failed") << "av_interleaved_write_frame(): No space left on device\ntime=00:00:01.00 x\r"
                                  << "00:00:01.00" << false << true << false << true;
    // The position is still the first one, 1.90, while the time of the LPSNR line, 2.00, is kept
    // separately as the final position.
    QTest::newRow("final") << "time=00:00:01.90 x\rframe=20 LPSNR=Y:40 time=00:00:02.00 x\n" << "00:00:01.90" << false << false << true << true;
    // A final line does not cancel an error in the same chunk: both flags are set.
    QTest::newRow("error and final") << "error x\nframe=20 LPSNR=Y:40 time=00:00:02.00 x\n" << "00:00:02.00" << true << false << true << true;
    // The echoed paths are not markers: a movie called terror.MP4 or "Invalid take".
    QTest::newRow("echoed input") << QStringLiteral("Input #0, mov, from '%1':\n").arg(in) << "" << false << false << false << false;
    QTest::newRow("echoed output") << QStringLiteral("Output #0, mp4, to '%1':\ntime=00:00:00.10 x\r").arg(out)
                                   << "00:00:00.10" << false << false << false << true;
    // Only the echoed path is ignored. An error on a line of its own in the same chunk still
    // counts.
    QTest::newRow("real error beside the echo") << QStringLiteral("from '%1':\nerror x\n").arg(in) << "" << true << false << false << true;
    // The banner's metadata is echoed in indented lines: a title "terror take" is no failure.
    QTest::newRow("echoed metadata") << "Input #0, mov, from 'x':\n  Metadata:\n    title           : terror take\n"
                                        "    comment         : Invalid one\n                    : error two\n"
                                        "    title           : time=00:00:09.00 LPSNR=1\n  Duration: 00:00:02.00\n"
                                     << "" << false << false << false << false;
    // Indentation excuses its own line only; the status line after it is read as usual.
    QTest::newRow("own line after metadata") << "    title           : terror take\ntime=00:00:00.50 x\r" << "00:00:00.50"
                                             << false << false << false << true;
    // Every way of saying that the disk is full, also in a chunk of its own.
    QTest::newRow("trailer not written") << "Error writing trailer of /out/a.mp4: No space left on device\n" << "" << false << true
                                         << false << true;
    // The capital "Error" in the second line is no failure marker, so only the missing space is
    // reported.
    QTest::newRow("header not written") << "Could not write header for output file #0 (incorrect codec parameters ?): "
                                           "No space left on device\nError initializing output stream 0:0 -- \n"
                                        << "" << false << true << false << true;
    // A final line does not prove that the file is complete: closing it can still fail, and then
    // both flags are set.
    QTest::newRow("no space, final line") << "frame=20 LPSNR=Y:40 time=00:00:02.00 x\nError closing file /out/a.mp4: No space left on device\n"
                                          << "00:00:02.00" << false << true << true << true;
    QTest::newRow("no space inside metadata") << "    comment         : No space left on device\n" << "" << false << false << false << false;
}

// A damaged source speaks through the decoder and the demuxer: no encoder failure, but worth reading.
void TestEngineTables::damagedSourceLines_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("failure");
    // The prefix decides: the same words are damage to the source behind [hevc ...] and an encoder
    // failure behind [libx264 ...], as the encoder row below shows.
    QTest::newRow("decoder error") << "[hevc @ 0x1] error while decoding MB 3 4\n" << true << false;
    QTest::newRow("NAL size") << "[hevc @ 0x2] Invalid NAL unit size (0 > 2963).\n" << true << false;
    // "Invalid data found" alone is a failure in the marker table. Here it ends a message about
    // decoding a stream, so it counts as damage.
    QTest::newRow("stream not decoded") << "Error while decoding stream #0:1: Invalid data found when processing input\n"
                                        << true << false;
    QTest::newRow("corrupt packet") << "/card/terror.MP4: corrupt input packet in stream 0\n" << true << false;
    QTest::newRow("file cut short") << "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x3] stream 1, offset 0x5de5d: partial file\n" << true
                                    << false;
    QTest::newRow("encoder error") << "[libx264 @ 0x4] error while encoding\n" << false << true;
    // Lines are judged one by one, so a chunk can carry damage and a failure together.
    QTest::newRow("both") << "[hevc @ 0x2] Invalid NAL unit size (0 > 1).\nConversion failed: Invalid argument\n" << true
                          << true;
    QTest::newRow("decoder words in metadata") << "    title           : [hevc @ 0x1] error while decoding\n" << false
                                               << false;
}

void TestEngineTables::damagedSourceLines()
{
    QFETCH(QString, chunk);
    QFETCH(bool, damaged);
    QFETCH(bool, failure);
    const ChunkMarkers m = OutputMarkers::scan(chunk, {QStringLiteral("/card/terror.MP4")});
    QCOMPARE(m.decodingProblem, damaged);
    QCOMPARE(m.failure(), failure);
    // With no write error in these rows, a chunk is worth reading exactly when one of the two
    // flags is set.
    QCOMPARE(m.worthReading(), damaged || failure);
}

// The encoder's own error lines are kept for a failure's reason; echoes and status lines are not.
void TestEngineTables::problemLines()
{
    // The name holds the word "error", so the echoed Input line would be kept if the path were not
    // left out of the search.
    const QString in = QStringLiteral("/card/error take.MP4");
    // Dropped are the echo, the metadata, the x264 remark with a small "invalid" and the status
    // line with "error=0", which ends in a carriage return. One arg() call fills both %1.
    const QString chunk = QStringLiteral("Input #0, mov, from '%1':\n  Metadata:\n    title           : terror take\n"
                                         "[libx264 @ 0x1] --psnr used with psy on: results will be invalid!\n"
                                         "frame=  5 time=00:00:01.00 bitrate=1 error=0\r"
                                         "[hevc @ 0x2] Invalid NAL unit size (1 > 0).\n"
                                         "%1: could not be read\n"
                                         "Error writing trailer of /out/a.mp4: No space left on device\n")
                              .arg(in);
    // The kept lines stay in order and complete. The path is ignored only while searching, so the
    // second line still names the file. The decoder's line is kept too, although the scan does not
    // call it a failure.
    QCOMPARE(OutputMarkers::problemLines(chunk, {in}),
             (QStringList{"[hevc @ 0x2] Invalid NAL unit size (1 > 0).", in + ": could not be read",
                          "Error writing trailer of /out/a.mp4: No space left on device"}));
}

void TestEngineTables::logFolder_data()
{
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("folder"); // with HOME=/home/u
    QTest::newRow("set") << "/var/state" << "/var/state/reelvane/logs";
    // This row sets the variable to an empty text, which has to lead to the same default below
    // HOME.
    QTest::newRow("unset") << "" << "/home/u/.local/state/reelvane/logs";
    QTest::newRow("relative is ignored") << "state" << "/home/u/.local/state/reelvane/logs";
}

void TestEngineTables::logFolder()
{
    QFETCH(QString, stateHome);
    QFETCH(QString, folder);
    // Both values are put back before the comparison: a failing QCOMPARE leaves the function at
    // once and would hand the made-up home to later tests.
    const QByteArray home = qgetenv("HOME"), state = qgetenv("XDG_STATE_HOME");
    qputenv("HOME", "/home/u");
    qputenv("XDG_STATE_HOME", stateHome.toLocal8Bit());
    const QString found = ConversionLog::folder();
    qputenv("HOME", home);
    qputenv("XDG_STATE_HOME", state);
    QCOMPARE(found, folder);
}

// Every conversion writes a log; the folder never holds more than the newest ones.
void TestEngineTables::logsKeepTheNewest()
{
    QTemporaryDir state;
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    const QString dir = ConversionLog::folder();
    // Opening a file does not create missing folders, so the log folder has to exist before the
    // old logs are written.
    QVERIFY(QDir().mkpath(dir));
    for (int i = 0; i < ConversionLog::kMaxLogs + 2; ++i) {
        // The counter is padded to two digits, so sorting by name is sorting by age.
        QFile f(dir + QStringLiteral("/20260101-0000%1-000-1-old.log").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The constructor writes the log and clears the folder. There are kMaxLogs + 2 old logs and
    // one new one, so three have to go: those ending their stamp in 00, 01 and 02. The one with 03
    // is the oldest that stays.
    const ConversionLog log(QStringLiteral("/card/C0001.MP4"), QStringLiteral("ffmpeg"), {"-i", "/card/C0001.MP4", "a b.mp4"});
    qputenv("XDG_STATE_HOME", old);
    // Sorted by name, so last() is the newest as long as the new log's name sorts behind the
    // made-up ones.
    const QStringList logs = QDir(dir).entryList({"*.log"}, QDir::Files, QDir::Name);
    QCOMPARE(logs.size(), ConversionLog::kMaxLogs);
    QVERIFY(!logs.contains("20260101-000000-000-1-old.log")); // the oldest went
    QVERIFY(!logs.contains("20260101-000002-000-1-old.log"));
    QVERIFY(logs.contains("20260101-000003-000-1-old.log"));
    QCOMPARE(QFileInfo(log.path()).fileName(), logs.last()); // the new one is the newest
    QFile f(log.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Only the argument with a blank is quoted in the command line. If the check fails, the whole
    // log is printed with it.
    QVERIFY2(text.contains("command: ffmpeg -i /card/C0001.MP4 'a b.mp4'"), qPrintable(text));
}

// Conversions started together (several at once from the command line) with
// the same clip name each get a log of their own.
void TestEngineTables::logsOfOneMomentKeepTheirOwnNames()
{
    QTemporaryDir state;
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    const QString dir = ConversionLog::folder();
    // The pointers keep all five logs alive at once, as conversions running side by side would.
    std::vector<std::unique_ptr<ConversionLog>> logs;
    // The sources differ only in their folder, so the clip name alone cannot keep the log names
    // apart.
    for (int i = 0; i < 5; ++i)
        logs.push_back(std::make_unique<ConversionLog>(QStringLiteral("/card%1/C0001.MP4").arg(i), QStringLiteral("ffmpeg"),
                                                       QStringList{}));
    qputenv("XDG_STATE_HOME", old);
    QSet<QString> paths;
    for (const auto &log : logs) {
        // An empty path would pass as one more distinct entry in the set, so it is ruled out
        // first.
        QVERIFY(!log->path().isEmpty());
        paths.insert(log->path());
    }
    QCOMPARE(paths.size(), 5);
    // Five different paths are not enough: each log must also be a file of its own on disk.
    QCOMPARE(QDir(dir).entryList({"*.log"}, QDir::Files).size(), 5);
}

void TestEngineTables::markers()
{
    QFETCH(QString, chunk);
    QFETCH(QString, position);
    QFETCH(bool, failure);
    QFETCH(bool, writeFailed);
    QFETCH(bool, finalLine);
    QFETCH(bool, worthReading);
    // Both echoed paths are passed along for every row, also for rows that do not mention them.
    const ChunkMarkers m = OutputMarkers::scan(
        chunk, {QStringLiteral("/card/terror.MP4"), QStringLiteral("/out/Invalid take_Pro_640x480.partial.mp4")});
    QCOMPARE(m.positionText, position);
    QCOMPARE(m.failure(), failure);
    QCOMPARE(m.writeFailed, writeFailed);
    QCOMPARE(m.finalLine, finalLine);
    QCOMPARE(m.worthReading(), worthReading);
    // The rows with a final line all end at 2.00 seconds, so the value needs no column of its own.
    if (finalLine)
        QCOMPARE(m.finalPositionText, QStringLiteral("00:00:02.00"));
}

// No widget is used, so a main without a GUI is enough and no display is needed. The moc file is
// included because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestEngineTables)
#include "test_engine_tables.moc"
