// SPDX-License-Identifier: GPL-3.0-or-later
// Every track and only the kept seconds, converted for real and judged on the
// output file with ffprobe: microphones, surround, titles, timecode, a proxy
// before the main picture, trimmed, variable-rate and interlaced sources.

#include "EngineHarness.h"
#include "MediaCheck.h"
#include "TestSupport.h"
#include "engine/ConversionLog.h"
#include "engine/EncoderCommandLine.h"
#include "engine/OutputVerifier.h"
#include "engine/SecondsRule.h"
#include "JobTableModel.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace TestSupport;

namespace {

// The streams keep ffprobe's order, which converted() relies on to compare the audio tracks one by
// one. A probe without a "streams" array gives an empty list, so a caller's size check fails
// rather than a read.
QList<QJsonObject> streamsOf(const QJsonObject &probe, const QString &type)
{
    QList<QJsonObject> found;
    for (const QJsonValue &s : probe.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type)
            found << s.toObject();
    return found;
}

// ffprobe writes times such as start_time and duration as JSON strings, so they go through
// toString() first. An absent key, or one that holds a JSON number such as width, gives 0.0 here;
// those are read with toInt() instead.
double number(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().toDouble();
}

// What ffmpeg prints at the end of a run of a filter over the whole file.
QString filterReport(const QString &path, const QString &filter, const QString &stream)
{
    // The stream specifier does two jobs: it is mapped as it stands, and ":a" in it picks the
    // audio filter option. So "0:a:0" runs with -af and "0:v:0" with -vf. The null muxer decodes
    // everything and writes no file.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                                       stream, stream.contains(QLatin1String(":a")) ? QStringLiteral("-af") : QStringLiteral("-vf"),
                                       filter, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    // A run that fails or takes over a minute is not reported here; the report then lacks the
    // filter's summary, and the callers' hasMatch() check fails with the report's end as the
    // message.
    p.waitForFinished(60000);
    // ffmpeg logs to standard error, the filters' statistics included; standard output stays
    // empty.
    return QString::fromUtf8(p.readAllStandardError());
}

}

// Each row builds its own EngineHarness, so queue and output folder start fresh; only the scratch
// home is shared by all the tests.
class TestTracks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest calls this before each data row, not just once per function, so the encoder is chosen
    // anew for every conversion.
    void init() { useRealEncoder(); }
    void converted_data();
    void converted();
    void argumentsFollowTheTracks_data();
    void argumentsFollowTheTracks();
    void audioCellToolTip();
    void outputCheckNamesWhatIsMissing_data();
    void outputCheckNamesWhatIsMissing();

private:
    // A member, so that the folder lasts until the last test has run; its destructor removes it.
    QTemporaryDir m_home;
};

// Runs once, ahead of the first row: the home must be redirected before any harness or log folder
// is used.
void TestTracks::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

