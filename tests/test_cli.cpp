// SPDX-License-Identifier: GPL-3.0-or-later
// reelvane-cli as a user runs it: the built program on the fixture clips,
// with the real encoder, its output lines and its exit status.

#include "LocalizedStrings.h"
#include "OutputCheck.h"
#include "MediaCheck.h"
#include "CliRunner.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

using namespace TestSupport;

namespace {
// What the encoder says about a file (a converted output, for instance).
QString describe(const QString &path)
{
    // ffmpeg given an input and no output prints what it found on standard error and then ends
    // with an error status, so the text is read from there and the status is not looked at. If
    // ffmpeg cannot start, the text is empty and a caller's contains() check fails.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardError());
}

// Hidden entries and folders are listed too, so a forgotten partial or temporary file makes an
// exact comparison fail. The list is sorted by name, and expected lists must be in the same order:
// "HQ(1)" comes before "HQ_" because '(' sorts before '_'.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A file that cannot be opened gives the same empty array as an empty file. processesNaming()
// relies on this: a process that ends between the listing of /proc and the read of its command
// line simply does not match.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Processes still running whose command line names the given text.
QStringList processesNaming(const QString &needle)
{
    QStringList found;
    const QByteArray n = needle.toUtf8();
    // Entries of /proc that are no process, such as "sys", convert to 0 and are passed over. This
    // test program leaves itself out as well, so that it cannot be counted among the processes it
    // looks for.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0 || pid.toInt() == int(::getpid()))
            continue;
        // The kernel separates the arguments by NUL bytes. The search runs on the raw bytes, and
        // the NULs become spaces for the result only. Each result starts with the process id and a
        // space, which the signal test cuts off again to find the process under /proc.
        QByteArray cmd = fileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmd.contains(n))
            found << pid + QLatin1Char(' ') + QString::fromUtf8(cmd.replace('\0', ' '));
    }
    return found;
}
}

// Qt Test runs each slot whose name ends in _data before the slot of the same name without it,
// which then runs once per row. The tests share the scratch home and the runner but convert into
// folders of their own, so one test's output cannot cause a name conflict in another.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test and before the data slots that call text()
    // for their rows.
    void initTestCase();

    void probeShowsEachFixtureShape_data();
    void probeShowsEachFixtureShape();
    void probeLinesFollowTheGivenOrder();

    void convertNamesProfileAndResolution_data();
    void convertNamesProfileAndResolution();
    void convertKeepsThePictureShape_data();
    void convertKeepsThePictureShape();
    void nameConflictAnswers_data();
    void nameConflictAnswers();
    void refusedFilesAndTheRestConverted();
    void leftOutTracksAreSaidOnce();
    void metadataFlagAndSetting_data();
    void metadataFlagAndSetting();
    void damagedSourceAnswers_data();
    void damagedSourceAnswers();
    void signalStopsTheRunAndDeletesThePartialOutput_data();
    void signalStopsTheRunAndDeletesThePartialOutput();
    void terminalAsksAndRedrawsTheProgressLine();
    void ctrlCWhileAQuestionIsOpen();

    void badInput_data();
    void badInput();
    void namesLikeOptions_data();
    void namesLikeOptions();
    void outputFolderNotWritable_data();
    void outputFolderNotWritable();
    void missingOutputFolderInJson();
    void helpAndVersion();

private:
    QString newOutputFolder();

    // The home directory of the program under test, also used by the tests to write its settings
    // file and to read its logs. It lives as long as the test object, because the environment in
    // m_cli refers to its path.
    QTemporaryDir m_home;
    CliRunner m_cli;
    // Keeps the folders behind the paths that newOutputFolder() has handed out.
    QList<QTemporaryDir *> m_dirs;
};

void TestCli::initTestCase()
{
    // Checked first, so that a program that was not built is reported once with its path instead
    // of as a row of failed runs.
    QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
    useScratchHome(m_home.path());
    installTexts();
    // A terminal that can redraw a line.
    m_cli = CliRunner(cliEnvironment(m_home.path())).with(QStringLiteral("TERM"), QStringLiteral("xterm"));
}

QString TestCli::newOutputFolder()
{
    // QTemporaryDir removes its folder when it is destroyed. As a local variable it would take the
    // folder away on return and leave the caller with a path to nothing, so the object is made on
    // the heap and kept in m_dirs.
    auto *dir = new QTemporaryDir;
    m_dirs.append(dir);
    return dir->path();
}

// ---- probe --------------------------------------------------------------------

void TestCli::probeShowsEachFixtureShape_data()
{
    // "size" is the frame as stored, while "defaultResolution" and "choices" are in the size as
    // shown. The two differ for pixels that are not square and for turned frames. A refused row
    // leaves these columns empty or 0, because the test compares none of them once a refusal is
    // given.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("defaultResolution");
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    // Fills the unused columns of refused rows and, as the last column, marks a row as accepted.
    const QString none;
    QTest::newRow("3840x2160") << fixture("hevc_3840x2160.MP4") << "00:00:00.50" << "AAC" << "3840x2160" << 0
                               << "3840x2160" << "3840x2160,1920x1080,960x540" << none;
    QTest::newRow("4096x2160") << fixture("hevc_4096x2160.MP4") << "00:00:00.50" << "AAC" << "4096x2160" << 1
                               << "4096x2160" << "4096x2160,2048x1080,1024x540" << none;
    QTest::newRow("2560x1440") << fixture("hevc_2560x1440.MP4") << "00:00:00.50" << "AAC" << "2560x1440" << 2
                               << "2560x1440" << "2560x1440,1280x720" << none;
    QTest::newRow("1920x1080") << fixture("hevc_1920x1080.MP4") << "00:00:01.00" << "AAC" << "1920x1080" << 3
                               << "1920x1080" << "1920x1080,960x540" << none;
    QTest::newRow("1280x720") << fixture("hevc_1280x720.MP4") << "00:00:01.00" << "AAC" << "1280x720" << 4
                              << "1280x720" << "1280x720,640x360" << none;
    QTest::newRow("640x480") << fixture("hevc_640x480.MP4") << "00:00:02.00" << "AAC" << "640x480" << 5
                             << "640x480" << "640x480" << none;
    // Sizes outside the table: their own size first, then the largest list of the same shape that fits.
    QTest::newRow("2704x1520") << fixture("hevc_2704x1520.MP4") << "00:00:00.50" << "AAC" << "2704x1520" << 2
                               << "2704x1520" << "2704x1520,2560x1440,1280x720" << none;
    // 1440x1080 is 4:3, and so is 640x480, so it takes that row's id 5 and gets its own size
    // followed by 640x480. The 16:9 lists are not offered, although 1280x720 would fit inside the
    // frame.
    QTest::newRow("1440x1080") << fixture("hevc_1440x1080.MP4") << "00:00:00.50" << "AAC" << "1440x1080" << 5
                               << "1440x1080" << "1440x1080,640x480" << none;
    // Shown at another size than stored: pixels 4:3 wide, a frame turned on its side.
    QTest::newRow("1440x1080 SAR 4:3") << fixture("hevc_1440x1080_sar4x3.MP4") << "00:00:00.50" << "AAC"
                                       << "1440x1080" << 3 << "1920x1080" << "1920x1080,960x540" << none;
    // The stored frame is still 1920x1080 and keeps id 3, but a quarter turn makes it 1080x1920 to
    // the viewer. The choices are those of the 1920x1080 row with both sides swapped: 960x540
    // becomes 540x960.
    QTest::newRow("turned -90") << fixture("hevc_turned_270.MP4") << "00:00:00.50" << "AAC" << "1920x1080" << 3
                                << "1080x1920" << "1080x1920,540x960" << none;
    QTest::newRow("pcm audio") << fixture("hevc_pcm.MOV") << "00:00:02.00" << "PCM -> AAC" << "640x480" << 5
                               << "640x480" << "640x480" << none;
    QTest::newRow("no audio") << fixture("hevc_silent.MP4") << "00:00:02.00" << "None" << "640x480" << 5
                              << "640x480" << "640x480" << none;
    QTest::newRow("under Videos") << fixture("Videos/clip in Videos.MP4") << "00:00:02.00" << "AAC" << "640x480"
                                  << 5 << "640x480" << "640x480" << none;
    // Three kinds of refusal follow: a movie with another codec, which is named in the reason, a
    // file without video, and sources that are damaged, not there or a folder. Each has a text of
    // its own, so a mix-up between them fails the comparison.
    QTest::newRow("h264") << fixture("h264.MP4") << none << none << none << 0 << none << none
                          << text("IDS_CLI_NOT_HEVC").arg("H264");
    QTest::newRow("not a movie") << fixture("notes.MP4") << none << none << none << 0 << none << none
                                 << text("IDS_CLI_NO_VIDEO");
    // Damaged recordings: named with their reason, not taken for a file that is no movie.
    QTest::newRow("empty file") << fixture("damaged_empty.MP4") << none << none << none << 0 << none << none
                                << text("IDS_TXT_SOURCE_EMPTY");
    QTest::newRow("cut off before its index") << fixture("damaged_noindex.MP4") << none << none << none << 0 << none
                                              << none << text("IDS_TXT_SOURCE_NO_INDEX");
    QTest::newRow("missing") << fixture("no such clip.MP4") << none << none << none << 0 << none << none
                             << text("IDS_TXT_SOURCE_NO_SUCH_FILE");
    QTest::newRow("folder without movies") << fixture("empty") << none << none << none << 0 << none << none
                            << text("IDS_TXT_SOURCE_IS_FOLDER");
}

