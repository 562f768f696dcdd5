// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor on orders of output the real encoder cannot be made to show,
// played by the fake encoder: odd positions, how an encoder ends, final lines
// at awkward moments, paused encoders with missing or wrong entries.

#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

using namespace TestSupport;

class TestEngineMonitor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void positions_data();
    void positions();
    void endings_data();
    void endings();
    void finalLineDuringPause_data();
    void finalLineDuringPause();
    void terminatedEncoderNeverTouchesNextRow();
    void resumeWithSourceGone_data();
    void resumeWithSourceGone();
    void rowButtonRemovals();
    void closeMidRunLeavesNoPartialFile();

private:
    QString source(const QString &name) { return m_files.source(name); }
    QString script(const QString &name, const QString &text) { return m_files.script(name, text); }
    QTemporaryDir m_home;
    FakeFiles m_files;
};

void TestEngineMonitor::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

void TestEngineMonitor::positions_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("step");
    QTest::newRow("half") << "00:03:00.00" << "00:01:30.00" << "50 %" << qint64(50);
    QTest::newRow("beyond the length") << "00:00:02.00" << "00:00:05.00" << "250 %" << qint64(250);
    QTest::newRow("zero length") << "00:00:00.00" << "00:00:01.00" << "0 %" << qint64(0);
    QTest::newRow("negative position") << "00:00:02.00" << "-577014:32:22.77" << "0 %" << qint64(0);
    QTest::newRow("N/A") << "00:00:02.00" << "N/A" << "0 %" << qint64(0);
}

void TestEngineMonitor::positions()
{
    QFETCH(QString, duration);
    QFETCH(QString, position);
    QFETCH(QString, text);
    QFETCH(qint64, step);
    // The file itself comes out whole: its final line says the source's length.
    useFakeEncoder(script("position", "banner\nstatus " + position + "\nwrite 10\nsleep 300\nfinal " + duration
                                          + "\nexit 0\n"));
    EngineHarness h;
    h.addRow(source("a.MP4"), duration);
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(waitConverting(h, 1));
    QCOMPARE(h.record(0).progressValue.value_or(QString()), text);
    QCOMPARE(h.jobs.at(0).progress.currentStep, step);
    QCOMPARE(h.jobs.at(0).progress.barText, text);
    QCOMPARE(h.state.duration, (position + " bitrate=").left(11)); // the last position text read
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), QStringList{"a_HQ_640x480.mp4"});
}

// Only a final line followed by a normal exit with status 0 is a converted file.
void TestEngineMonitor::endings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("converted");
    QTest::newRow("final line, status 0") << "final 00:00:02.00\nexit 0" << true;
    QTest::newRow("final line, then 255 (interrupted)") << "final 00:00:01.00\nexit 255" << false;
    QTest::newRow("final line, then 1") << "final 00:00:02.00\nexit 1" << false;
    QTest::newRow("status 0, no final line") << "exit 0" << false;
    QTest::newRow("no marker at all, status 1") << "say Conversion failed!\\n\nexit 1" << false;
    QTest::newRow("killed after its final line") << "final 00:00:02.00\nhold" << false;
}

void TestEngineMonitor::endings()
{
    QFETCH(QString, ending);
    QFETCH(bool, converted);
    useFakeEncoder(script("ending", "banner\nstatus 00:00:01.00\nwrite 10\nsleep 200\n" + ending + "\n"));
    EngineHarness h;
    h.addRow(source("a.MP4"), "00:00:02.00");
    h.prompter.push(1001); // Skip, if asked
    h.prompter.push(1000);
    h.engine->convert();
    if (ending.endsWith("hold")) {
        QVERIFY(waitConverting(h, 1));
        QTest::qWait(600);
        ::kill(pid_t(h.engine->encoderPids().value(0)), SIGKILL);
    }
    QVERIFY(h.waitForRunEnd(10000));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), converted ? 0 : 1);
    QCOMPARE(h.outputFiles(), converted ? QStringList{"a_HQ_640x480.mp4"} : QStringList());
    QCOMPARE(h.jobs.size(), converted ? 0 : 1);
    if (!converted) {
        QCOMPARE(h.status(0), STATWT);
        QCOMPARE(h.record(0).conversionstat, CONRUNNING);
    }
}

void TestEngineMonitor::finalLineDuringPause_data()
{
    QTest::addColumn<int>("lingerMs"); // how long the encoder lives after its final line
    QTest::newRow("suspended after its final line") << 2000;
    QTest::newRow("ending as it is suspended") << 0;
}

