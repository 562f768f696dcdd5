// SPDX-License-Identifier: GPL-3.0-or-later
// The check a finished output passes before it is called converted, with the
// real encoder looking at real files.

#include "TestSupport.h"
#include "engine/Mp4AvcConfig.h"
#include "engine/OutputVerifier.h"

#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace TestSupport;
using Problem = OutputVerifier::Problem;

Q_DECLARE_METATYPE(OutputVerifier::Problem)

namespace {
OutputVerifier::Verdict check(const QString &path, const QString &resolution, double seconds, int timeoutMs = 0)
{
    OutputVerifier verifier(QStringLiteral("ffmpeg"), path, {resolution, seconds});
    if (timeoutMs > 0)
        verifier.setTimeout(timeoutMs);
    OutputVerifier::Verdict verdict;
    bool done = false;
    QObject::connect(&verifier, &OutputVerifier::finished, [&](const OutputVerifier::Verdict &v) {
        verdict = v;
        done = true;
    });
    verifier.start();
    QTest::qWaitFor([&] { return done; }, 30000);
    verdict.detail = done ? verdict.detail : QStringLiteral("no verdict");
    return verdict;
}
}

class TestOutputVerifier : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void hangingFileTimesOut();
    void levelAndRateAreRead_data();
    void levelAndRateAreRead();

private:
    QTemporaryDir m_dir;
};

void TestOutputVerifier::initTestCase()
{
    installTexts();
    // A movie whose index was never written: the frames are there, the end is not.
    QFile whole(fixture("h264.MP4"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QVERIFY(bytes.lastIndexOf("moov") > bytes.size() / 2); // the index comes last
    QFile cut(m_dir.filePath("no index.mp4"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.lastIndexOf("moov") - 8));
}

void TestOutputVerifier::verdicts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("detail"); // part of what the verdict says
    // h264.MP4 is 640x480 H.264 of 1 s; the tolerance is max(0.5 s, 1 %).
    QTest::newRow("complete") << "h264.MP4" << "640x480" << 1.0 << Problem::None << "H.264 640x480";
    QTest::newRow("length unknown: readable is enough") << "h264.MP4" << "640x480" << 0.0 << Problem::None << "";
    QTest::newRow("within 0.5 s") << "h264.MP4" << "640x480" << 1.45 << Problem::None << "";
    QTest::newRow("0.6 s short") << "h264.MP4" << "640x480" << 1.6 << Problem::WrongLength << "expected 1.60 s";
    QTest::newRow("far too short for a long source") << "h264.MP4" << "640x480" << 120.0 << Problem::WrongLength << "length 1.00 s";
    QTest::newRow("another frame size") << "h264.MP4" << "320x240" << 1.0 << Problem::WrongSize << "640x480, expected 320x240";
    QTest::newRow("not H.264") << "hevc_640x480.MP4" << "640x480" << 2.0 << Problem::NotH264 << "hevc";
    QTest::newRow("not a movie") << "notes.MP4" << "640x480" << 1.0 << Problem::Unreadable << "Invalid data";
    QTest::newRow("index missing") << "no index.mp4" << "640x480" << 1.0 << Problem::Unreadable << "moov atom not found";
    QTest::newRow("no such file") << "gone.mp4" << "640x480" << 1.0 << Problem::Unreadable << "No such file";
}

void TestOutputVerifier::verdicts()
{
    QFETCH(QString, file);
    QFETCH(QString, resolution);
    QFETCH(double, seconds);
    QFETCH(Problem, problem);
    QFETCH(QString, detail);
    const QString path = QFile::exists(fixture(file)) ? fixture(file) : m_dir.filePath(file);
    const OutputVerifier::Verdict v = check(path, resolution, seconds);
    QCOMPARE(v.problem, problem);
    QVERIFY2(v.detail.contains(detail), qPrintable(v.detail));
}

// A file that never answers (a FIFO nobody writes) ends as "timed out", and the check's process with it.
void TestOutputVerifier::hangingFileTimesOut()
{
    const QString fifo = m_dir.filePath("stuck.mp4");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const OutputVerifier::Verdict v = check(fifo, "640x480", 1.0, 500);
    QCOMPARE(v.problem, Problem::TimedOut);
}

void TestOutputVerifier::levelAndRateAreRead_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("indexFirst");
    QTest::addColumn<int>("levelIdc");
    QTest::newRow("4.1, index last") << "4.1" << false << 41;
    QTest::newRow("4.2, index first") << "4.2" << true << 42;
    QTest::newRow("5.2") << "5.2" << false << 52;
    QTest::newRow("6") << "6" << false << 60;
}

// The level the file declares (from its own index, wherever that is) and its
// bit rate over the whole file are part of the verdict and of its detail.
void TestOutputVerifier::levelAndRateAreRead()
{
    QFETCH(QString, level);
    QFETCH(bool, indexFirst);
    QFETCH(int, levelIdc);
    const QString path = m_dir.filePath(QStringLiteral("level %1.mp4").arg(level));
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "1",
                     "-c:v", "libx264", "-preset", "ultrafast", "-level:v", level};
    if (indexFirst)
        args << "-movflags" << "+faststart";
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"), args << path), 0);

    const OutputVerifier::Verdict v = check(path, "320x240", 1.0);
    QVERIFY2(v.ok(), qPrintable(v.detail));
    QCOMPARE(v.levelIdc, levelIdc);
    QVERIFY2(v.detail.contains(QStringLiteral(", level %1").arg(level)), qPrintable(v.detail));
    // The rate over the file is its size over its length.
    const double kbps = QFileInfo(path).size() * 8 / 1000.0;
    QVERIFY2(std::abs(double(v.bitRateKbps) - kbps) <= 0.1 * kbps,
             qPrintable(QStringLiteral("%1 kb/s, file %2 kb/s").arg(v.bitRateKbps).arg(kbps)));
    QVERIFY2(v.detail.contains(QStringLiteral("%1 kb/s over the file").arg(v.bitRateKbps)), qPrintable(v.detail));

    // A file without its index, or no movie at all, declares nothing.
    QVERIFY(!Mp4AvcConfig::read(m_dir.filePath("no index.mp4")));
    QVERIFY(!Mp4AvcConfig::read(fixture("notes.MP4")));
    QVERIFY(!Mp4AvcConfig::read(fixture("hevc_640x480.MP4"))); // a track, but not H.264
}

QTEST_GUILESS_MAIN(TestOutputVerifier)
#include "test_output_verifier.moc"