void TestCli::probeShowsEachFixtureShape()
{
    QFETCH(QString, file);
    QFETCH(QString, duration);
    QFETCH(QString, audio);
    QFETCH(QString, size);
    QFETCH(int, id);
    QFETCH(QString, defaultResolution);
    QFETCH(QString, choices);
    QFETCH(QString, refusal);
    const QString name = QFileInfo(file).fileName();
    const bool accepted = refusal.isEmpty();

    // Each file alone, so its exit status is its own and the output is its line only.
    const CliResult plain = m_cli.run({"probe", file});
    QCOMPARE(plain.code, accepted ? 0 : 1);
    // arg() fills the lowest numbered markers still open, so the order of the calls matters: the
    // first takes %1 to %4 in one go, the number then takes %5, and the last call %6 and %7. The
    // fields are separated by two spaces, since a value such as "PCM -> AAC" holds single ones.
    QString expected = accepted
        ? QStringLiteral("%1  duration=%2  audio=%3  video=HEVC  size=%4  resolution-id=%5  default=%6  choices=%7\n")
              .arg(name, duration, audio, size).arg(id).arg(defaultResolution, choices)
        : QStringLiteral("%1  %2\n").arg(name, text("IDS_CLI_REFUSED").arg(refusal));
    QCOMPARE(plain.out, expected);

    const CliResult json = m_cli.run({"probe", "--json", file});
    // The form of the output must not change the verdict, so the JSON run has to end with the same
    // status as the plain one.
    QCOMPARE(json.code, plain.code);
    QVERIFY(json.out.endsWith('\n'));
    // One object on one line, ended by a newline, so that a script can read the output line by
    // line.
    QCOMPARE(json.out.count('\n'), 1);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value("path").toString(), file);
    QCOMPARE(o.value("name").toString(), name);
    QCOMPARE(o.value("accepted").toBool(), accepted);
    // A refused file is checked for its path, name and reason; the fields of the picture and sound
    // have no expected values in such a row.
    if (!accepted) {
        QCOMPARE(o.value("reason").toString(), refusal);
        return;
    }
    QCOMPARE(o.value("duration").toString(), duration);
    QCOMPARE(o.value("audio").toString(), audio);
    QCOMPARE(o.value("video").toString(), QStringLiteral("HEVC"));
    // Width and height are the stored ones. For the turned clip they give 1920x1080 while the
    // default resolution below is 1080x1920.
    QCOMPARE(QStringLiteral("%1x%2").arg(o.value("width").toInt()).arg(o.value("height").toInt()), size);
    QCOMPARE(o.value("resolutionId").toInt(), id);
    QCOMPARE(o.value("defaultResolution").toString(), defaultResolution);
    QStringList list;
    for (const QJsonValue &v : o.value("choices").toArray())
        list << v.toString();
    QCOMPARE(list.join(','), choices);
}

void TestCli::probeLinesFollowTheGivenOrder()
{
    // Refused and accepted files alternate, so lines grouped by verdict would be out of place and
    // fail the check.
    const QStringList files{fixture("notes.MP4"), fixture("hevc_1280x720.MP4"), fixture("h264.MP4"),
                            fixture("hevc_640x480.MP4")};
    const CliResult r = m_cli.run(QStringList{"probe"} + files);
    // One refused file is enough for status 1, even with two others accepted. The last check of
    // this test probes the two good clips without the refused ones and expects 0.
    QCOMPARE(r.code, 1);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // The two spaces after the name are part of the comparison, so a longer name with the same
    // beginning does not pass.
    for (int i = 0; i < 4; ++i)
        QVERIFY2(lines[i].startsWith(QFileInfo(files[i]).fileName() + "  "), qPrintable(lines[i]));
    QCOMPARE(m_cli.run({"probe", fixture("hevc_1280x720.MP4"), fixture("hevc_640x480.MP4")}).code, 0);
}

// ---- convert ------------------------------------------------------------------

void TestCli::convertNamesProfileAndResolution_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("crf");   // as the encoder records it inside the file
    QTest::addColumn<QString>("size");

    // The output name is the clip's base name, the profile's short name and the resolution.
    // Without options that is HQ at the clip's own size: hevc_640x480 gives
    // hevc_640x480_HQ_640x480.mp4.
    QTest::newRow("window's default") << QStringList{} << "hevc_640x480_HQ_640x480.mp4" << "crf=15.0" << "640x480";
    QTest::newRow("Pro") << QStringList{"--profile", "Pro"} << "hevc_640x480_Pro_640x480.mp4" << "crf=7.0"
                         << "640x480";
    QTest::newRow("normal, any case") << QStringList{"-p", "normal"} << "hevc_640x480_Normal_640x480.mp4"
                                      << "crf=23.0" << "640x480";
    // The long name holds spaces and a colon and is passed in the "--profile=" form as a single
    // argument. It must lead to the same short name and the same crf as "Pro" does.
    QTest::newRow("internal name") << QStringList{"--profile=H.264 LV0 : Pro Quality"}
                                   << "hevc_640x480_Pro_640x480.mp4" << "crf=7.0" << "640x480";
    QTest::newRow("resolution") << QStringList{"--resolution", "320x240"} << "hevc_640x480_HQ_320x240.mp4"
                                << "crf=15.0" << "320x240";
}

