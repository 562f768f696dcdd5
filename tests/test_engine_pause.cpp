// SPDX-License-Identifier: GPL-3.0-or-later
// Pause and resume, stop and removal with the real encoder, on a conversion
// made slow enough (a large typed output size) to be caught while it works.

#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QTest>

using namespace TestSupport;

namespace {
// About 5 s of work on a 16-core machine, much longer on a small one.
const QString kSlowSize = QStringLiteral("1920x1440");
// Built from the source's base name, the quality label for setting 0 and the typed size. A
// finished conversion has the same name without ".partial", so this name exists only while the
// encoder works or is paused.
const QString kSlowPartial = QStringLiteral("hevc_long_Pro_1920x1440.partial.mp4");

// Builds a new QFileInfo on each call, so the size is read from disk again and not taken from a
// cached value. A file that does not exist gives 0.
qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}
}

class TestEnginePause : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again for each data row, so every case
    // starts with the real encoder selected.
    void init() { useRealEncoder(); }
    void pauseThenResume();
    void stopWithConvertedConvertingWaiting_data();
    void stopWithConvertedConvertingWaiting();
    void stopWhilePaused();
    void removeConvertingRow();
    void removePausedRow_data();
    void removePausedRow();

private:
    // Shared by all the tests and deleted with the test object, so the scratch home outlives each
    // harness.
    QTemporaryDir m_home;
};

void TestEnginePause::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

void TestEnginePause::pauseThenResume()
{
    EngineHarness h;
    // Tests hold on to row ids, not row numbers: rows leave the table during a run, so rowOf() is
    // asked again each time an index is needed.
    const qint32 slow = h.addClip(fixture("hevc_long.MP4"), 0, kSlowSize).record.id;
    const qint32 next = h.addClip(fixture("hevc_640x480.MP4")).record.id;
    // Queued before the run starts because the summary asks for its answer while the test is only
    // waiting for the run to end.
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(waitConverting(h, slow));
    // Read while the slow clip is the one converting, so the first pid is its encoder. value(0)
    // gives 0 on an empty list, where at(0) would assert.
    const qint64 pid = h.engine->encoderPids().value(0);

    h.engine->rowButtonClicked(h.rowOf(slow)); // the pause button
    // The index turns to -2 within the click itself. The row's status follows later, which is why
    // it is waited for below.
    QCOMPARE(h.state.convertingIndex, qint64(-2));
    QVERIFY(waitStatus(h, slow, STATPS, 10000));
    const int row = h.rowOf(slow);
    QCOMPARE(h.record(row).image, IMG_PLAY);
    QCOMPARE(h.record(row).progress, getLocalString("IDS_TXT_STATUS_PAUSED"));
    QVERIFY(h.jobs.at(row).progress.statusString.isEmpty()); // no bar while paused
    QCOMPARE(h.engine->pausedList().size(), 1);
    QCOMPARE(h.engine->pausedList().at(0).selectedrowid, slow);
    QCOMPARE(h.engine->pausedList().at(0).taskid, pid);
    // 'T' is the Linux state of a stopped process. It is polled because a signal need not have
    // taken effect by the time the row reads as paused.
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'T', 2000);
    // Suspended for real: nothing more is written, and the queue waits.
    const qint64 before = sizeOf(h.outDir + "/" + kSlowPartial);
    QTest::qWait(700);
    QCOMPARE(sizeOf(h.outDir + "/" + kSlowPartial), before);
    QCOMPARE(h.status(h.rowOf(next)), STATWT);
    // The same process is kept through the pause, and no second encoder is started for the next
    // clip.
    QCOMPARE(h.engine->encoderPids(), QList<qint64>{pid});
    QVERIFY(h.state.isConversionRunning);

    h.engine->rowButtonClicked(h.rowOf(slow)); // the play button
    QCOMPARE(h.status(h.rowOf(slow)), STATPS); // resumes after its second
    QVERIFY(waitStatus(h, slow, STATPR, 3000));
    QCOMPARE(h.record(h.rowOf(slow)).image, IMG_PAUSE);
    QVERIFY(h.engine->pausedList().isEmpty());
    // From -2 back to the real row index, so the run points at the resumed row again.
    QCOMPARE(h.state.convertingIndex, qint64(h.rowOf(slow)));
    QVERIFY(processState(pid) != 'T');
    QVERIFY(waitConverting(h, slow, 10000)); // the bar returns with the next status line

    QVERIFY(h.waitForRunEnd(120000));
    QCOMPARE(h.outputFiles(), (QStringList{"hevc_640x480_HQ_640x480.mp4", "hevc_long_Pro_1920x1440.mp4"}));
    const ClipInfo out = probe(h.outDir + "/hevc_long_Pro_1920x1440.mp4");
    QCOMPARE(out.videoCodec, QStringLiteral("h264"));
    QCOMPARE(QSize(out.width, out.height), QSize(1920, 1440));
    // The clip lasts about 20 seconds, and rounding may put the output just under that. A much
    // shorter length would mean the pause had cost material.
    QVERIFY2(out.duration.startsWith("00:00:20") || out.duration.startsWith("00:00:19"), qPrintable(out.duration));
    QCOMPARE(h.jobs.size(), 0);
    // The only prompt is the summary: neither pausing nor resuming asks anything.
    QCOMPARE(h.prompter.asked.size(), 1);
}

