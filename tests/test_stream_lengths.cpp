// SPDX-License-Identifier: GPL-3.0-or-later
// Clips whose sound runs past the picture, or stops before it, convert like
// their source and pass their check: picture against picture, sound against
// sound. Judged by the outputs' own streams (ffprobe), from the terminal and
// from the window. Real encoder.
#include "LocalizedStrings.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "engine/OutputVerifier.h"
#include "intake/IntakeBatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <optional>

using namespace TestSupport;

namespace {
// Both lengths are in seconds. The -1 stays when ffprobe lists no stream of that kind, so a
// missing stream can be told from a measured one.
struct Lengths {
    double picture = -1;
    double sound = -1;
};
// The streams' own lengths, as ffprobe reads them from the file.
Lengths lengthsOf(const QString &file)
{
    // If ffprobe doesn't start or prints nothing, the JSON is empty, the loop never runs and both
    // lengths stay -1. The caller's check for lengths above 0 turns that into a failure.
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-of", "json", "-show_entries", "stream=codec_type,duration", file});
    p.waitForFinished(30000);
    Lengths l;
    for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        // ffprobe writes the duration as a JSON string, so it is read as text first and then
        // converted. A stream without a duration gives 0, which the caller rejects as well.
        const double seconds = s.value("duration").toString().toDouble();
        if (s.value("codec_type").toString() == "video")
            l.picture = seconds;
        else if (s.value("codec_type").toString() == "audio")
            l.sound = seconds;
    }
    return l;
}
}

// Both routes, the terminal program and the window, end in compareLengths, which measures the
// finished file against its source. The check's own test runs no conversion: it builds good and
// spoilt outputs with ffmpeg and hands them to OutputVerifier. The real encoder runs in each test,
// hence the long time limits.
class TestStreamLengths : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

    // A failed check returns only from this helper. The test is already marked as failed by then,
    // and the caller carries on with its next line.
    static void compareLengths(const QString &output, const QString &source)
    {
        const Lengths want = lengthsOf(source);
        const Lengths got = lengthsOf(output);
        // The source must have both streams. Without this, a clip missing its sound and an output
        // missing it too would compare -1 with -1 and pass.
        QVERIFY2(want.picture > 0 && want.sound > 0, qPrintable(source));
        // The 0.15 s leaves room for small shifts from encoding and is far below the 2 s by which
        // the streams differ. A 2 s picture stretched to its 4 s sound would be off by 2 and fail.
        QVERIFY2(std::abs(got.picture - want.picture) < 0.15,
                 qPrintable(QStringLiteral("picture %1 s, the source's %2 s").arg(got.picture).arg(want.picture)));
        QVERIFY2(std::abs(got.sound - want.sound) < 0.15,
                 qPrintable(QStringLiteral("sound %1 s, the source's %2 s").arg(got.sound).arg(want.sound)));
    }