void TestCli::convertNamesProfileAndResolution()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(QString, crf);
    QFETCH(QString, size);
    const QString out = newOutputFolder();
    const CliResult r = m_cli.run(QStringList{"convert", "--output", out} + options + QStringList{fixture("hevc_640x480.MP4")});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // Comparing the whole listing shows two things at once: the output has the right name, and no
    // partial file is left beside it.
    QCOMPARE(filesIn(out), QStringList{output});
    const QString path = out + '/' + output;
    QVERIFY2(r.out.contains("[1/1] hevc_640x480.MP4  " + text("IDS_CLI_CONVERTED").arg(path) + "\n"), qPrintable(r.out));
    // The six numbers are, in order, converted, files given, skipped, failed, refused and not
    // started. Here that is 1 of 1 and four zeros. The other tests fill the same text in the same
    // order.
    QVERIFY(r.out.endsWith(text("IDS_CLI_SUMMARY").arg(1).arg(1).arg(0).arg(0).arg(0).arg(0) + "\n"));
    const QString info = describe(path);
    QVERIFY2(info.contains("Video: h264") && info.contains(size) && info.contains("Audio: aac"), qPrintable(info));
    // The hundredths are left open; the clip lasts two seconds, and the output must too.
    QVERIFY(info.contains("Duration: 00:00:02."));
    // The H.264 encoder stores its settings as plain text in the video stream, so a search through
    // the raw bytes shows which quality was really used. The file name alone would only show which
    // profile was asked for.
    QVERIFY2(fileBytes(path).contains(crf.toLatin1()), qPrintable(crf));
}

void TestCli::convertKeepsThePictureShape_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    // The band ends at row 130 and not at 140, where the picture begins, so that pixels blurred
    // across the edge by scaling and compression do not count.
    QTest::addColumn<QRect>("black"); // a band that must be black; empty: none

    QTest::newRow("portrait, default size") << "hevc_turned_270.MP4" << QStringList{} << "hevc_turned_270_HQ_1080x1920.mp4"
                                            << QRect();
    // 1280x720 fitted into 640x640: 640x360 in the middle, 140 black rows above.
    QTest::newRow("other shape: letterbox") << "hevc_1280x720.MP4" << QStringList{"--resolution", "640x640"}
                                            << "hevc_1280x720_HQ_640x640.mp4" << QRect(0, 0, 640, 130);
}

void TestCli::convertKeepsThePictureShape()
{
    QFETCH(QString, clip);
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(QRect, black);
    const QString out = newOutputFolder();
    const CliResult r = m_cli.run(QStringList{"convert", "--output", out} + options + QStringList{fixture(clip)});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(filesIn(out), QStringList{output});
    const QString path = out + '/' + output;
    const TestSupport::VideoFacts facts = TestSupport::videoFacts(path);
    // The expected size is taken from the output name: the part after the last underscore is
    // "1080x1920.mp4", and the part before its first dot is "1080x1920". This works as long as
    // names end in the resolution and the suffix.
    QCOMPARE(QStringLiteral("%1x%2").arg(facts.width).arg(facts.height), output.section('_', -1).section('.', 0, 0));
    // With square pixels the stored size is also the size shown. Another ratio would make a player
    // stretch a frame that already has the right shape.
    QCOMPARE(facts.sampleAspectRatio, QStringLiteral("1:1"));
    // The turn must be in the pixels themselves. A rotation left in the file would make a player
    // turn the upright picture once more. A file that lists no rotation passes as well.
    for (const double turn : facts.rotations)
        QCOMPARE(turn, 0.0);
    if (!black.isEmpty()) {
        const TestSupport::GrayFrame frame = TestSupport::firstFrame(path, facts.width, facts.height);
        QVERIFY(frame.mean(black) >= 0 && frame.mean(black) < 20);
        // For the 640x640 output this is rows 150 to 489, well inside the picture's rows 140 to
        // 499. It must be bright enough to be a picture, since a wholly black frame would pass the
        // check of the band above it.
        QVERIFY(frame.mean(QRect(0, 150, facts.width, facts.height - 300)) > 40);
    }
}

void TestCli::metadataFlagAndSetting_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("setting");   // the [metadata] keep= line of the settings file, or none
    QTest::addColumn<bool>("kept");
    QTest::newRow("default") << QStringList{} << QString() << true;
    QTest::newRow("setting on") << QStringList{} << "keep=true" << true;
    QTest::newRow("--no-metadata") << QStringList{"--no-metadata"} << QString() << false;
    QTest::newRow("setting off") << QStringList{} << "keep=false" << false;
    // The settings file may be edited by hand, so "off" has to count as no, just like "false".
    QTest::newRow("hand-written off") << QStringList{} << "keep=off" << false;
}

void TestCli::metadataFlagAndSetting()
{
    QFETCH(QStringList, options);
    QFETCH(QString, setting);
    QFETCH(bool, kept);
    const QString settingsPath = m_home.path() + "/config/Reelvane/Reelvane.conf";
    // A settings file left by an earlier row would decide the result of the rows that test the
    // default, so there must be none at the start.
    QVERIFY(!QFileInfo::exists(settingsPath));
    // The check macros return from the function when they fail, which would skip a removal at its
    // end. The destructor runs on those returns too, so the next row finds the folder without a
    // settings file.
    struct RemoveAfter {
        QString path;
        ~RemoveAfter() { QFile::remove(path); }
    } removeAfter{settingsPath};
    // Rows without a setting write no file at all, which tests the program's own default. Where a
    // file is written, it is closed at the end of this block and so is complete on disk before the
    // program starts.
    if (!setting.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath).path()));
        QFile file(settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("[metadata]\n" + setting + "\n").toUtf8());
    }
    // Five seconds of slack, because the time stamps of a file system can be coarser than the
    // clock or lag a little behind it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
    const QString out = newOutputFolder();
    const CliResult r = m_cli.run(QStringList{"convert", "-o", out, "-r", "640x360"} + options
                      + QStringList{fixture("meta_phone.MOV"), fixture("colour_hlg.MP4")});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(filesIn(out), (QStringList{"colour_hlg_HQ_640x360.mp4", "meta_phone_HQ_640x360.mp4"}));

    const QString phone = out + "/meta_phone_HQ_640x360.mp4";
    const QJsonObject meta = probeJson(phone);
    const QDateTime phoneTime = QFileInfo(phone).fileTime(QFileDevice::FileModificationTime);
    if (kept) {
        QCOMPARE(formatTag(meta, "creation_time"), QStringLiteral("2019-06-01T10:20:30.000000Z"));
        QCOMPARE(formatTag(meta, "com.apple.quicktime.location.ISO6709"), QStringLiteral("+48.8584+002.2945+035.000/"));
        QCOMPARE(formatTag(meta, "model"), QStringLiteral("iPhone 12"));
        // Besides the tags, the output file takes over the source's modification time, so that
        // file managers sort it by the recording and not by the conversion.
        QCOMPARE(phoneTime, QFileInfo(fixture("meta_phone.MOV")).fileTime(QFileDevice::FileModificationTime));
    } else {
        // The place can be stored under more than one key, so both are looked up. formatTag() must
        // give nothing for each key in the list, the title included.
        for (const char *key : {"creation_time", "location", "com.apple.quicktime.location.ISO6709", "make", "model", "title"})
            QVERIFY2(formatTag(meta, key).isEmpty(), key);
        // Without metadata the file keeps the time at which it was written, which cannot be
        // earlier than the moment noted before the run.
        QVERIFY(phoneTime >= before);
    }

    // The HLG clip is tone-mapped whatever happens to the metadata: tags and saturation.
    const QString hlg = out + "/colour_hlg_HQ_640x360.mp4";
    const QJsonObject colour = probeJson(hlg);
    // The three tags tell a player how to read the colours. They could say bt709 over pixels that
    // were never converted, so the average saturation of the first frame is compared as well.
    QCOMPARE(streamField(colour, "video", "color_primaries"), QStringLiteral("bt709"));
    QCOMPARE(streamField(colour, "video", "color_transfer"), QStringLiteral("bt709"));
    QCOMPARE(streamField(colour, "video", "color_space"), QStringLiteral("bt709"));
    const double original = firstFrameLevels(fixture("colour_sdr.MP4")).satavg;
    const double converted = firstFrameLevels(hlg).satavg;
    // The measure is the standard-range clip, with 8 percent of tolerance either way: for an
    // original average of 50, a converted one from 46 to 54 passes.
    QVERIFY2(std::abs(converted - original) <= 0.08 * original, qPrintable(QString::number(converted)));
}