void TestEnginePause::stopWithConvertedConvertingWaiting_data()
{
    QTest::addColumn<bool>("waitingRowAfter");
    QTest::newRow("converted, converting, waiting") << true;
    QTest::newRow("converting row last") << false; // its index would point past the end once the converted row goes
}

void TestEnginePause::stopWithConvertedConvertingWaiting()
{
    QFETCH(bool, waitingRowAfter);
    EngineHarness h;
    const qint32 done = h.addClip(fixture("hevc_640x480.MP4")).record.id;
    const qint32 slow = h.addClip(fixture("hevc_long.MP4"), 0, kSlowSize).record.id;
    // The 0 is a filler and is never looked up, since the check on this row runs only when
    // waitingRowAfter is set.
    const qint32 waiting = waitingRowAfter ? h.addClip(fixture("hevc_silent.MP4")).record.id : 0;
    h.engine->convert();
    QVERIFY(waitStatus(h, done, STATCO));
    QVERIFY(waitConverting(h, slow));
    const qint64 pid = h.engine->encoderPids().value(0);
    // Proves there is a partial file at this point, so that its absence after the stop shows a
    // deletion.
    QVERIFY(QFileInfo::exists(h.outDir + "/" + kSlowPartial));

    h.prompter.push(1000); // Cancel changes nothing
    h.engine->stop();
    QCOMPARE(h.prompter.asked.last(),
             (QStringList{getLocalString("IDS_TXT_POPUP_STOPCONVERTING") + "\n" + getLocalString("IDS_TXT_POPUP_STOPCONVERTING2"),
                          getLocalString("IDS_BTN_POPUP_GO_ON"), getLocalString("IDS_BTN_POPUP_STOP_CONVERTING")}));
    QVERIFY(!h.state.stopped);
    QCOMPARE(h.status(h.rowOf(slow)), STATPR);

    h.prompter.push(1001); // OK
    h.engine->stop();
    QVERIFY(h.waitForRunEnd(10000));
    QVERIFY(waitGone(pid));
    QCOMPARE(h.rowOf(done), -1);                 // the converted row left the table
    QCOMPARE(h.status(h.rowOf(slow)), STATWT);   // the converting one is waiting again
    QCOMPARE(h.jobs.at(h.rowOf(slow)).progress.currentStep, qint64(0));
    if (waitingRowAfter)
        QCOMPARE(h.status(h.rowOf(waiting)), STATWT);
    QCOMPARE(h.outputFiles(), QStringList{"hevc_640x480_HQ_640x480.mp4"}); // partial output deleted
    QVERIFY(!h.state.isConversionRunning);
    QVERIFY(h.state.conversionTaskList.isEmpty());
    QCOMPARE(h.controlsUnlocked, 1);
    // The stop's summary: the converted row, the converting one and the waiting one not converted.
    QCOMPARE(h.prompter.asked.size(), 3);
    // Two stop questions and this summary make the three prompts. One row converted and none
    // skipped; not converted are the slow row and the waiting row, 2, or the slow row alone, 1.
    QCOMPARE(h.prompter.asked.last().at(0), stoppedMessage(1, 0, waitingRowAfter ? 2 : 1));
    QCOMPARE(h.state.fileCountStr, QStringLiteral("Files  (%1)").arg(h.jobs.size()));
    QVERIFY(h.engine->encoderPids().isEmpty());
}