void TestEngineMonitor::finalLineDuringPause()
{
    QFETCH(int, lingerMs);
    const QString dir = m_files.scriptDir("pause-final");
    writeFile(dir + "/a.MP4.script", QStringLiteral("banner\nstatus 00:00:00.50\nwrite 10\nsleep 300\nfinal 00:00:02.00\n"
                                                    "sleep %1\nexit 0\n").arg(lingerMs));
    writeFile(dir + "/b.MP4.script", "banner\nstatus 00:00:01.00\nwrite 10\nfinal 00:00:02.00\nexit 0\n");
    useFakeEncoder(QString(), dir);
    EngineHarness h;
    h.addRow(source("a.MP4"), "00:00:02.00");
    h.addRow(source("b.MP4"), "00:00:02.00");
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(waitConverting(h, 1));
    h.engine->rowButtonClicked(0); // pause, as the final line comes
    if (lingerMs > 0) {
        QVERIFY(waitStatus(h, 1, STATPS));
        QCOMPARE(h.status(1), STATWT); // the queue waits
        h.engine->rowButtonClicked(0);
    } else {
        // The encoder exits right after its final line: whether the stop signal
        // still reached it depends on the machine. Either way nothing is lost:
        // it is converted at once, or shows "Paused" and converts when resumed.
        QVERIFY(QTest::qWaitFor([&] {
            const int row = h.rowOf(1);
            return row < 0 || h.status(row) == STATPS || h.status(row) == STATCO;
        }, 10000));
        if (h.rowOf(1) >= 0 && h.status(h.rowOf(1)) == STATPS)
            h.engine->rowButtonClicked(h.rowOf(1));
    }
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), (QStringList{"a_HQ_640x480.mp4", "b_HQ_640x480.mp4"}));
    QCOMPARE(h.prompter.asked.size(), 1);
    QCOMPARE(h.jobs.size(), 0);
}

// After its paused row is removed, the ended encoder's last lines (a position far
// beyond the next file's length) touch neither the next row nor the queue.
void TestEngineMonitor::terminatedEncoderNeverTouchesNextRow()
{
    const QString dir = m_files.scriptDir("terminated");
    writeFile(dir + "/long.MP4.script", "banner\nwrite 10\nkeep 00:00:09.00\n");
    writeFile(dir + "/next.MP4.script", "banner\nstatus 00:00:00.50\nwrite 10\nsleep 1500\nstatus 00:00:01.50\n"
                                        "sleep 500\nfinal 00:00:02.00\nexit 0\n");
    useFakeEncoder(QString(), dir);
    EngineHarness h;
    h.addRow(source("long.MP4"), "00:00:20.00");
    h.addRow(source("next.MP4"), "00:00:02.00");
    h.jobs.modify(1, [](JobRow &r) { r.check = 0; });
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(waitConverting(h, 1));
    const qint64 pausedPid = h.engine->encoderPids().value(0);
    h.engine->rowButtonClicked(0);
    QVERIFY(waitStatus(h, 1, STATPS));

    h.engine->remove(); // the paused row
    QCOMPARE(h.state.convertingIndex, qint64(0)); // the next queued file's row
    QVERIFY(waitGone(pausedPid));
    QVERIFY(waitConverting(h, 2));
    QTest::qWait(300);
    QCOMPARE(h.status(0), STATPR); // not taken for converted by the other encoder's final line
    QCOMPARE(h.record(0).progressValue.value_or(QString()), QStringLiteral("25 %"));
    QCOMPARE(h.state.noOfConvertedFile, 0);
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), QStringList{"next_HQ_640x480.mp4"});
}

void TestEngineMonitor::resumeWithSourceGone_data()
{
    QTest::addColumn<qint64>("answer");
    QTest::newRow("skip") << qint64(1000);
    QTest::newRow("try again") << qint64(1001);
}

void TestEngineMonitor::resumeWithSourceGone()
{
    QFETCH(qint64, answer);
    const QString dir = m_files.scriptDir("resume-gone");
    writeFile(dir + "/card.MP4.script", "banner\nwrite 10\nkeep 00:00:00.50\n");
    writeFile(dir + "/b.MP4.script", "banner\nstatus 00:00:01.00\nwrite 10\nfinal 00:00:02.00\nexit 0\n");
    useFakeEncoder(QString(), dir);
    EngineHarness h;
    const QString card = source("card.MP4");
    h.addRow(card, "00:00:02.00");
    h.addRow(source("b.MP4"), "00:00:02.00");
    h.prompter.push(answer); // source unavailable
    h.prompter.push(1000);   // try again: asked again by the worker, Skip
    h.prompter.push(1000);   // summary
    h.engine->convert();
    QVERIFY(waitConverting(h, 1));
    const qint64 pid = h.engine->encoderPids().value(0);
    h.engine->rowButtonClicked(0);
    QVERIFY(waitStatus(h, 1, STATPS));
    QVERIFY(QFile::remove(card));
    h.engine->rowButtonClicked(0);
    QCOMPARE(h.state.convertingIndex, qint64(-3));
    QVERIFY(waitGone(pid));
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.prompter.asked.at(0).at(0), getLocalString("IDS_TXT_POPUP_SOURCE_UNAVAILABLE"));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_SOURCE_UNAVAILABLE")), answer == 1001 ? 2 : 1);
    QCOMPARE(h.outputFiles(), QStringList{"b_HQ_640x480.mp4"});
    QCOMPARE(h.jobs.size(), 1);
    QCOMPARE(h.status(0), STATWT);
}