void TestCli::nameConflictAnswers_data()
{
    // "files" holds what the first clip leaves in the folder; the second clip's output is added in
    // the test. An empty "line" stands for a first clip that was converted, for which no result
    // line is checked here.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("existingKept");
    QTest::addColumn<QString>("line");     // the file's result line, after its label

    const QString taken = "hevc_640x480_HQ_640x480.mp4";
    QTest::newRow("cancel") << QStringList{"--on-conflict", "cancel"} << 1 << QStringList{taken} << true
                            << text("IDS_CLI_CANCELLED_EXISTS");
    QTest::newRow("no terminal: the default, cancel") << QStringList{} << 1 << QStringList{taken} << true
                                                      << text("IDS_CLI_CANCELLED_EXISTS");
    // The number goes after the profile and before the resolution, and the earlier file stays
    // untouched. Nothing is left undone in this row, so the status is 0, while a skipped file
    // gives 1.
    QTest::newRow("duplicate") << QStringList{"--on-conflict=duplicate"} << 0
                               << QStringList{"hevc_640x480_HQ(1)_640x480.mp4", taken} << true << QString();
    QTest::newRow("skip") << QStringList{"--on-conflict", "skip"} << 1 << QStringList{taken} << true
                          << text("IDS_CLI_SKIPPED_EXISTS");
    // The answer is written in capitals to show that case does not matter.
    QTest::newRow("replace") << QStringList{"--on-conflict", "REPLACE"} << 0 << QStringList{taken} << false
                             << QString();
}

void TestCli::nameConflictAnswers()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QStringList, files);
    QFETCH(bool, existingKept);
    QFETCH(QString, line);
    const QString out = newOutputFolder();
    const QString taken = out + "/hevc_640x480_HQ_640x480.mp4";
    // Plain text that no encoder would produce, so a byte comparison after the run tells whether
    // the file was kept or replaced.
    const QByteArray old("an earlier file of the same name\n");
    {
        // The block closes the file and so writes out its content before the program looks at the
        // folder.
        QFile f(taken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // The second file comes after the conflict: it is converted unless the run was cancelled.
    const CliResult r = m_cli.run(QStringList{"convert", "-o", out} + options
                      + QStringList{fixture("hevc_640x480.MP4"), fixture("hevc_silent.MP4")});
    // Taken from the expected line and not from the options, because the row without options ends
    // in a cancel too.
    const bool cancelled = line == text("IDS_CLI_CANCELLED_EXISTS");
    QStringList expected = files;
    if (!cancelled)
        expected << "hevc_silent_HQ_640x480.mp4";
    expected.sort();
    QCOMPARE(r.code, code);
    QCOMPARE(filesIn(out), expected);
    QCOMPARE(fileBytes(taken) == old, existingKept);
    if (!existingKept)
        QVERIFY(describe(taken).contains("Video: h264"));
    if (expected.contains("hevc_640x480_HQ(1)_640x480.mp4"))
        QVERIFY(describe(out + "/hevc_640x480_HQ(1)_640x480.mp4").contains("Video: h264"));
    if (!line.isEmpty())
        QVERIFY2(r.out.contains("[1/2] hevc_640x480.MP4  " + line + "\n"), qPrintable(r.out));
    if (cancelled) {
        QVERIFY2(r.out.contains("[2/2] hevc_silent.MP4  " + text("IDS_CLI_NOT_CONVERTED_CANCEL")), qPrintable(r.out));
        // Neither file was converted or skipped: the summary says what the lines say.
        QVERIFY2(r.out.contains("0 of 2 files converted, 0 skipped, 0 failed, 0 refused, 2 not started"), qPrintable(r.out));
    }
    // With no terminal to answer from, the user must still be able to see on standard error which
    // file was in the way and which option settles it next time.
    if (options.isEmpty()) // the question was printed with the answer taken and how to give another
        QVERIFY2(r.err.contains(taken) && r.err.contains("--on-conflict"), qPrintable(r.err));
}

void TestCli::refusedFilesAndTheRestConverted()
{
    const QString out = newOutputFolder();
    const CliResult r = m_cli.run({"convert", "-o", out, fixture("missing.MP4"), fixture("empty"), fixture("h264.MP4"),
                       fixture("notes.MP4"), fixture("hevc_1280x720.MP4")});
    QCOMPARE(r.code, 1);
    QCOMPARE(filesIn(out), QStringList{"hevc_1280x720_HQ_1280x720.mp4"});
    const QString refused = text("IDS_CLI_REFUSED");
    QVERIFY2(r.out.contains("missing.MP4  " + refused.arg(text("IDS_TXT_SOURCE_NO_SUCH_FILE")) + "\n"), qPrintable(r.out));
    QVERIFY(r.out.contains("empty  " + refused.arg(text("IDS_TXT_SOURCE_IS_FOLDER")) + "\n"));
    QVERIFY(r.out.contains("h264.MP4  " + refused.arg(text("IDS_CLI_NOT_HEVC").arg("H264")) + "\n"));
    QVERIFY(r.out.contains("notes.MP4  " + refused.arg(text("IDS_CLI_NO_VIDEO")) + "\n"));
    // The label counts the accepted files only, so the fifth argument is number 1 of 1. The
    // summary below counts the files as given: 1 of 5 converted, 4 refused.
    QVERIFY(r.out.contains("[1/1] hevc_1280x720.MP4  " + text("IDS_CLI_CONVERTED").arg(out + "/hevc_1280x720_HQ_1280x720.mp4")));
    QVERIFY(r.out.endsWith(text("IDS_CLI_SUMMARY").arg(1).arg(5).arg(0).arg(0).arg(4).arg(0) + "\n"));

    // Nothing acceptable at all: nothing runs.
    const CliResult none = m_cli.run({"convert", "-o", out, fixture("h264.MP4")});
    // With no file left to convert the summary is still printed, as 0 of 1 converted and 1
    // refused, and the status is 1 like that of any other run with a refused file.
    QCOMPARE(none.code, 1);
    QVERIFY(none.out.endsWith(text("IDS_CLI_SUMMARY").arg(0).arg(1).arg(0).arg(0).arg(1).arg(0) + "\n"));
}

void TestCli::leftOutTracksAreSaidOnce()
{
    // A sensor-log track MP4 cannot hold: said on the result line and in the
    // JSON result, once; a clip with nothing left out says nothing of it.
    const QString leftOut = text("IDS_TXT_LEFT_OUT").arg(text("IDS_TXT_DATA_TRACK").arg("gpmd"));
    const QString out = newOutputFolder();
    const CliResult r = m_cli.run({"convert", "-o", out, fixture("tracks_data.MOV"), fixture("tracks_titles.MP4")});
    // A track that was left out is told to the user but is no failure: both clips count as
    // converted.
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("tracks_data.MOV  " + text("IDS_CLI_CONVERTED").arg(out + "/tracks_data_HQ_320x240.mp4")
                            + "; " + leftOut + "\n"),
             qPrintable(r.out));
    QCOMPARE(r.out.count(leftOut), 1);
    QVERIFY(r.out.contains("tracks_titles.MP4  " + text("IDS_CLI_CONVERTED").arg(out + "/tracks_titles_HQ_320x240.mp4") + "\n"));
    // The output holds the picture and the sound, and no data but the timecode's.
    const QString made = describe(out + "/tracks_data_HQ_320x240.mp4");
    QVERIFY2(made.contains(": Audio: aac") && !made.contains("gpmd"), qPrintable(made));

    const QString jsonOut = newOutputFolder();
    const CliResult j = m_cli.run({"convert", "--json", "-o", jsonOut, fixture("tracks_data.MOV"), fixture("tracks_titles.MP4")});
    QCOMPARE(j.code, 0);
    // The JSON run prints one object per line for several kinds of event. The results are picked
    // out and kept by file name, so the checks below do not depend on which clip finished first.
    QMap<QString, QJsonValue> leftOutOf;
    for (const QString &line : j.out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        if (o.value("event").toString() == QLatin1String("result"))
            leftOutOf.insert(o.value("name").toString(), o.value("leftOut"));
    }
    QCOMPARE(leftOutOf.value("tracks_data.MOV").toString(), leftOut);
    // contains() is needed beside isNull(), because value() gives a null for a name that is not in
    // the map. A result without the key would give an undefined value, for which isNull() is
    // false, so the key must be present and hold null.
    QVERIFY(leftOutOf.contains("tracks_titles.MP4") && leftOutOf.value("tracks_titles.MP4").isNull());
}