void TestEnginePause::stopWhilePaused()
{
    EngineHarness h;
    const qint32 slow = h.addClip(fixture("hevc_long.MP4"), 0, kSlowSize).record.id;
    h.engine->convert();
    QVERIFY(waitConverting(h, slow));
    const qint64 pid = h.engine->encoderPids().value(0);
    h.engine->rowButtonClicked(h.rowOf(slow));
    QVERIFY(waitStatus(h, slow, STATPS, 10000));
    // Stop must meet a process that is really suspended, or this would only repeat the plain stop
    // test.
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'T', 2000);

    h.prompter.push(1001);
    h.engine->stop();
    // Set before stop() returns, and distinct from the -2 of a pause and the -1 left by removing
    // the row.
    QCOMPARE(h.state.convertingIndex, qint64(-3));
    QVERIFY(waitGone(pid)); // resumed and ended, not left suspended
    QVERIFY(h.waitForRunEnd(10000));
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.record(0).image, IMG_CLOSE);
    QVERIFY(h.engine->pausedList().isEmpty());
    QCOMPARE(h.outputFiles(), QStringList());
    QVERIFY(!h.state.isConversionRunning);
}

void TestEnginePause::removeConvertingRow()
{
    EngineHarness h;
    const qint32 slow = h.addClip(fixture("hevc_long.MP4"), 0, kSlowSize).record.id;
    const qint32 next = h.addClip(fixture("hevc_640x480.MP4")).record.id;
    // remove() takes the ticked rows, so this one is unticked to stay in the table. The queue
    // ignores ticks, so it is still converted.
    h.jobs.modify(h.rowOf(next), [](JobRow &r) { r.check = 0; });
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(waitConverting(h, slow));
    const qint64 pid = h.engine->encoderPids().value(0);

    h.engine->remove(); // the ticked row: the converting one
    QCOMPARE(h.rowOf(slow), -1);
    QCOMPARE(h.state.convertingIndex, qint64(-1));
    QVERIFY(waitGone(pid));
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), QStringList{"hevc_640x480_HQ_640x480.mp4"});
    // Both rows are gone for different reasons: one was removed by hand, the other left after
    // converting.
    QCOMPARE(h.jobs.size(), 0);
}

void TestEnginePause::removePausedRow_data()
{
    QTest::addColumn<bool>("anotherQueued");
    QTest::newRow("next file queued") << true;
    QTest::newRow("nothing else queued") << false;
}

void TestEnginePause::removePausedRow()
{
    QFETCH(bool, anotherQueued);
    EngineHarness h;
    const qint32 slow = h.addClip(fixture("hevc_long.MP4"), 0, kSlowSize).record.id;
    if (anotherQueued) {
        h.addClip(fixture("hevc_640x480.MP4"));
        h.jobs.modify(1, [](JobRow &r) { r.check = 0; });
    }
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(waitConverting(h, slow));
    const qint64 pid = h.engine->encoderPids().value(0);
    h.engine->rowButtonClicked(h.rowOf(slow));
    QVERIFY(waitStatus(h, slow, STATPS, 10000));

    h.engine->remove();
    QCOMPARE(h.rowOf(slow), -1);
    QVERIFY(waitGone(pid));
    // With nothing else queued, no further file finishes to close the run, so the removal itself
    // has to lead to its end.
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), anotherQueued ? QStringList{"hevc_640x480_HQ_640x480.mp4"} : QStringList());
    // The summary comes when a queued file took part; the removed one no longer counts.
    QCOMPARE(h.prompter.asked.size(), anotherQueued ? 1 : 0);
    QVERIFY(!h.state.isConversionRunning);
    QVERIFY(h.engine->pausedList().isEmpty());
    QCOMPARE(h.jobs.size(), 0);
    QVERIFY(h.engine->encoderPids().isEmpty());
}

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEnginePause)
#include "test_engine_pause.moc"