private slots:
    void initTestCase()
    {
        // Runs once before the tests. The same directory is later given to the terminal program's
        // environment and to the window harness, and the texts are needed for the error title
        // looked up in the window test.
        useScratchHome(m_home.path());
        installTexts();
    }

    void terminalConvertsEachStreamAsRecorded_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::newRow("sound 2 s past the picture") << "streams_long_sound.MP4";
        QTest::newRow("picture 2 s past the sound") << "streams_long_picture.MP4";
    }
    void terminalConvertsEachStreamAsRecorded()
    {
        QFETCH(QString, clip);
        // A new directory for each row, so the single file expected below can only come from this
        // run.
        QTemporaryDir out;
        QProcess cli;
        cli.setProcessEnvironment(cliEnvironment(m_home.path()));
        cli.start(cliPath(), {"convert", "-o", out.path(), fixture(clip)});
        QVERIFY(cli.waitForFinished(120000));
        // Both channels are joined, so the checks don't depend on which one a message went to, and
        // a failure prints everything the program said.
        const QString said = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
        QVERIFY2(cli.exitCode() == 0, qPrintable(said));
        QVERIFY2(said.contains("1 of 1 files converted"), qPrintable(said));
        QVERIFY2(!said.contains("encoder reported an error"), qPrintable(said));
        // The output is found by listing the directory, so this test doesn't depend on how the
        // program names its files.
        const QStringList outputs = QDir(out.path()).entryList({"*.mp4"}, QDir::Files);
        QCOMPARE(outputs.size(), 1);
        compareLengths(out.filePath(outputs.first()), fixture(clip));
    }

    // The output check measures picture against picture and sound against sound.
    void checkComparesEachStreamWithItsOwn_data()
    {
        using P = OutputVerifier::Problem;
        QTest::addColumn<QString>("clip");
        QTest::addColumn<double>("seconds"); // the source's length, as a run knows it
        QTest::addColumn<QStringList>("encode");
        // The enum travels as an int in the table and is cast back to int for the comparison.
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("detail");
        const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        // In the long-sound clip the file lasts 4 s but its picture only 2 s. A check that held
        // the picture to the file's length would reject this correct output.
        QTest::newRow("long sound kept") << "streams_long_sound.MP4" << 4.0 << (h264 + QStringList{"-c:a", "copy"})
                                         << int(P::None) << "video stream 2.00 s";
        QTest::newRow("long picture kept") << "streams_long_picture.MP4" << 4.0
                                           << (h264 + QStringList{"-c:a", "copy"}) << int(P::None)
                                           << "video stream 4.00 s";
        // The file as long as its source, one of its streams not.
        QTest::newRow("picture cut, long sound kept")
            << "streams_long_sound.MP4" << 4.0 << (h264 + QStringList{"-c:a", "copy", "-frames:v", "10"})
            << int(P::WrongLength) << "video stream length 1.00 s, expected 2.00 s";
        // The filter ends the sound after 1 s while the picture keeps its 2 s. Filtered sound
        // can't be stream-copied, so it is encoded as AAC. The expected text stops at "1." to
        // leave the decimals open.
        QTest::newRow("sound cut") << "hevc_640x480.MP4" << 2.0
                                   << (h264 + QStringList{"-c:a", "aac", "-af", "atrim=end=1"}) << int(P::WrongLength)
                                   << "audio track 1 length 1.";
    }
    void checkComparesEachStreamWithItsOwn()
    {
        QFETCH(QString, clip);
        QFETCH(double, seconds);
        QFETCH(QStringList, encode);
        QFETCH(int, problem);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString output = dir.filePath("checked.mp4");
        QProcess ff;
        // ffmpeg is called directly, so each row decides exactly what is wrong with the output.
        ff.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y", "-i", fixture(clip)} + encode + QStringList{output});
        QVERIFY(ff.waitForFinished(60000) && ff.exitCode() == 0);
        OutputVerifier::Expectation expected{QStringLiteral("%1x%2").arg(probe(fixture(clip)).width).arg(probe(fixture(clip)).height),
                                             seconds, OutputVerifier::TrackPlan{{0}, 0}};
        // The expectation carries one length for the whole file, 4.0 in the long-sound rows. The
        // 2.00 s expected of the picture there has to come from the source itself.
        expected.sourcePath = fixture(clip);
        OutputVerifier verifier(QStringLiteral("ffmpeg"), output, expected);
        // Empty until the verifier reports, which keeps "no answer yet" apart from a verdict of no
        // problem.
        std::optional<OutputVerifier::Verdict> verdict;
        // Connected before start(), so a verdict can't be missed however early it comes.
        connect(&verifier, &OutputVerifier::finished, this, [&](const OutputVerifier::Verdict &v) { verdict = v; });
        verifier.start();
        QTRY_VERIFY_WITH_TIMEOUT(verdict.has_value(), 60000);
        // The detail is checked first because its failure message shows the verifier's own words,
        // which say more than two differing problem numbers.
        QVERIFY2(verdict->detail.contains(detail), qPrintable(verdict->detail));
        QCOMPARE(int(verdict->problem), problem);
    }

    void windowConvertsBoth()
    {
        WindowHarness w(m_home.path());
        w.app.addDroppedFiles({fixture("streams_long_sound.MP4"), fixture("streams_long_picture.MP4")});
        // Both conditions are needed: the intake may not be running simply because it has not
        // begun, and the two rows show that it has done its work.
        QVERIFY(QTest::qWaitFor([&] { return !w.app.intake()->isRunning() && w.app.fileInfoArr().size() == 2; }, 60000));
        // The answer is queued before the run starts, so it is ready when the summary box asks.
        w.prompter.push(1000); // the summary
        w.convert();
        QVERIFY(w.waitForRunEnd(120000));
        QCOMPARE(w.app.fileInfoArr().size(), 0); // both converted, both left the table
        for (const char *name : {"streams_long_sound", "streams_long_picture"}) {
            const QString output = w.out + QStringLiteral("/%1_HQ_320x240.mp4").arg(QLatin1String(name));
            QVERIFY2(QFileInfo(output).isFile(), qPrintable(output));
            compareLengths(output, fixture(QStringLiteral("%1.MP4").arg(QLatin1String(name))));
        }
        // value(0) gives an empty string for a box without texts, so such an entry passes instead
        // of reading out of range.
        for (const QStringList &box : w.prompter.asked)
            QVERIFY2(!box.value(0).contains(getLocalString("IDS_TXT_POPUP_ERROR")), qPrintable(box.value(0)));
    }
};

QTEST_MAIN(TestStreamLengths)
#include "test_stream_lengths.moc"