void TestCli::damagedSourceAnswers_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("nextConverted");
    QTest::newRow("skip") << QStringList{"--damaged", "skip"} << true;
    QTest::newRow("stop") << QStringList{"--damaged", "stop"} << false;
    QTest::newRow("no terminal: skip") << QStringList{} << true;
}

void TestCli::damagedSourceAnswers()
{
    QFETCH(QStringList, options);
    QFETCH(bool, nextConverted);
    // A damaged HEVC stream: the probe still finds HEVC, the decoder reports errors.
    const QString src = newOutputFolder();
    // The damaged copy lies in a folder of its own, which keeps it out of the listing of the
    // output folder.
    const QString damaged = src + "/damaged.MP4";
    QByteArray bytes = fileBytes(fixture("hevc_640x480.MP4"));
    // Makes sure that the damaged stretch fits. A file of 20001 bytes would be overwritten from
    // byte 6667 to byte 10666, with both ends left as they are, so the container around the stream
    // stays readable.
    QVERIFY(bytes.size() > 20000);
    // The fixed seed gives the same noise in each run, so the decoder meets the same damage every
    // time.
    QRandomGenerator noise(7);
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 4000; ++i)
        bytes[i] = char(noise.bounded(256));
    {
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString out = newOutputFolder();
    const CliResult r = m_cli.run(QStringList{"convert", "-o", out} + options + QStringList{damaged, fixture("hevc_1280x720.MP4")});
    // The status is 1 in each row: a failed file counts even when the run goes on and converts the
    // next one.
    QCOMPARE(r.code, 1);
    // Named as a damaged source with where the decoder met the damage, not as an encoder error.
    const QRegularExpressionMatch failed = QRegularExpression(
        QRegularExpression::escape("[1/2] damaged.MP4  " + text("IDS_CLI_FAILED_DAMAGED")) + " \\((.+)\\)\n").match(r.out);
    QVERIFY2(failed.hasMatch(), qPrintable(r.out));
    // The text in the brackets must be the whole message, with the position as minutes and
    // two-digit seconds such as "0:01". The exact time is left open, because it depends on where
    // the decoder notices the damage.
    QVERIFY2(QRegularExpression("^" + text("IDS_TXT_DECODING_ERRORS_AT").arg("\\d+:\\d\\d") + "$").match(failed.captured(1)).hasMatch(),
             qPrintable(failed.captured(1)));
    // The failed conversion leaves nothing behind under either answer. With "stop" the second clip
    // is not begun either, so the folder stays empty.
    QCOMPARE(filesIn(out), nextConverted ? QStringList{"hevc_1280x720_HQ_1280x720.mp4"} : QStringList{});
    if (!nextConverted)
        QVERIFY(r.out.contains("[2/2] hevc_1280x720.MP4  " + text("IDS_CLI_NOT_CONVERTED_STOP")));
    // With "skip" this reads 1 of 2 converted, 1 failed, 0 not started; with "stop" it is 0 of 2,
    // 1 failed, 1 not started.
    QVERIFY(r.out.endsWith(text("IDS_CLI_SUMMARY").arg(nextConverted ? 1 : 0).arg(2).arg(0).arg(1).arg(0).arg(nextConverted ? 0 : 1) + "\n"));
}

void TestCli::signalStopsTheRunAndDeletesThePartialOutput_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("wholeGroup");
    QTest::addColumn<int>("exitStatus"); // 128 + the signal's number, as shells report it
    // Ctrl+C reaches every process of the terminal's foreground group, the encoder too.
    QTest::newRow("Ctrl+C") << int(SIGINT) << true << 130;
    // SIGTERM and SIGHUP are sent to the program alone, so here the program has to end the encoder
    // itself. The statuses are 128 + 15 = 143 and 128 + 1 = 129.
    QTest::newRow("SIGTERM") << int(SIGTERM) << false << 143;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false << 129;
}