// frames and seconds are given separately because neither follows from the other in every row. The
// file name matters too: converted() looks for "trimmed" and "interlaced" in it to decide on the
// extra sound and field checks, so a renamed fixture would lose them.
void TestTracks::converted_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("audioColumn");
    QTest::addColumn<QString>("audio");      // each output audio track "channels/layout", in order
    QTest::addColumn<int>("titles");
    QTest::addColumn<int>("frames");         // the source's frames as recorded
    QTest::addColumn<QString>("rate");       // r_frame_rate for constant rates; empty: not compared
    QTest::addColumn<double>("seconds");     // the presented length
    QTest::addColumn<QString>("timecode");
    QTest::addColumn<QString>("leftOut");

    QTest::newRow("plain") << "hevc_640x480.MP4" << "AAC" << "1/mono" << 0 << 20 << "10/1" << 2.0 << "" << "";
    // ffmpeg writes a 10 fps timecode with one digit for the frame.
    QTest::newRow("four microphones, timecode") << "tracks_four_mics.MOV" << "4 tracks -> AAC"
                                                << "1/mono 1/mono 1/mono 1/mono" << 0 << 10 << "10/1" << 1.0
                                                << "01:00:00:0" << "";
    QTest::newRow("AC-3 5.1") << "tracks_ac3_51.MOV" << "AC-3 5.1 -> AAC" << "6/5.1" << 0 << 10 << "10/1" << 1.0
                              << "" << "";
    QTest::newRow("titles") << "tracks_titles.MP4" << "AAC" << "1/mono" << 1 << 10 << "10/1" << 1.0 << "" << "";
    QTest::newRow("data track") << "tracks_data.MOV" << "AAC" << "1/mono" << 0 << 10 << "10/1" << 1.0 << ""
                                << "left out: 1 data track (gpmd)";
    QTest::newRow("proxy first") << "tracks_proxy_first.MP4" << "AAC" << "1/mono" << 0 << 10 << "10/1" << 1.0 << ""
                                 << "";
    // 65 frames at 10 fps are the 6.5 s that are presented; the seconds cut away must appear in
    // neither number.
    QTest::newRow("trimmed, audio copied") << "tracks_trimmed_aac.MP4" << "AAC" << "1/mono" << 0 << 65 << "10/1"
                                           << 6.5 << "" << "";
    QTest::newRow("trimmed, audio encoded") << "tracks_trimmed_pcm.MOV" << "PCM -> AAC" << "1/mono" << 0 << 65
                                            << "10/1" << 6.5 << "" << "";
    // 84 frames in 2.0 s average 42 fps, which is neither of the two rates, so the rate stays
    // empty and only frame count and length are compared.
    QTest::newRow("variable rate 24 -> 60") << "tracks_vfr.MP4" << "AAC" << "1/mono" << 0 << 84 << "" << 2.0 << ""
                                           << "";
    // 12 frames at 24000/1001 last 0.5005 s, well within the 0.06 s allowed around 0.5.
    QTest::newRow("23.976 fps") << "tracks_rate_24000.MP4" << "AAC" << "1/mono" << 0 << 12 << "24000/1001" << 0.5
                                << "" << "";
    QTest::newRow("120 fps") << "tracks_rate_120.MP4" << "AAC" << "1/mono" << 0 << 60 << "120/1" << 0.5 << "" << "";
    QTest::newRow("interlaced tt") << "tracks_interlaced.MP4" << "AAC" << "1/mono" << 0 << 25 << "25/1" << 1.0 << ""
                                   << "";
}

