// SPDX-License-Identifier: GPL-3.0-or-later
// Every recorded frame once, at its own time: sources whose picture starts
// late, with a gap in their timestamps, or whose sound starts before the
// picture, converted by reelvane-cli with the real encoder and judged on the
// output with ffprobe; and the output check that counts the frames.

#include "CliRunner.h"
#include "MediaCheck.h"
#include "TestSupport.h"
#include "engine/OutputVerifier.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

const QString kSize = QStringLiteral("160x90");

// The stream facts of the first stream of a type.
struct Facts {
    qint64 frames = 0;
    double start = -1;
    double duration = -1;
};

Facts factsOf(const QString &path, const QString &type)
{
    const QJsonObject s = firstStream(probeJson(path), type);
    return {s.value(QStringLiteral("nb_frames")).toString().toLongLong(),
            s.value(QStringLiteral("start_time")).toString().toDouble(),
            s.value(QStringLiteral("duration")).toString().toDouble()};
}

}

class TestFrameExact : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void framesAndOffsetsKept_data();
    void framesAndOffsetsKept();
    void outputCheckCountsFrames_data();
    void outputCheckCountsFrames();

private:
    QString source(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    QString m_outDir;
};

void TestFrameExact::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_home.isValid());
    m_outDir = m_dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_outDir));
    const QStringList x265{"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-tag:v", "hvc1"};
    // 4 s of picture and tone at 25 and 30 fps, AAC and PCM sound.
    for (const QString rate : {"25", "30"})
        QVERIFY(runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=" + kSize + ":rate=" + rate, "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=48000", "-t", "4"}
                          + x265 + QStringList{"-c:a", "aac", source("whole" + rate + ".mp4")}));
    QVERIFY(runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=" + kSize + ":rate=25", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=48000", "-t", "4"}
                      + x265 + QStringList{"-c:a", "pcm_s16le", source("whole25.mov")}));
    // The picture shifted against the sound by a stream copy, as cameras record it.
    const auto shifted = [&](const QString &from, double videoAt, const QString &to) {
        return runFfmpeg({"-itsoffset", QString::number(videoAt), "-i", source(from), "-i", source(from), "-map", "0:v",
                          "-map", "1:a", "-c", "copy", source(to)});
    };
    QVERIFY(shifted("whole25.mp4", 0.022, "C0001.MP4"));
    QVERIFY(shifted("whole30.mp4", 0.066, "GX010042.MP4"));
    QVERIFY(shifted("whole25.mov", 0.2, "sound_first.MOV"));
    // Frames 40 to 43 taken out with their timestamps: a 0.2 s hole at 1.6 s.
    QVERIFY(runFfmpeg(QStringList{"-i", source("whole25.mp4"), "-vf", "select='not(between(n,40,43))'", "-fps_mode",
                                  "passthrough"}
                      + x265 + QStringList{"-c:a", "copy", source("gap.MP4")}));
    QCOMPARE(factsOf(source("gap.MP4"), "video").frames, 96);
}

void TestFrameExact::framesAndOffsetsKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("videoStart");
    QTest::addColumn<double>("videoSeconds");
    QTest::addColumn<double>("rate");
    QTest::newRow("picture 0.022 s late, 25 fps") << "C0001.MP4" << 100 << 0.022 << 4.0 << 25.0;
    QTest::newRow("picture 0.066 s late, 30 fps") << "GX010042.MP4" << 120 << 0.066 << 4.0 << 30.0;
    QTest::newRow("gap in the timestamps") << "gap.MP4" << 96 << 0.0 << 4.0 << 25.0;
    QTest::newRow("sound 0.2 s before the picture, PCM") << "sound_first.MOV" << 100 << 0.2 << 4.0 << 25.0;
}