void TestEngineMonitor::rowButtonRemovals()
{
    const QString dir = m_files.scriptDir("rows");
    writeFile(dir + "/quick.MP4.script", "banner\nstatus 00:00:01.00\nwrite 10\nfinal 00:00:02.00\nexit 0\n");
    writeFile(dir + "/slow.MP4.script", "banner\nstatus 00:00:00.50\nwrite 10\nsleep 1200\nstatus 00:00:01.00\n"
                                        "sleep 1200\nfinal 00:00:02.00\nexit 0\n");
    useFakeEncoder(QString(), dir);
    EngineHarness h;
    const qint32 quick = h.addRow(source("quick.MP4"), "00:00:02.00").record.id;
    const qint32 failed = h.addRow(source("nolength.MP4"), "None").record.id;
    const qint32 slow = h.addRow(source("slow.MP4"), "00:00:02.00").record.id;
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(waitConverting(h, slow));
    QCOMPARE(h.status(h.rowOf(quick)), STATCO);
    QCOMPARE(h.state.noOfConvertedFile, 1);
    QCOMPARE(h.state.convertingIndex, qint64(2));

    // A converted row during the run: it leaves the count and the run's list.
    h.engine->rowButtonClicked(h.rowOf(quick));
    QCOMPARE(h.state.noOfConvertedFile, 0);
    QVERIFY(!h.state.noOfconvertingFileList.contains(quick));
    QCOMPARE(h.state.convertingIndex, qint64(1));
    // A waiting row before the converting one: the index follows, the conversion goes on.
    h.engine->rowButtonClicked(h.rowOf(failed));
    QCOMPARE(h.state.convertingIndex, qint64(0));
    QCOMPARE(h.jobs.size(), 1);
    QCOMPARE(h.state.fileCountStr, QStringLiteral("Files  (1)"));
    QTRY_COMPARE_WITH_TIMEOUT(h.record(0).progressValue.value_or(QString()), QStringLiteral("50 %"), 5000);
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), (QStringList{"quick_HQ_640x480.mp4", "slow_HQ_640x480.mp4"}));
    QCOMPARE(h.jobs.size(), 0);
    // Both files were made: the summary counts the one whose row was removed too.
    QCOMPARE(h.prompter.asked.last().at(0), summaryMessage(2, 0, 0));
}

// The orderly end of the application, mid-run and while a file is paused.
void TestEngineMonitor::closeMidRunLeavesNoPartialFile()
{
    const QString dir = m_files.scriptDir("close");
    writeFile(dir + "/paused.MP4.script", "banner\nwrite 100\nkeep 00:00:00.50\n");
    writeFile(dir + "/done.MP4.script", "banner\nstatus 00:00:01.00\nwrite 100\nfinal 00:00:02.00\nexit 0\n");
    useFakeEncoder(QString(), dir);
    EngineHarness h;
    h.addRow(source("done.MP4"), "00:00:02.00");
    h.addRow(source("paused.MP4"), "00:00:02.00");
    h.engine->convert();
    QVERIFY(waitConverting(h, 2));
    const qint64 pid = h.engine->encoderPids().value(0);
    h.engine->rowButtonClicked(h.rowOf(2));
    QVERIFY(waitStatus(h, 2, STATPS));
    QVERIFY(QFileInfo::exists(h.outDir + "/paused_HQ_640x480.partial.mp4"));

    h.engine->shutdown();
    QVERIFY(waitGone(pid, 1000)); // shutdown waits for its encoders
    QCOMPARE(h.outputFiles(), QStringList{"done_HQ_640x480.mp4"}); // converted output stays
    QVERIFY(h.engine->encoderPids().isEmpty());
}

QTEST_GUILESS_MAIN(TestEngineMonitor)
#include "test_engine_monitor.moc"