// Goes the whole way for one fixture: examine, convert, then judge the finished file by ffprobe,
// by a filter run where the row calls for one, and by the conversion's log.
void TestTracks::converted()
{
    QFETCH(QString, file);
    QFETCH(QString, audioColumn);
    QFETCH(QString, audio);
    QFETCH(int, titles);
    QFETCH(int, frames);
    QFETCH(QString, rate);
    QFETCH(double, seconds);
    QFETCH(QString, timecode);
    QFETCH(QString, leftOut);

    EngineHarness h;
    const JobRow &row = h.addExaminedClip(fixture(file));
    QCOMPARE(row.record.audio, audioColumn);
    const QString resolution = row.record.resolution;
    h.prompter.push(1000); // summary
    // The log folder may already hold logs of earlier rows, so its contents are noted before the
    // run and subtracted afterwards to find the new one.
    const QStringList logsBefore = QDir(ConversionLog::folder()).entryList(QDir::Files);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles().size(), 1);
    const QString output = h.outDir + QLatin1Char('/') + h.outputFiles().first();
    QVERIFY2(output.endsWith(QStringLiteral("_HQ_%1.mp4").arg(resolution)), qPrintable(output));
    const QJsonObject probe = probeJson(output);

    // The main picture, whole, progressive, starting at zero.
    const QList<QJsonObject> video = streamsOf(probe, QStringLiteral("video"));
    // Exactly one video stream: a proxy carried along with the main picture would make it two.
    QCOMPARE(video.size(), 1);
    const QJsonObject v = video.first();
    QCOMPARE(v.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    QCOMPARE(QStringLiteral("%1x%2").arg(v.value(QStringLiteral("width")).toInt()).arg(v.value(QStringLiteral("height")).toInt()),
             resolution);
    QCOMPARE(v.value(QStringLiteral("field_order")).toString(), QStringLiteral("progressive"));
    QVERIFY2(std::abs(number(v, "start_time")) < 0.001, qPrintable(v.value(QStringLiteral("start_time")).toString()));
    // At 10 fps a frame lasts 0.1 s, so one frame too many or too few already breaks the 0.06 s
    // limit. At 120 fps the same limit spans seven frames, which is why the frames are counted as
    // well.
    QVERIFY2(std::abs(number(v, "duration") - seconds) <= 0.06,
             qPrintable(QStringLiteral("video %1 s, expected %2").arg(number(v, "duration")).arg(seconds)));
    const int outFrames = v.value(QStringLiteral("nb_frames")).toString().toInt();
    // Integer division: 84 / 50 is 1 and 10 / 50 is 0, raised to 1, so each row here may be off by
    // one frame. Two are allowed only from 100 frames on.
    QVERIFY2(std::abs(outFrames - frames) <= std::max(1, frames / 50),
             qPrintable(QStringLiteral("%1 frames, the source has %2").arg(outFrames).arg(frames)));
    // Compared as text, so the exact fraction has to survive: 24000/1001 must not come out as a
    // rounded 23.976.
    if (!rate.isEmpty())
        QCOMPARE(v.value(QStringLiteral("r_frame_rate")).toString(), rate);
    // The container's length is checked besides the picture's, since a longer sound track would
    // stretch it while the video stream still looks right.
    const QString formatDuration = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString();
    QVERIFY2(std::abs(formatDuration.toDouble() - seconds) <= 0.06, qPrintable(formatDuration));

    // Every audio track, in order, AAC, its channels and layout; none ahead of the picture.
    QStringList found;
    for (const QJsonObject &a : streamsOf(probe, QStringLiteral("audio"))) {
        QCOMPARE(a.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        found << QStringLiteral("%1/%2").arg(a.value(QStringLiteral("channels")).toInt())
                     .arg(a.value(QStringLiteral("channel_layout")).toString());
        // The limit is the verifier's own constant, so this test and the check that runs after a
        // conversion agree on how early sound may start.
        QVERIFY2(number(a, "start_time") >= -OutputVerifier::kEarlyAudioSeconds,
                 qPrintable(a.value(QStringLiteral("start_time")).toString()));
        // One-sided on purpose: sound may end before the picture, but not run past the presented
        // length.
        QVERIFY2(number(a, "duration") <= seconds + 0.06, qPrintable(a.value(QStringLiteral("duration")).toString()));
    }
    // One string compares number, order, channels and layout of the tracks at once; a lost layout
    // would show as "6/" instead of "6/5.1".
    QCOMPARE(found.join(QLatin1Char(' ')), audio);

    const QList<QJsonObject> subtitles = streamsOf(probe, QStringLiteral("subtitle"));
    QCOMPARE(subtitles.size(), titles);
    for (const QJsonObject &s : subtitles)
        QCOMPARE(s.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mov_text"));
    // Data: the timecode track only.
    for (const QJsonObject &d : streamsOf(probe, QStringLiteral("data")))
        QCOMPARE(d.value(QStringLiteral("codec_tag_string")).toString(), QStringLiteral("tmcd"));
    // For the rows with an empty timecode this also demands that none was added.
    QCOMPARE(streamTag(probe, QStringLiteral("video"), QStringLiteral("timecode")), timecode);

    if (file.contains(QLatin1String("trimmed"))) {
        // The cut part was a tone, the kept part is silence.
        const QString report = filterReport(output, QStringLiteral("volumedetect"), QStringLiteral("0:a:0"));
        // volumedetect prints -inf for complete silence, hence the second alternative; the -50 dB
        // bound below leaves room for the faint noise of a lossy encode.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+|-inf) dB")).match(report);
        QVERIFY2(m.hasMatch(), qPrintable(report.right(400)));
        QVERIFY2(m.captured(1) == QLatin1String("-inf") || m.captured(1).toDouble() < -50.0, qPrintable(m.captured(0)));
    }
    if (file.contains(QLatin1String("interlaced"))) {
        // The source's frames read as woven fields; the output's as whole pictures.
        const QString report = filterReport(output, QStringLiteral("idet"), QStringLiteral("0:v:0"));
        // idet pads its counts with blanks, hence the " *" before each number. The first two
        // groups are the frames read as woven, top or bottom field first; of 25 frames at most 25
        // / 4 = 6 may read so.
        const QRegularExpressionMatch m = QRegularExpression(
            QStringLiteral("Multi frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+)")).match(report);
        QVERIFY2(m.hasMatch(), qPrintable(report.right(400)));
        // Left as it came, every frame reads as woven (25 of 25).
        QVERIFY2(m.captured(1).toInt() + m.captured(2).toInt() <= frames / 4, qPrintable(m.captured(0)));
    }

    // The conversion's log says what was left out, once.
    QStringList logs = QDir(ConversionLog::folder()).entryList(QDir::Files);
    for (const QString &old : logsBefore)
        logs.removeAll(old);
    // One conversion writes one log; more or fewer would leave it unclear which one the checks
    // below read.
    QCOMPARE(logs.size(), 1);
    QFile log(ConversionLog::folder() + QLatin1Char('/') + logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    // Without anything left out the words must not appear at all; otherwise the full text must
    // appear exactly once, so a repeated notice fails too.
    if (leftOut.isEmpty())
        QVERIFY(!logText.contains(QLatin1String("left out")));
    else
        QCOMPARE(logText.count(leftOut), 1);
    QVERIFY2(logText.contains(QLatin1String("output check passed")), qPrintable(logText.right(600)));
}

// Covers the options alone, without converting. An empty string means that ffmpeg's own choice of
// streams is already right, as with one picture and one sound track.
void TestTracks::argumentsFollowTheTracks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("filter");     // what goes before the other filters
    QTest::addColumn<QString>("arguments");  // the track options, joined by blanks
    // One video and one AAC track, square, constant, progressive: nothing is added.
    QTest::newRow("plain") << "hevc_640x480.MP4" << "" << "";
    // The sound is PCM, yet no track option is expected: a codec per track (-c:a:0 and so on) is
    // named only where several tracks are mapped.
    QTest::newRow("pcm") << "hevc_pcm.MOV" << "" << "";
    QTest::newRow("four microphones")
        << "tracks_four_mics.MOV" << ""
        << "-map 0:v:0 -map 0:a:0 -map 0:a:1 -map 0:a:2 -map 0:a:3 -c:a:0 aac -c:a:1 aac -c:a:2 aac -c:a:3 aac "
           "-timecode 01:00:00:0";
    // A single track needs no -map, but its layout is named so that the six channels keep their
    // 5.1 arrangement.
    QTest::newRow("AC-3 5.1") << "tracks_ac3_51.MOV" << "" << "-channel_layout:a:0 5.1";
    QTest::newRow("titles") << "tracks_titles.MP4" << "" << "-map 0:v:0 -map 0:a:0 -map 0:s:0 -c:s mov_text";
    // Explicit maps of picture and sound are what keep the data track out.
    QTest::newRow("data") << "tracks_data.MOV" << "" << "-map 0:v:0 -map 0:a:0";
    // Stream numbers count from zero within their type: 0:v:1 is the second video stream, the main
    // picture behind the proxy.
    QTest::newRow("proxy first") << "tracks_proxy_first.MP4" << "" << "-map 0:v:1 -map 0:a:0";
    QTest::newRow("variable rate") << "tracks_vfr.MP4" << "" << "";
    QTest::newRow("23.976 fps") << "tracks_rate_24000.MP4" << "" << "";
    // send_frame gives one whole picture per source frame, so 25 fps stays 25 fps, as converted()
    // expects; one picture per field would double it.
    QTest::newRow("interlaced") << "tracks_interlaced.MP4" << "bwdif=mode=send_frame" << "";
}

void TestTracks::argumentsFollowTheTracks()
{
    QFETCH(QString, file);
    QFETCH(QString, filter);
    QFETCH(QString, arguments);
    EngineHarness h;
    const FileInfo r = h.addExaminedClip(fixture(file)).record;
    QCOMPARE(EncoderCommandLine::deinterlaceFilter(r.tracks), filter);
    QCOMPARE(EncoderCommandLine::trackArguments(r.tracks).join(QLatin1Char(' ')), arguments);
}

void TestTracks::audioCellToolTip()
{
    // The Audio cell's tooltip: each track of the source, then what is left out.
    EngineHarness h;
    // The tooltip counts tracks from 1, whereas ffmpeg's specifiers count from 0.
    QCOMPARE(JobTableModel::audioToolTip(h.addExaminedClip(fixture("tracks_data.MOV")).record.tracks),
             QStringLiteral("1: AAC mono\nleft out: 1 data track (gpmd)"));
    QCOMPARE(JobTableModel::audioToolTip(h.addExaminedClip(fixture("tracks_ac3_51.MOV")).record.tracks),
             QStringLiteral("1: AC-3 5.1"));
    // A source with no sound and nothing left out gives an empty text.
    QCOMPARE(JobTableModel::audioToolTip(h.addExaminedClip(fixture("hevc_silent.MP4")).record.tracks), QString());
}

// Each row makes an output with one known fault and names the problem and the beginning of the
// detail it must give. In the last row -t stands before the first -i and so limits only that
// input: the picture ends at 5.5 s while the sound, taken from the second input, runs its full
// length.
void TestTracks::outputCheckNamesWhatIsMissing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("trimAt");       // > 0: the source is first trimmed there by a stream copy
    QTest::addColumn<QStringList>("encode");   // how the faulty output was made ({src}: the source)
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("detail");
    // No -map here: ffmpeg then picks one video and one audio stream by itself, which is how four
    // microphones become one.
    const QStringList x264{"-i", "{src}", "-c:v", "libx264", "-preset", "ultrafast"};
    // Only the first microphone, as before every track was mapped.
    QTest::newRow("three microphones gone") << "tracks_four_mics.MOV" << 0.0 << (x264 + QStringList{"-c:a", "aac"})
                                            << int(OutputVerifier::Problem::MissingTracks)
                                            << "1 audio tracks, expected 4";
    // Six channels without a layout: the AAC encoder's own channel map.
    QTest::newRow("5.1 without its layout") << "tracks_ac3_51.MOV" << 0.0 << (x264 + QStringList{"-c:a", "aac"})
                                            << int(OutputVerifier::Problem::MissingTracks)
                                            << "audio track 1 has 6 channels without a layout";
    QTest::newRow("titles dropped") << "tracks_titles.MP4" << 0.0 << (x264 + QStringList{"-c:a", "copy"})
                                    << int(OutputVerifier::Problem::MissingTracks) << "0 titles tracks, expected 1";
    // A clip trimmed by 0.3 s and converted as before: the hidden sound comes
    // back ahead of the picture, and the whole lasts within the length's
    // tolerance (as a long trimmed clip's hidden second does).
    QTest::newRow("sound before the picture")
        << "hevc_640x480.MP4" << 0.3 << (x264 + QStringList{"-c:a", "copy", "-avoid_negative_ts", "1"})
        << int(OutputVerifier::Problem::EarlyAudio) << "audio track 1 starts 0.3";
    // A picture shorter than the presented length while the sound runs on.
    QTest::newRow("video stream too short")
        << "tracks_trimmed_aac.MP4" << 0.0
        << QStringList{"-t", "5.5", "-i", "{src}", "-i", "{src}", "-map", "0:v", "-map", "1:a", "-c:v", "libx264",
                       "-preset", "ultrafast", "-c:a", "copy"}
        << int(OutputVerifier::Problem::WrongLength) << "video stream length 5.50 s, expected 6.50 s";
}

// Makes the faulty file with ffmpeg directly, bypassing the engine, and hands it to OutputVerifier
// with the expectations drawn from the source.
void TestTracks::outputCheckNamesWhatIsMissing()
{
    QFETCH(QString, file);
    QFETCH(double, trimAt);
    QFETCH(QStringList, encode);
    QFETCH(int, problem);
    QFETCH(QString, detail);
    EngineHarness h;
    QString source = fixture(file);
    if (trimAt > 0) {
        const QString trimmed = h.outDir + QStringLiteral("/trimmed.mp4");
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                   {"-hide_banner", "-loglevel", "error", "-ss", QString::number(trimAt), "-i", source,
                                    "-c", "copy", trimmed}),
                 0);
        // From here on the trimmed copy is the source, both for the examination and for {src}, so
        // the expected length is the trimmed one.
        source = trimmed;
    }
    const JobRow &row = h.addExaminedClip(source);
    const QString output = h.outDir + QStringLiteral("/faulty.mp4");
    // Replaces the mark in every argument, as a row may name the source twice.
    encode.replaceInStrings(QStringLiteral("{src}"), source);
    QProcess p;
    // scale wants 640:480 where the record says 640x480; the text is copied first because
    // replace() changes it in place. Scaling to the expected size keeps the resolution from being
    // the problem that is found.
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error"} + encode
                                          + QStringList{"-vf", QStringLiteral("scale=%1").arg(QString(row.record.resolution).replace('x', ':')), output});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);

    // What is expected comes from the source's record and tracks, never from the faulty file.
    OutputVerifier verifier(QStringLiteral("ffmpeg"), output,
                            {row.record.resolution, SecondsRule::secondsOf(row.record.duration),
                             OutputVerifier::planFor(row.record.tracks)});
    // Empty until the signal arrives, which tells "not finished yet" from any verdict.
    std::optional<OutputVerifier::Verdict> verdict;
    // Connected before start(), so that even an immediate result is caught; the wait below runs
    // the event loop that lets the verifier work.
    connect(&verifier, &OutputVerifier::finished, this, [&](const OutputVerifier::Verdict &v) { verdict = v; });
    verifier.start();
    QTRY_VERIFY_WITH_TIMEOUT(verdict.has_value(), 30000);
    QCOMPARE(int(verdict->problem), problem);
    // Only the beginning is compared, which leaves further digits open: "starts 0.3" also accepts
    // 0.32.
    QVERIFY2(verdict->detail.startsWith(detail), qPrintable(verdict->detail));
}

QTEST_GUILESS_MAIN(TestTracks)
#include "test_tracks.moc"