void TestCli::signalStopsTheRunAndDeletesThePartialOutput()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, wholeGroup);
    QFETCH(int, exitStatus);
    const QString out = newOutputFolder();
    // Started directly and not through the runner, because the test has to send a signal and look
    // at the encoder while the program is still working.
    QProcess p;
    p.setProcessEnvironment(m_cli.environment());
    // Runs in the child before the program starts and makes it the leader of a new process group,
    // whose number is its process id. A signal to that group then reaches the program and the
    // encoder it starts, but not this test.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    // Upscaling the 20-second clip keeps the encoder busy for several seconds.
    p.start(cliPath(), {"convert", "-o", out, "-r", "1920x1080", fixture("hevc_long.MP4"), fixture("hevc_640x480.MP4")});
    QVERIFY(p.waitForStarted());
    p.closeWriteChannel();
    const QString partial = out + "/hevc_long_HQ_1920x1080.partial.mp4";
    // A partial file with content shows that the encoder is writing, so the signal arrives in the
    // middle of a conversion and not before its start.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partial).size() > 0, 60000);
    // The encoder reads no terminal and no pipe of ours: its keys would end the conversion early.
    const QStringList encoders = processesNaming(partial);
    // The encoder is found by the partial file's path on its command line. Exactly one must match,
    // since the following checks read that process's entries under /proc.
    QCOMPARE(encoders.size(), 1);
    const QString encoder = "/proc/" + encoders.first().section(' ', 0, 0);
    QCOMPARE(QFile::symLinkTarget(encoder + "/fd/0"), QStringLiteral("/dev/null"));
    // Nothing blocked, nothing ignored but what ffmpeg itself ignores: the
    // signal ends the encoder at once, not the SIGKILL that follows seconds later.
    QFile status(encoder + "/status");
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray statusText = status.readAll();
    // The line breaks on both sides make this a match of the whole line, so a mask with any bit
    // set fails.
    QVERIFY2(statusText.contains("\nSigBlk:\t0000000000000000\n"), statusText.constData());
    // Noted now because QProcess gives 0 once the program has ended, and the name of the log file
    // is looked up by this number later.
    const pid_t pid = pid_t(p.processId());
    // A negative number addresses the process group, which exists under this id because of the
    // modifier set above.
    QCOMPARE(::kill(wholeGroup ? -pid : pid, signalNumber), 0);
    // The result line comes once the partial output is gone.
    QString stdoutText;
    const QString interrupted = "[1/2] hevc_long.MP4  " + text("IDS_CLI_INTERRUPTED_FILE") + "\n";
    bool partialAtTheLine = false;
    // The output is read piece by piece so that the partial file can be looked for as soon as the
    // line shows up. If the line does not come, waitForReadyRead() returns false at the time limit
    // or at the program's end, and the check of the full text below fails.
    while (!stdoutText.contains(interrupted) && p.waitForReadyRead(30000)) {
        stdoutText += QString::fromUtf8(p.readAllStandardOutput());
        if (stdoutText.contains(interrupted))
            partialAtTheLine = QFileInfo::exists(partial);
    }
    QVERIFY2(!partialAtTheLine, qPrintable(stdoutText));
    QVERIFY(p.waitForFinished(30000));
    stdoutText += QString::fromUtf8(p.readAllStandardOutput());
    // The encoder ended at once, long before its end of the movie: of the signal
    // (ffmpeg's own exit status for it) or killed by us, whose partial goes anyway.
    const QStringList logs = QDir(m_home.path() + "/.local/state/reelvane/logs")
                                 .entryList({QStringLiteral("*-%1-hevc_long.log").arg(pid)});
    // The pattern holds the program's process id and the clip's base name, so logs of other runs
    // in the same home and of the second clip do not match.
    QCOMPARE(logs.size(), 1);
    QFile log(m_home.path() + "/.local/state/reelvane/logs/" + logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    QVERIFY2(logText.contains("encoder exited with status 255") || logText.contains("encoder killed: the run ended"),
             qPrintable(logText.right(600)));
    const QRegularExpressionMatchIterator times = QRegularExpression("time=00:00:(\\d\\d)").globalMatch(logText);
    // The loop keeps the last position the encoder reported. The clip lasts 20 seconds, so a value
    // below 19 means that the encoder was stopped and did not simply reach the end.
    int lastSecond = -1;
    for (QRegularExpressionMatchIterator it = times; it.hasNext();)
        lastSecond = it.next().captured(1).toInt();
    // A killed encoder may not have printed its first position yet (-1): it ended all the earlier.
    QVERIFY2(lastSecond < 19, qPrintable(logText.right(600)));
    // A program killed by the signal would be reported as a crash. It must catch the signal, clean
    // up and then leave with the status by itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitStatus);
    QCOMPARE(filesIn(out), QStringList{});
    // No process may still name the output folder, which an encoder left running on its own would
    // do.
    QCOMPARE(processesNaming(out), QStringList{});
    QVERIFY2(stdoutText.contains("[1/2] hevc_long.MP4  " + text("IDS_CLI_INTERRUPTED_FILE") + "\n"), qPrintable(stdoutText));
    QVERIFY(stdoutText.contains("[2/2] hevc_640x480.MP4  " + text("IDS_CLI_NOT_CONVERTED_SIGNAL") + "\n"));
    // The interrupted clip is counted apart from the failed ones: 0 of 2 converted, 0 failed, 1
    // not started, and then 1 interrupted in the part added for the signal.
    QVERIFY(stdoutText.endsWith(text("IDS_CLI_SUMMARY").arg(0).arg(2).arg(0).arg(0).arg(0).arg(1) + "; "
                                + text("IDS_CLI_SUMMARY_SIGNAL").arg(1) + "\n"));
}

void TestCli::terminalAsksAndRedrawsTheProgressLine()
{
    // script(1) gives the program a terminal of its own.
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        QSKIP("script(1) is not installed");
    const QString out = newOutputFolder();
    {
        // An empty file under the default output name is enough to make the program ask.
        QFile f(out + "/hevc_long_HQ_640x480.mp4");
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QProcess p;
    p.setProcessEnvironment(m_cli.environment());
    // script(1) takes the command as one string and hands it to a shell, so each word is put in
    // single quotes to keep spaces in paths together. Its options -q and -e turn off its own
    // messages and pass on the program's exit status.
    QStringList command{cliPath(), "convert", "-o", out, fixture("hevc_long.MP4")};
    for (QString &word : command)
        word = "'" + word + "'";
    // exec: the shell script(1) starts must not stay between the terminal and the program
    // (dash, as /bin/sh, would itself die of the Ctrl+C and report 130).
    p.start(script, {"-qec", "exec " + command.join(' '), "/dev/null"});
    QVERIFY(p.waitForStarted());
    // The answer may be sent before the question is on the screen; it waits as terminal input
    // until the program reads it.
    p.write("2\n"); // Keep Both
    QVERIFY(p.waitForFinished(120000));
    // On a terminal, standard output and standard error arrive as one stream, so the question and
    // the progress lines are both found in this text.
    const QString screen = QString::fromUtf8(p.readAll());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(screen.contains(text("IDS_TXT_POPUP_SAMENAME")) && screen.contains("1) Cancel")
                 && screen.contains("4) Replace"),
             qPrintable(screen));
    // A carriage return and the sequence that erases to the end of the line come before the label.
    // The progress is thus drawn over the old line, and a shorter text leaves no remains of a
    // longer one.
    QVERIFY(screen.contains("\r\x1b[K[1/1] hevc_long.MP4  "));
    QVERIFY(screen.contains(" %  "));
    // The answer 2 keeps the earlier file and adds the new one with "(1)" in its name.
    QCOMPARE(filesIn(out), (QStringList{"hevc_long_HQ(1)_640x480.mp4", "hevc_long_HQ_640x480.mp4"}));
}

void TestCli::ctrlCWhileAQuestionIsOpen()
{
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        QSKIP("script(1) is not installed");
    const QString out = newOutputFolder();
    {
        QFile f(out + "/hevc_640x480_HQ_640x480.mp4");
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QProcess p;
    p.setProcessEnvironment(m_cli.environment());
    QStringList command{cliPath(), "convert", "-o", out, fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4")};
    for (QString &word : command)
        word = "'" + word + "'";
    // exec: the shell script(1) starts must not stay between the terminal and the program
    // (dash, as /bin/sh, would itself die of the Ctrl+C and report 130).
    p.start(script, {"-qec", "exec " + command.join(' '), "/dev/null"});
    QVERIFY(p.waitForStarted());
    QByteArray screen;
    // The macro evaluates its condition again and again. Each readAll() returns only what is new,
    // so the text is added up in "screen". Waiting for the last choice makes sure that the whole
    // question is out before the key is sent.
    QTRY_VERIFY_WITH_TIMEOUT((screen += p.readAll()).contains("4) Replace"), 30000);
    // The terminal turns this byte into SIGINT for its foreground processes, as it does for the
    // real key, so the status below is 128 + 2 = 130.
    p.write("\x03"); // Ctrl+C typed on the terminal
    QVERIFY(p.waitForFinished(30000));
    screen += p.readAll();
    QCOMPARE(p.exitCode(), 130);
    // The second file may still have been examined when the signal came.
    const QString stopped = text("IDS_CLI_NOT_CONVERTED_SIGNAL");
    const QString notExamined = text("IDS_CLI_REFUSED").arg(text("IDS_CLI_NOT_EXAMINED_SIGNAL"));
    // Both outcomes are right. If the second clip was examined in time, both are listed as not
    // converted, numbered of 2. If not, it is listed as refused because it was not examined, and
    // the first clip is then number 1 of 1.
    const bool secondExamined = screen.contains(("[2/2] hevc_1280x720.MP4  " + stopped).toUtf8());
    QVERIFY2(secondExamined ? screen.contains(("[1/2] hevc_640x480.MP4  " + stopped).toUtf8())
                            : screen.contains(("hevc_1280x720.MP4  " + notExamined).toUtf8())
                                  && screen.contains(("[1/1] hevc_640x480.MP4  " + stopped).toUtf8()),
             screen.constData());
    // Only the file placed here beforehand remains: an interrupted question must not count as an
    // answer.
    QCOMPARE(filesIn(out), QStringList{"hevc_640x480_HQ_640x480.mp4"});
}

// ---- bad input ----------------------------------------------------------------

void TestCli::namesLikeOptions_data()
{
    // As "probe *" or "convert -o out *" hands them over in a folder holding such files.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // The name that must appear in the usage error. Where it is empty, the code decides what is
    // checked: 0 for a run that takes the names as files, 1 for the output folder that does not
    // exist.
    QTest::addColumn<QString>("named"); // the word the usage error names; empty: no error
    QTest::newRow("probe, -h...") << QStringList{"probe", "-hv.MP4", "clip.MP4"} << 2 << "-hv.MP4";
    QTest::newRow("probe, -v...") << QStringList{"probe", "-video.mp4"} << 2 << "-video.mp4";
    // An option is recognised after the first file name too, so the position of such a name in the
    // list does not help it through.
    QTest::newRow("convert, -h... after the files") << QStringList{"convert", "-o", "{out}", "clip.MP4", "-hv.MP4"} << 2
                                                   << "-hv.MP4";
    QTest::newRow("--h...") << QStringList{"probe", "--hv.MP4"} << 2 << "--hv.MP4";
    // After "--" each word is a file name, whatever it begins with.
    QTest::newRow("after --") << QStringList{"probe", "--", "-hv.MP4", "-video.mp4"} << 0 << QString();
    QTest::newRow("as ./") << QStringList{"probe", "./-hv.MP4"} << 0 << QString();
    // -o takes the next word as its value even when it starts with a dash. "-out" is therefore
    // looked up as a folder, which gives status 1 for a folder that is not there and not 2 for an
    // unknown option.
    QTest::newRow("value of -o") << QStringList{"convert", "-o", "-out", "clip.MP4"} << 1 << QString();
}

void TestCli::namesLikeOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, named);
    QTemporaryDir dir;
    // Copies of a good clip, so the rows that take these names as files can end with status 0.
    for (const char *name : {"-hv.MP4", "-video.mp4", "clip.MP4"})
        QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), dir.filePath(name)));
    const QString out = newOutputFolder();
    args.replaceInStrings("{out}", out);
    QProcess p;
    p.setProcessEnvironment(m_cli.environment());
    // The names are given without a folder, as a shell pattern would give them, so the program has
    // to run where the files are.
    p.setWorkingDirectory(dir.path());
    p.start(cliPath(), args);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitCode() == code, qPrintable(stdoutText + err));
    if (!named.isEmpty()) {
        QVERIFY2(err.startsWith("reelvane-cli: " + text("IDS_CLI_ERR_UNKNOWN_OPTION").arg(named) + "\n"), qPrintable(err));
        // The message shows both ways out: the name with "./" before it and the "--" separator.
        QVERIFY(err.contains("./" + named) && err.contains(" -- "));
        QVERIFY(stdoutText.isEmpty()); // neither the help nor the version
        QCOMPARE(filesIn(out), QStringList{});
    } else if (code == 0) {
        // The file's own line must be there, and the help must not: "-hv.MP4" begins like the
        // option -h.
        QVERIFY2(stdoutText.contains("-hv.MP4") && !stdoutText.contains("Usage:"), qPrintable(stdoutText));
    } else {
        QVERIFY2(err.contains(text("IDS_CLI_ERR_OUTPUT_MISSING").arg("-out")), qPrintable(err));
    }
}

