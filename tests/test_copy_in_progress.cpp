// SPDX-License-Identifier: GPL-3.0-or-later
// Files still being copied in: a real copy, throttled (pv -L) or written in
// separate appends, of a clip with its index at the end and one with it at the
// front. The command line refuses such a file as still being written; the
// window keeps its row waiting and converts it once the copy has finished.
#include "AppDelegate.h"
#include "JobList.h"
#include "LocalizedStrings.h"
#include "MediaCheck.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "intake/CopyInProgress.h"
#include "intake/CopyWatch.h"
#include "intake/IntakeBatch.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A copy of source to target at about bytesPerSecond, by a shell's redirect
// into pv (held open for writing all along) or by one append a tenth of a
// second (each append opens and closes the file: only its growth tells).
std::unique_ptr<QProcess> startCopy(const QString &source, const QString &target, int bytesPerSecond, bool appends)
{
    auto p = std::make_unique<QProcess>();
    const QString script = appends
        ? QStringLiteral("size=$(stat -c %s \"$1\"); chunk=$(( $3 / 10 )); i=0;"
                         " while [ $(( i * chunk )) -lt $size ]; do"
                         "  dd if=\"$1\" bs=$chunk skip=$i count=1 status=none >> \"$2\"; i=$((i+1)); sleep 0.1;"
                         " done")
        : QStringLiteral("pv -q -L $3 \"$1\" > \"$2\"");
    p->start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("copy"), source, target,
                                       QString::number(bytesPerSecond)});
    p->waitForStarted();
    return p;
}

bool haveTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The clip with its index moved to the front (as cameras and "faststart" write it).
QString indexAtFront(const QString &folder)
{
    const QString out = folder + QStringLiteral("/front.MP4");
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                                       TestSupport::fixture(QStringLiteral("hevc_long.MP4")), QStringLiteral("-c"),
                                       QStringLiteral("copy"), QStringLiteral("-movflags"), QStringLiteral("+faststart"), out});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? out : QString();
}

struct CliRun {
    int exitCode = -1;
    QList<QJsonObject> events;
    QString errors;
};

CliRun convert(const QString &home, const QString &out, const QString &file)
{
    QProcess p;
    p.setProcessEnvironment(TestSupport::cliEnvironment(home));
    p.start(TestSupport::cliPath(), {QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("-o"), out, file});
    p.waitForFinished(180000);
    CliRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            r.events.append(QJsonDocument::fromJson(line).object());
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QJsonObject eventOf(const CliRun &r, const char *name)
{
    for (const QJsonObject &e : r.events)
        if (e.value(QStringLiteral("event")).toString() == QLatin1String(name))
            return e;
    return {};
}

// The output is the whole clip: video and audio, its full length.
void checkWholeOutput(const QString &output)
{
    const QJsonObject probe = TestSupport::probeJson(output);
    QVERIFY2(!probe.isEmpty(), qPrintable(output));
    QCOMPARE(TestSupport::streamField(probe, QStringLiteral("video"), QStringLiteral("codec_name")), QStringLiteral("h264"));
    QCOMPARE(TestSupport::streamField(probe, QStringLiteral("audio"), QStringLiteral("codec_name")), QStringLiteral("aac"));
    const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(qAbs(seconds - 20.0) < 0.2, qPrintable(QString::number(seconds)));
}

}

class CopyInProgressTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::installTexts();
        if (!haveTool("pv"))
            QSKIP("needs pv");
    }

    // Held open for writing by another process is seen at once, read-only is
    // not, and an old file costs no look.
    void heldOpenForWriting_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<bool>("held");
        QTest::newRow("open for appending") << QStringLiteral("3>>") << true;
        QTest::newRow("open for reading and writing") << QStringLiteral("3<>") << true;
        QTest::newRow("open for reading") << QStringLiteral("3<") << false;
    }
    void heldOpenForWriting()
    {
        QFETCH(QString, redirect);
        QFETCH(bool, held);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("clip.MP4"));
        QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("hevc_640x480.MP4")), file));
        QProcess holder;
        holder.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec %1\"$1\"; echo open; exec sleep 30").arg(redirect),
                                              QStringLiteral("hold"), file});
        QVERIFY(holder.waitForReadyRead(10000));
        const CopyInProgress::Look look = CopyInProgress::look(file);
        QVERIFY(look.exists);
        QCOMPARE(CopyInProgress::heldForWriting(look), held);
        QCOMPARE(CopyInProgress::stillBeingWritten(file), held);
        holder.kill();
        holder.waitForFinished();
        QVERIFY(!CopyInProgress::heldForWriting(look));
        // The fixture was written long ago: no look, no wait, not being written.
        QVERIFY(!CopyInProgress::firstLook(TestSupport::fixture(QStringLiteral("hevc_long.MP4"))).needsLook);
        QVERIFY(!CopyInProgress::stillBeingWritten(TestSupport::fixture(QStringLiteral("hevc_long.MP4"))));
    }

    // The command line, while the copy runs and after it: refused with its own
    // reason and code, never called damaged; converted whole afterwards.
    void commandLineRefusesACopyInProgress_data()
    {
        QTest::addColumn<bool>("front");
        QTest::addColumn<bool>("appends");
        QTest::newRow("index at the end, pv") << false << false;
        QTest::newRow("index at the front, pv") << true << false;
        QTest::newRow("index at the end, separate appends") << false << true;
    }
    void commandLineRefusesACopyInProgress()
    {
        QFETCH(bool, front);
        QFETCH(bool, appends);
        QTemporaryDir dir, out;
        const QString source = front ? indexAtFront(dir.path()) : TestSupport::fixture(QStringLiteral("hevc_long.MP4"));
        QVERIFY(!source.isEmpty());
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("card"))));
        const QString target = dir.filePath(QStringLiteral("card/C0001.MP4"));
        // About six seconds of copying.
        const int rate = int(QFileInfo(source).size() / 6);
        std::unique_ptr<QProcess> copy = startCopy(source, target, rate, appends);
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(target).size() > 100000; }, 10000));

        const CliRun during = convert(dir.filePath(QStringLiteral("home")), out.path(), target);
        QVERIFY2(copy->state() == QProcess::Running, "the copy ended before the check: the machine is too slow for this test");
        QCOMPARE(during.exitCode, 1);
        const QJsonObject refused = eventOf(during, "refused");
        QCOMPARE(refused.value(QStringLiteral("code")).toString(), QStringLiteral("being-written"));
        QCOMPARE(refused.value(QStringLiteral("reason")).toString(), TestSupport::text("IDS_TXT_SOURCE_BEING_WRITTEN"));
        QVERIFY(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

        QVERIFY(copy->waitForFinished(60000));
        QCOMPARE(QFileInfo(target).size(), QFileInfo(source).size());
        const CliRun after = convert(dir.filePath(QStringLiteral("home")), out.path(), target);
        QVERIFY2(after.exitCode == 0, qPrintable(after.errors));
        const QJsonObject result = eventOf(after, "result");
        QCOMPARE(result.value(QStringLiteral("outcome")).toString(), QStringLiteral("converted"));
        checkWholeOutput(result.value(QStringLiteral("output")).toString());
    }

    // The window: the row of a file still being copied waits (never
    // converted), and once the copy has finished it is examined and converts whole.
    void windowRowWaitsForTheCopy_data()
    {
        QTest::addColumn<bool>("front");
        QTest::newRow("index at the end") << false;
        QTest::newRow("index at the front") << true;
    }
    void windowRowWaitsForTheCopy()
    {
        QFETCH(bool, front);
        QTemporaryDir dir, docs;
        const QString source = front ? indexAtFront(dir.path()) : TestSupport::fixture(QStringLiteral("hevc_long.MP4"));
        QVERIFY(!source.isEmpty());
        const QString target = dir.filePath(QStringLiteral("C0002.MP4"));
        std::unique_ptr<QProcess> copy = startCopy(source, target, int(QFileInfo(source).size() / 5), false);
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(target).size() > 100000; }, 10000));

        TestSupport::WindowHarness w(docs.path());
        JobList &jobs = w.app.fileInfoArr();
        w.app.addDroppedFiles({target});
        QVERIFY(QTest::qWaitFor([&] { return jobs.size() == 1 && jobs.at(0).record.status == STATCP; }, 10000));
        QVERIFY(copy->state() == QProcess::Running);
        QCOMPARE(jobs.at(0).record.progress, TestSupport::text("IDS_TXT_STATUS_BEING_WRITTEN"));
        // Convert now has nothing to do: the waiting row is left alone.
        w.convert();
        QTest::qWait(500);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.at(0).record.status, STATCP);
        QVERIFY(QDir(w.out).entryList(QDir::Files | QDir::Hidden).isEmpty());

        QVERIFY(copy->waitForFinished(60000));
        // Examined once the copy has settled: a ticked waiting row with the clip's length.
        QVERIFY(QTest::qWaitFor([&] {
            return jobs.size() == 1 && jobs.at(0).record.status == STATWT && jobs.at(0).record.resolutionID.has_value();
        }, 20000));
        QCOMPARE(jobs.at(0).record.srcpath, target);
        QVERIFY(QTest::qWaitFor([&] { return !w.app.intake()->isRunning(); }, 10000));
        w.convert();
        const bool ended = w.waitForRunEnd(120000);
        QStringList asked;
        for (const QStringList &request : w.prompter.asked)
            asked << request.value(0);
        QVERIFY2(ended, qPrintable(jobs.at(0).record.status + QLatin1Char(' ') + jobs.at(0).record.progress + QLatin1String(" | ") + asked.join(QLatin1String(" | "))));
        const QStringList outputs = QDir(w.out).entryList({QStringLiteral("*.mp4")}, QDir::Files);
        QCOMPARE(outputs.size(), 1);
        checkWholeOutput(w.out + QLatin1Char('/') + outputs.first());
    }

    // A row taken out while it waits is forgotten: nothing comes back after the copy.
    void removedWaitingRowStaysOut()
    {
        QTemporaryDir dir, docs;
        const QString target = dir.filePath(QStringLiteral("C0003.MP4"));
        const QString source = TestSupport::fixture(QStringLiteral("hevc_long.MP4"));
        std::unique_ptr<QProcess> copy = startCopy(source, target, int(QFileInfo(source).size() / 3), false);
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(target).size() > 0; }, 10000));
        TestSupport::WindowHarness w(docs.path());
        JobList &jobs = w.app.fileInfoArr();
        w.app.addDroppedFiles({target});
        QVERIFY(QTest::qWaitFor([&] { return jobs.size() == 1 && jobs.at(0).record.status == STATCP; }, 10000));
        jobs.removeAt(0);
        QVERIFY(copy->waitForFinished(60000));
        QTest::qWait(4000); // longer than the copy takes to settle
        QCOMPARE(jobs.size(), 0);
        QVERIFY(!w.app.copyWatch()->isWatching());
    }
};

QTEST_MAIN(CopyInProgressTest)
#include "test_copy_in_progress.moc"