void TestFrameExact::framesAndOffsetsKept()
{
    QFETCH(QString, file);
    QFETCH(int, frames);
    QFETCH(double, videoStart);
    QFETCH(double, videoSeconds);
    QFETCH(double, rate);
    const CliRunner cli = CliRunner(cliEnvironment(m_home.path())).bound(240000);
    const CliResult run = cli.run({"convert", "--json", "--again", "-o", m_outDir, source(file)});
    QCOMPARE(run.code, 0);
    const QList<QJsonObject> results = run.of(QStringLiteral("result"));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().value(QStringLiteral("outcome")).toString(), QStringLiteral("converted"));
    const QString output = results.first().value(QStringLiteral("output")).toString();

    const Facts in = factsOf(source(file), "video");
    const Facts sound = factsOf(source(file), "audio");
    const Facts out = factsOf(output, "video");
    const Facts outSound = factsOf(output, "audio");
    QCOMPARE(in.frames, frames);
    // Each frame once: no first picture repeated back to zero, no hole filled with copies.
    QCOMPARE(out.frames, in.frames);
    QVERIFY2(std::abs(out.start - videoStart) < 0.002, qPrintable(QString::number(out.start, 'f', 6)));
    QVERIFY2(std::abs(out.duration - videoSeconds) < 1.0 / rate, qPrintable(QString::number(out.duration, 'f', 6)));
    // The sound keeps its place before or beside the picture, and all of its length.
    QVERIFY2(std::abs(outSound.start - sound.start) < 0.03, qPrintable(QString::number(outSound.start, 'f', 6)));
    QVERIFY2(outSound.duration >= sound.duration - 0.03, qPrintable(QString::number(outSound.duration, 'f', 6)));
}

void TestFrameExact::outputCheckCountsFrames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("encode");  // how the output was made, after "-i SOURCE"
    QTest::addColumn<bool>("sourceNamed");    // the check is told the source
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("detail");
    const QStringList x264{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};
    const QStringList exact = x264 + QStringList{"-fps_mode", "passthrough", "-enc_time_base:v", "-1"};
    using P = OutputVerifier::Problem;
    // The muxer's constant rate repeats the late picture's first frame.
    QTest::newRow("first frame repeated") << "C0001.MP4" << x264 << true << int(P::FrameCount)
                                          << "101 frames, the source has 100 (1 more)";
    QTest::newRow("hole filled with copies") << "gap.MP4" << x264 << true << int(P::FrameCount)
                                             << "100 frames, the source has 96 (4 more)";
    QTest::newRow("last second cut") << "C0001.MP4" << (exact + QStringList{"-frames:v", "75"}) << true
                                     << int(P::FrameCount) << "75 frames, the source has 100 (25 fewer)";
    QTest::newRow("frames as recorded") << "gap.MP4" << exact << true << int(P::None) << "96 frames as in the source";
    // Sound recorded 0.2 s before the picture may stay there; without the
    // source to compare with, the check cannot tell it from a fault.
    QTest::newRow("recorded lead kept") << "sound_first.MOV" << exact << true << int(P::None) << "100 frames";
    QTest::newRow("lead not known") << "sound_first.MOV" << exact << false << int(P::EarlyAudio)
                                    << "audio track 1 starts 0.20 s before the picture";
}

void TestFrameExact::outputCheckCountsFrames()
{
    QFETCH(QString, file);
    QFETCH(QStringList, encode);
    QFETCH(bool, sourceNamed);
    QFETCH(int, problem);
    QFETCH(QString, detail);
    const QString output = m_dir.filePath(QStringLiteral("checked.mp4"));
    QVERIFY(runFfmpeg(QStringList{"-i", source(file)} + encode + QStringList{output}));

    OutputVerifier::Expectation expected{kSize, 0.0, OutputVerifier::TrackPlan{{0}, 0}};
    if (sourceNamed)
        expected.sourcePath = source(file);
    OutputVerifier verifier(QStringLiteral("ffmpeg"), output, expected);
    std::optional<OutputVerifier::Verdict> verdict;
    connect(&verifier, &OutputVerifier::finished, this, [&](const OutputVerifier::Verdict &v) { verdict = v; });
    verifier.start();
    QTRY_VERIFY_WITH_TIMEOUT(verdict.has_value(), 60000);
    QVERIFY2(verdict->detail.contains(detail), qPrintable(verdict->detail));
    QCOMPARE(int(verdict->problem), problem);
}

QTEST_GUILESS_MAIN(TestFrameExact)
#include "test_frame_exact.moc"