void TestCli::badInput_data()
{
    // {out} is a fresh output folder, {clip} a good clip, {file} an ordinary file.
    QTest::addColumn<QStringList>("args");
    // Status 2 means that the command line itself is wrong. Status 1 means that it is well formed
    // but a folder or a file it names cannot be used.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QString clip = "{clip}";
    const QStringList convert{"convert", "-o", "{out}"};
    QTest::newRow("nothing") << QStringList{} << 2 << text("IDS_CLI_ERR_NO_COMMAND");
    QTest::newRow("unknown command") << QStringList{"transcode", clip} << 2
                                     << text("IDS_CLI_ERR_UNKNOWN_COMMAND").arg("transcode");
    QTest::newRow("probe without files") << QStringList{"probe", "--json"} << 2 << text("IDS_CLI_ERR_NO_FILES");
    QTest::newRow("convert without files") << convert << 2 << text("IDS_CLI_ERR_NO_FILES");
    QTest::newRow("convert without output") << QStringList{"convert", clip} << 2 << text("IDS_CLI_ERR_NO_OUTPUT");
    QTest::newRow("unknown option") << QStringList{"probe", "--fast", clip} << 2
                                    << text("IDS_CLI_ERR_UNKNOWN_OPTION").arg("--fast");
    // -o exists, but not for probe. The message names both the option and the command and is not
    // the one for an unknown option.
    QTest::newRow("option of the other command") << QStringList{"probe", "-o", "{out}", clip} << 2
                                                 << text("IDS_CLI_ERR_OPTION_NOT_FOR").arg("-o", "probe");
    // The option is the last word, so nothing is left to be its value; the clip before it is not
    // taken.
    QTest::newRow("value missing") << QStringList{"convert", clip, "--output"} << 2
                                   << text("IDS_CLI_ERR_MISSING_VALUE").arg("--output");
    QTest::newRow("value to a flag") << QStringList{"probe", "--json=yes", clip} << 2
                                     << text("IDS_CLI_ERR_NO_VALUE").arg("--json");
    QTest::newRow("metadata flag to probe") << QStringList{"probe", "--no-metadata", clip} << 2
                                            << text("IDS_CLI_ERR_OPTION_NOT_FOR").arg("--no-metadata", "probe");
    QTest::newRow("unknown profile") << convert + QStringList{"--profile", "Ultra", clip} << 2
                                     << text("IDS_CLI_ERR_PROFILE")
                                            .arg("Ultra", "H.264 LV0 : Pro Quality\", \"H.264 LV1 : Best Quality\", "
                                                          "\"H.264 LV2 : Normal Quality");
    // These cover a side left out, a capital X, an odd width, zero, a sign, a third part and
    // spaces. 62x62 and 64x8194 are well formed and even, so they are refused for their range: one
    // side too small, one too large.
    for (const char *bad : {"1920", "1920x", "x1080", "1920X1080", "1921x1080", "0x0", "9000x5000", "-640x480",
                            "640x480x2", "640 x 480", "62x62", "64x8194", " 640x480"})
        QTest::newRow(qPrintable(QStringLiteral("resolution %1").arg(bad)))
            << convert + QStringList{"--resolution", bad, clip} << 2 << text("IDS_CLI_ERR_RESOLUTION").arg(bad);
    QTest::newRow("conflict answer") << convert + QStringList{"--on-conflict", "overwrite", clip} << 2
                                     << text("IDS_CLI_ERR_ANSWER").arg("--on-conflict", "overwrite", "cancel, duplicate, skip, replace");
    QTest::newRow("error answer") << convert + QStringList{"--on-error", "retry", clip} << 2
                                  << text("IDS_CLI_ERR_ANSWER").arg("--on-error", "retry", "stop, skip");
    // 0 and 17 lie just outside the allowed 1 to 16, and the message names the upper limit. A
    // sign, a fraction, a leading space and letters after a word are refused as well.
    for (const char *bad : {"0", "17", "-1", "two", "2.5", " 2", "autox"})
        QTest::newRow(qPrintable(QStringLiteral("jobs %1").arg(bad)))
            << convert + QStringList{"--jobs", bad, clip} << 2 << text("IDS_CLI_ERR_JOBS").arg(bad).arg(16);
    QTest::newRow("jobs to probe") << QStringList{"probe", "--jobs", "2", clip} << 2
                                   << text("IDS_CLI_ERR_OPTION_NOT_FOR").arg("--jobs", "probe");
    // The placeholder stands in the expected message too, because the folder's path is not known
    // until the test runs.
    QTest::newRow("output folder missing") << QStringList{"convert", "-o", "{out}/gone", clip} << 1
                                           << text("IDS_CLI_ERR_OUTPUT_MISSING").arg("{out}/gone");
    QTest::newRow("output folder is a file") << QStringList{"convert", "-o", "{file}", clip} << 1
                                             << text("IDS_CLI_ERR_OUTPUT_NOT_FOLDER").arg("{file}");
    QTest::newRow("missing file") << convert + QStringList{"{out}/none.MP4"} << 1 << text("IDS_TXT_SOURCE_NO_SUCH_FILE");
    QTest::newRow("folder as a file") << convert + QStringList{"{out}"} << 1 << text("IDS_TXT_SOURCE_IS_FOLDER");
}

void TestCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString out = newOutputFolder();
    const QString file = out + "/ordinary.txt";
    // Creates an empty file. The temporary object closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    // The string is passed by value, so the replacements change a copy. Arguments and message go
    // through the same function and therefore name the same paths.
    auto fill = [&](QString s) {
        return s.replace("{out}", out).replace("{clip}", fixture("hevc_640x480.MP4")).replace("{file}", file);
    };
    for (QString &a : args)
        a = fill(a);
    message = fill(message);
    const CliResult r = m_cli.run(args);
    QCOMPARE(r.code, code);
    // Both streams are searched, because usage and folder errors go to standard error while a
    // refused file is reported on standard output.
    QVERIFY2((r.err + r.out).contains(message), qPrintable(r.err + r.out));
    if (code == 2) { // one line, then how to get help
        QVERIFY2(r.err.startsWith("reelvane-cli: "), qPrintable(r.err));
        QVERIFY(r.err.contains("--help"));
        // Standard output stays empty, but for the summary a script under --json reads.
        if (args.contains("--json")) {
            const QJsonObject summary = QJsonDocument::fromJson(r.out.toUtf8()).object();
            QCOMPARE(summary.value("code").toString(), QStringLiteral("usage"));
            QCOMPARE(summary.value("exitStatus").toInt(), 2);
        } else {
            QCOMPARE(r.out, QString());
        }
    }
    // The listing is filtered because the folder holds the ordinary file made above. No row may
    // leave a converted movie.
    QCOMPARE(filesIn(out).filter(".mp4"), QStringList{});
}

void TestCli::outputFolderNotWritable_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("--json") << true;
}

void TestCli::outputFolderNotWritable()
{
    QFETCH(bool, json);
    const QString out = newOutputFolder();
    // The locked folder lies inside a temporary one, so the change of its permissions touches
    // nothing else.
    QString folder = out + "/locked";
    QVERIFY(QDir().mkdir(folder));
    bool mounted = false;
    if (::geteuid() == 0) {
        // Root writes through permission bits; a read-only mount stops it.
        mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        if (!mounted)
            QSKIP("running as root and cannot mount a read-only folder here");
    } else {
        // Reading and entering stay allowed, so the folder can be listed but no file can be
        // created in it. The program thus meets a folder that exists and still has to refuse it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const CliResult r = m_cli.run(QStringList{"convert", "-o", folder} + (json ? QStringList{"--json"} : QStringList{})
                      + QStringList{fixture("hevc_640x480.MP4")});
    // Undone right after the run and before the checks: a failing check returns at once and would
    // otherwise leave the mount or the locked folder behind.
    if (mounted)
        ::umount(QFile::encodeName(folder).constData());
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(r.code, 1);
    const QString problem = text("IDS_CLI_ERR_OUTPUT_NOT_WRITABLE").arg(folder);
    // The message on standard error is the same with and without --json, and it is the whole of
    // what is printed there.
    QCOMPARE(r.err, "reelvane-cli: " + problem + "\n");
    // The summary is compared byte for byte, with its keys in alphabetical order. To quote the
    // reason as JSON does, it is written as an array of one element, and the brackets are cut off:
    // ["text"] becomes "text" with its quotes.
    if (json)
        QCOMPARE(r.out, QStringLiteral("{\"alreadyConverted\":0,\"code\":\"folder-refused\",\"converted\":0,\"event\":\"summary\",\"exitStatus\":1,"
                                       "\"failed\":0,\"files\":1,\"interrupted\":0,\"notStarted\":1,\"reason\":%1,"
                                       "\"refused\":0,\"salvaged\":0,\"schema\":1,\"signal\":null,\"skipped\":0}\n")
                            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{problem}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    else
        QCOMPARE(r.out, QString());
}

// The script reading only standard output learns of a folder that is not there too.
void TestCli::missingOutputFolderInJson()
{
    // The parent folder exists and the last part does not, and both clips are good, so the folder
    // is the single reason to refuse.
    const QString folder = newOutputFolder() + "/gone";
    const CliResult r = m_cli.run({"convert", "--json", "-o", folder, fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4")});
    QCOMPARE(r.code, 1);
    // The whole output is parsed as one document. A further line would make the parse fail, leave
    // an empty object and fail the first comparison.
    const QJsonObject summary = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(summary.value("event").toString(), QStringLiteral("summary"));
    QCOMPARE(summary.value("code").toString(), QStringLiteral("folder-refused"));
    QCOMPARE(summary.value("reason").toString(), text("IDS_CLI_ERR_OUTPUT_MISSING").arg(folder));
    QCOMPARE(summary.value("files").toInt(), 2);
    // No clip was begun, so both count as not started and neither as refused or failed.
    QCOMPARE(summary.value("notStarted").toInt(), 2);
    QCOMPARE(summary.value("converted").toInt(), 0);
    QCOMPARE(summary.value("exitStatus").toInt(), 1);
}

void TestCli::helpAndVersion()
{
    const CliResult help = m_cli.run({"--help"});
    QCOMPARE(help.code, 0);
    // The help was asked for, so it goes to standard output with status 0, exactly as the text has
    // it.
    QCOMPARE(help.out, text("IDS_CLI_HELP"));
    QVERIFY(help.out.contains("--on-conflict") && help.out.contains("Exit status"));
    QCOMPARE(m_cli.run({"convert", "--bogus", "-h"}).out, help.out); // help wins over everything else
    QCOMPARE(m_cli.run({"help"}).out, help.out);
    const CliResult version = m_cli.run({"--version"});
    QCOMPARE(version.code, 0);
    // The macro must be a string literal, since it is joined with its neighbours when the code is
    // compiled.
    QCOMPARE(version.out, QStringLiteral("reelvane-cli " REELVANE_VERSION "\n"));
    // The version, too, is given after a command and without any file, where probe alone would be
    // a usage error.
    QCOMPARE(m_cli.run({"probe", "-v"}).out, version.out);
}

// The main function made here creates an application object without a graphical interface, so the
// test runs without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
