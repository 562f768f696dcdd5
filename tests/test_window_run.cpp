// SPDX-License-Identifier: GPL-3.0-or-later
// The window converting several files at once ("Conversions at once" above 1):
// rows converting side by side, each paused on its own, Stop ending them all,
// removal of a converting row, and a summary that counts this run's files
// only (also after a stopped run, with one at a time).

#include "AppDelegate.h"
#include "EngineHarness.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "MediaCheck.h"
#include "PreferencesDialog.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "WindowRun.h"
#include "engine/ConversionEngine.h"
#include "run/ConversionsSetting.h"
#include "run/RunSummaryText.h"
#include "provenance/OutputIndex.h"

#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QThread>

using namespace TestSupport;

namespace {
// It names the files whose partial outputs go, and says what its buttons do.
QStringList stopQuestion(const QString &files)
{
    return {getLocalString("IDS_TXT_POPUP_STOPCONVERTING") + "\n" + getLocalString("IDS_TXT_POPUP_STOPCONVERTING_FILES").arg(files),
            getLocalString("IDS_BTN_POPUP_GO_ON"), getLocalString("IDS_BTN_POPUP_STOP_CONVERTING")};
}

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

void setAtOnce(int n)
{
    QSettings().setValue(QLatin1String(ConversionsSetting::kKey), n);
}

const char *kKeep = "banner\nwrite 10\nkeep 00:00:00.50\n";
const char *kQuick = "banner\nwrite 10\nstatus 00:00:01.00\nfinal 00:00:02.00\n";
}

class TestWindowRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { QSettings().remove(QLatin1String(ConversionsSetting::kKey)); }
    void preferencesRow();
    void summaryWords_data();
    void summaryWords();
    void twoAtOnce_pauseOneStopAll();
    void threeAtOnce_summaryOfEachRun();
    void removeAConvertingRow_data();
    void removeAConvertingRow();
    void stoppedRunThenNextRunCountsItsOwn_data();
    void stoppedRunThenNextRunCountsItsOwn();
    void realEncoderTwoAtOnce();
    void questionsOneAtATimeOnTheWindowsThread();
    void encoderErrorStopEndsEveryRow();
    void closingMidRunAsksAndEndsEveryEncoder();

private:
    QTemporaryDir m_home;
    FakeFiles m_files;
};

void TestWindowRun::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

void TestWindowRun::init()
{
    useRealEncoder();
}

void TestWindowRun::preferencesRow()
{
    // Stored as the integer; a new user gets one after another.
    QCOMPARE(ConversionsSetting::atOnce(), 1);
    PreferencesDialog dialog;
    addPreferenceRows(dialog);
    auto *combo = dialog.findChild<QComboBox *>(QLatin1String(ConversionsSetting::kKey));
    QVERIFY(combo);
    const int cores = std::max(1, QThread::idealThreadCount());
    QCOMPARE(combo->count(), cores + 1);
    QCOMPARE(combo->currentData().toInt(), 1);
    QCOMPARE(combo->itemData(cores).toInt(), 0); // Auto, last
    QCOMPARE(combo->itemText(cores), getLocalString("IDS_PREFS_AT_ONCE_AUTO"));
    QTest::keyClick(combo, Qt::Key_End); // activates the last choice
    QCOMPARE(QSettings().value(QLatin1String(ConversionsSetting::kKey)).toInt(), 0);
    QCOMPARE(ConversionsSetting::atOnce(), 0);
    // A hand-edited value that is no number, or more than the cores, is read safely.
    QSettings().setValue(QLatin1String(ConversionsSetting::kKey), "many");
    QCOMPARE(ConversionsSetting::atOnce(), 1);
    QSettings().setValue(QLatin1String(ConversionsSetting::kKey), 4096);
    QCOMPARE(ConversionsSetting::atOnce(), cores);
}

void TestWindowRun::summaryWords_data()
{
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("notConverted");
    QTest::addColumn<QString>("message");
    QTest::newRow("finished") << 4 << 0 << 1 << 0
                              << "The conversion has finished.\nConverted: 4, skipped: 0, failed: 1";
    QTest::newRow("stopped") << 3 << 0 << 1 << 296 << "Stopped. Converted: 3, failed: 1, not converted: 296";
    QTest::newRow("stopped, some skipped")
        << 3 << 2 << 0 << 5 << "Stopped. Converted: 3, skipped: 2, failed: 0, not converted: 5";
}

// The summary's words.
void TestWindowRun::summaryWords()
{
    QFETCH(int, converted);
    QFETCH(int, skipped);
    QFETCH(int, failed);
    QFETCH(int, notConverted);
    QFETCH(QString, message);
    const QString text = RunSummaryText::message({converted, skipped, failed, notConverted});
    QCOMPARE(text, message);
}

// Two rows convert side by side; pausing one lets the other go on, and the
// paused row keeps its place: the third does not start, and resuming never
// runs more encoders than two. Stop ends every row after one question, their partials gone.
void TestWindowRun::twoAtOnce_pauseOneStopAll()
{
    setAtOnce(2);
    useFakeEncoder(m_files.script("keep", kKeep));
    WindowHarness w(m_home.path());
    const qint32 a = w.addRow(m_files.source("a.MP4"));
    const qint32 b = w.addRow(m_files.source("b.MP4"));
    const qint32 c = w.addRow(m_files.source("c.MP4"));
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.status(a) == STATPR && w.status(b) == STATPR; }));
    QCOMPARE(w.status(c), STATWT);
    QVERIFY(waitFor([&] { return w.encoders().size() == 2; }, 5000));
    QVERIFY(waitFor([&] { return w.files().size() == 2; }, 5000)); // both partials written
    // The run's line counts both running rows (their position stands still: no estimate).
    auto *runLine = w.app.window()->findChild<QLabel *>("runProgress");
    QVERIFY(runLine);
    QTRY_COMPARE(runLine->text(), getLocalString("IDS_TXT_RUN_FILE_OF").arg(2).arg(3));

    RunScheduler *scheduler = w.app.windowRun()->scheduler();
    w.clickRowButton(a);
    QVERIFY(waitFor([&] { return w.status(a) == STATPS; }, 10000));
    QCOMPARE(w.status(b), STATPR);
    // The paused encoder keeps its place: the third row still waits once the pause has been told.
    QCOMPARE(scheduler->stateOf(a), Conversion::State::Paused);
    QCOMPARE(scheduler->stateOf(c), Conversion::State::Waiting);
    int stopped = 0;
    for (qint64 pid : w.encoders())
        stopped += processState(pid) == 'T';
    QCOMPARE(stopped, 1);
    QCOMPARE(w.encoders().size(), 2);
    // Resumed, it runs beside b: still two encoders, and the third still waits.
    w.clickRowButton(a);
    QVERIFY(waitFor([&] { return w.status(a) == STATPR; }, 10000));
    QCOMPARE(scheduler->stateOf(c), Conversion::State::Waiting);
    QCOMPARE(w.encoders().size(), 2);
    QCOMPARE(w.status(c), STATWT);

    w.prompter.push(1001); // stop: OK
    w.prompter.push(1000); // summary: OK
    w.click("btnStop");
    QVERIFY(waitFor([&] { return w.runOver(); }));
    QVERIFY(waitFor([&] { return w.encoders().isEmpty(); }, 5000));
    QCOMPARE(w.prompter.asked.size(), 2);
    QCOMPARE(w.prompter.asked.at(0), stopQuestion("a.MP4, b.MP4"));
    QCOMPARE(w.prompter.asked.at(1).at(0), getLocalString("IDS_TXT_POPUP_RUN_STOPPED").arg(0).arg(0).arg(3));
    QCOMPARE(w.files(), QStringList{}); // every partial output went
    for (qint32 id : {a, b, c})
        QCOMPARE(w.status(id), STATWT);
    QVERIFY(w.app.window()->findChild<QPushButton *>("btnConvertFile")->isEnabled());
}

// Three at once (two on a two-core machine): they convert together; the summary counts them, the
// converted rows leave; the next run's summary counts only its own file.
void TestWindowRun::threeAtOnce_summaryOfEachRun()
{
    setAtOnce(3);
    const QString dir = m_files.scriptDir("three");
    const QString go = m_files.dir.filePath("three-go");
    QFile::remove(go);
    for (const char *name : {"x1.MP4", "x2.MP4", "x3.MP4"})
        writeFile(dir + "/" + name + ".script",
                  QStringLiteral("banner\nwrite 10\nstatus 00:00:01.00\nwaitfile %1\nfinal 00:00:02.00\n").arg(go));
    writeFile(dir + "/x4.MP4.script", kQuick);
    useFakeEncoder(m_files.script("none", "exit 1\n"), dir);
    WindowHarness w(m_home.path());
    for (const char *name : {"x1.MP4", "x2.MP4", "x3.MP4"})
        w.addRow(m_files.source(name));
    w.prompter.push(1000);
    w.click("btnConvertFile");
    // The setting holds at most one conversion per core: a two-core machine runs two of the three.
    const int together = std::min(3, ConversionsSetting::maximum());
    QVERIFY(waitFor([&] { return w.converting() == together; }));
    QTest::qWait(300);
    QCOMPARE(w.converting(), together);
    writeFile(go, "go");
    QVERIFY(waitFor([&] { return w.runOver(); }));
    QCOMPARE(w.prompter.asked.size(), 1);
    QCOMPARE(w.prompter.asked.at(0).at(0), summaryMessage(3, 0, 0));
    QCOMPARE(w.app.fileInfoArr().size(), 0);
    QCOMPARE(w.files(), (QStringList{"x1_HQ_640x480.mp4", "x2_HQ_640x480.mp4", "x3_HQ_640x480.mp4"}));
    // Nothing waiting: Convert starts nothing and says nothing.
    w.click("btnConvertFile");
    QVERIFY(!w.app.windowRun()->isRunning());
    QTest::qWait(300);
    QCOMPARE(w.prompter.asked.size(), 1);

    w.addRow(m_files.source("x4.MP4"));
    w.prompter.push(1000);
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.runOver() && w.prompter.asked.size() == 2; }));
    QCOMPARE(w.prompter.asked.at(1).at(0), summaryMessage(1, 0, 0));
}

void TestWindowRun::removeAConvertingRow_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("converting") << false;
    QTest::newRow("paused") << true;
}

// Remove of a converting or paused row asks; its encoder ends and its partial
// goes while the other row goes on; the summary does not count the removed row.
void TestWindowRun::removeAConvertingRow()
{
    QFETCH(bool, paused);
    setAtOnce(2);
    const QString dir = m_files.scriptDir(paused ? "remove-paused" : "remove");
    const QString go = m_files.dir.filePath(paused ? "remove-paused-go" : "remove-go");
    QFile::remove(go);
    writeFile(dir + "/r1.MP4.script", kKeep);
    writeFile(dir + "/r2.MP4.script",
              QStringLiteral("banner\nwrite 10\nstatus 00:00:01.00\nwaitfile %1\nfinal 00:00:02.00\n").arg(go));
    useFakeEncoder(m_files.script("none", "exit 1\n"), dir);
    WindowHarness w(m_home.path());
    const qint32 r1 = w.addRow(m_files.source("r1.MP4"));
    const qint32 r2 = w.addRow(m_files.source("r2.MP4"));
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.converting() == 2 && w.files().size() == 2; }));
    if (paused) {
        w.clickRowButton(r1);
        QVERIFY(waitFor([&] { return w.status(r1) == STATPS; }, 10000));
    }

    JobList &jobs = w.app.fileInfoArr();
    jobs.modifyAll([&](int, JobRow &row) { row.check = row.record.id == r1 ? 1 : 0; });
    RunProgress::Snapshot shown;
    connect(w.app.windowRun(), &WindowRun::progressChanged, this,
            [&shown](const RunProgress::Snapshot &snapshot, int) { shown = snapshot; });
    w.prompter.push(1001); // the removal question: OK
    w.click("btnRemoveFile");
    QCOMPARE(w.prompter.asked.size(), 1);
    QCOMPARE(w.prompter.asked.at(0).at(0), getLocalString("IDS_TXT_POPUP_REMOVECONVERTING") + "\n"
                                               + getLocalString("IDS_TXT_POPUP_STOPCONVERTING_FILES").arg("r1.MP4"));
    QCOMPARE(jobs.indexOfId(r1), -1);
    QVERIFY(waitFor([&] { return w.encoders().size() == 1 && w.files() == QStringList{"r2_HQ_640x480.partial.mp4"}; },
                    10000));
    QCOMPARE(w.status(r2), STATPR);
    // The counter counts the rows that are left: "File 1 of 1", not "of 2".
    QVERIFY(waitFor([&] { return shown.fileCount == 1; }, 5000));
    QCOMPARE(shown.fileNumber, 1);

    w.prompter.push(1000);
    writeFile(go, "go");
    QVERIFY(waitFor([&] { return w.runOver(); }));
    QCOMPARE(w.prompter.asked.size(), 2);
    QCOMPARE(w.prompter.asked.at(1).at(0), summaryMessage(1, 0, 0));
    QCOMPARE(w.files(), QStringList{"r2_HQ_640x480.mp4"});
}

void TestWindowRun::stoppedRunThenNextRunCountsItsOwn_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("two at once") << 2;
}

// A stopped run says what it did; the run after it counts its own files only.
void TestWindowRun::stoppedRunThenNextRunCountsItsOwn()
{
    QFETCH(int, atOnce);
    setAtOnce(atOnce);
    const QString dir = m_files.scriptDir(QStringLiteral("again%1").arg(atOnce));
    writeFile(dir + "/done.MP4.script", kQuick);
    writeFile(dir + "/slow.MP4.script", kKeep);
    useFakeEncoder(m_files.script("none", "exit 1\n"), dir);
    WindowHarness w(m_home.path());
    const qint32 done = w.addRow(m_files.source("done.MP4"));
    const qint32 slow = w.addRow(m_files.source("slow.MP4"));
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.status(done) == STATCO && w.status(slow) == STATPR; }));
    w.prompter.push(1001);
    w.prompter.push(1000);
    w.click("btnStop");
    QVERIFY(waitFor([&] { return w.runOver() && w.prompter.asked.size() == 2; }));
    QCOMPARE(w.prompter.asked.at(1).at(0), getLocalString("IDS_TXT_POPUP_RUN_STOPPED").arg(1).arg(0).arg(1));
    QVERIFY(waitFor([&] { return w.app.fileInfoArr().indexOfId(done) < 0; }, 5000)); // the converted row left
    QCOMPARE(w.status(slow), STATWT);

    writeFile(dir + "/slow.MP4.script", kQuick);
    w.prompter.push(1000);
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.runOver() && w.prompter.asked.size() == 3; }));
    QCOMPARE(w.prompter.asked.at(2).at(0), summaryMessage(1, 0, 0));
    QCOMPARE(w.files(), (QStringList{"done_HQ_640x480.mp4", "slow_HQ_640x480.mp4"}));
}

// The real encoder, two at once: both outputs are H.264 movies of their sources.
void TestWindowRun::realEncoderTwoAtOnce()
{
    setAtOnce(2);
    WindowHarness w(m_home.path());
    w.addRow(fixture("hevc_640x480.MP4"));
    w.append(w.makeRow(fixture("hevc_pcm.MOV"), "00:00:02.00", "None", "320x240", 0));
    w.prompter.push(1000);
    int most = 0;
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] {
        most = std::max(most, w.converting());
        return w.runOver();
    }, 120000));
    QCOMPARE(w.prompter.asked.size(), 1);
    QCOMPARE(w.prompter.asked.at(0).at(0), summaryMessage(2, 0, 0));
    QCOMPARE(most, 2); // both rows were converting at one time
    QCOMPARE(w.files(), (QStringList{"hevc_640x480_HQ_640x480.mp4", "hevc_pcm_Pro_320x240.mp4"}));
    const struct { const char *name; int width, height; } expected[] = {
        {"hevc_640x480_HQ_640x480.mp4", 640, 480}, {"hevc_pcm_Pro_320x240.mp4", 320, 240}};
    for (const auto &e : expected) {
        const QJsonObject info = probeJson(w.out + "/" + e.name);
        QCOMPARE(streamField(info, "video", "codec_name"), QStringLiteral("h264"));
        QCOMPARE(streamField(info, "video", "width").toInt(), e.width);
        QCOMPARE(streamField(info, "video", "height").toInt(), e.height);
        const double seconds = info.value("format").toObject().value("duration").toString().toDouble();
        QVERIFY2(seconds > 1.8 && seconds < 2.3, qPrintable(QString::number(seconds)));
    }

    // The same two again: both were converted before, and the summary says so.
    for (const char *name : {"hevc_640x480.MP4", "hevc_pcm.MOV"}) {
        const qint32 id = w.addRow(fixture(name));
        w.app.fileInfoArr().modify(w.app.fileInfoArr().indexOfId(id), [](JobRow &r) { r.record.convertAgain = false; });
    }
    w.prompter.push(1000);
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.runOver() && w.prompter.asked.size() == 2; }, 120000));
    RunSummaryCounts before;
    before.alreadyConverted = 2;
    QCOMPARE(w.prompter.asked.at(1).at(0), RunSummaryText::message(before));
    QCOMPARE(w.files(), (QStringList{"hevc_640x480_HQ_640x480.mp4", "hevc_pcm_Pro_320x240.mp4"}));

    // A later run's threads are new ones: what they convert is still indexed.
    const QString copy = m_home.filePath("copy.MP4");
    QFile::remove(copy);
    QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), copy));
    {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime));
    }
    w.addRow(copy);
    w.prompter.push(1000);
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.runOver() && w.prompter.asked.size() == 3; }, 120000));
    QCOMPARE(w.prompter.asked.at(2).at(0), summaryMessage(1, 0, 0));
    OutputIndex index;
    const QList<OutputIndex::Output> indexed = index.outputsOf(index.sourceFingerprint(copy));
    QCOMPARE(indexed.size(), 1);
    QCOMPARE(indexed.at(0).path, w.out + "/copy_HQ_640x480.mp4");
    QVERIFY(indexed.at(0).ok);
}

// Two slots meet a taken name at once: one box at a time, on the window's
// thread; "for all files" ticked on the first answers the second.
void TestWindowRun::questionsOneAtATimeOnTheWindowsThread()
{
    setAtOnce(2);
    useFakeEncoder(m_files.script("quick", kQuick));
    WindowHarness w(m_home.path());
    for (const char *name : {"q1", "q2"}) {
        w.addRow(m_files.source(QStringLiteral("%1.MP4").arg(name)));
        writeFile(w.out + QStringLiteral("/%1_HQ_640x480.mp4").arg(name), "older");
    }
    bool offThread = false;
    int open = 0, mostOpen = 0;
    w.prompter.onAsk = [&] {
        offThread = offThread || QThread::currentThread() != qApp->thread();
        mostOpen = std::max(mostOpen, ++open);
        QTest::qWait(300); // the box stays up a moment: the other slot's question waits meanwhile
        --open;
    };
    w.prompter.push(1002, true); // Skip, for all files
    w.prompter.push(1000);       // summary
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.runOver(); }));
    QVERIFY(!offThread);
    QCOMPARE(mostOpen, 1);
    QCOMPARE(w.prompter.asked.size(), 2);
    QVERIFY(w.prompter.asked.at(0).at(0).startsWith(getLocalString("IDS_TXT_POPUP_SAMENAME")));
    QCOMPARE(w.prompter.asked.at(1).at(0), summaryMessage(0, 2, 0));
    QCOMPARE(w.files(), (QStringList{"q1_HQ_640x480.mp4", "q2_HQ_640x480.mp4"}));
    for (const char *name : {"q1", "q2"}) {
        QFile f(w.out + QStringLiteral("/%1_HQ_640x480.mp4").arg(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("older")); // skipped: left as it was
    }
}

// Stop on one row's encoder error (the box's default) ends the other rows too;
// the summary says the run stopped and what it did not reach.
void TestWindowRun::encoderErrorStopEndsEveryRow()
{
    setAtOnce(2);
    const QString dir = m_files.scriptDir("error");
    writeFile(dir + "/bad.MP4.script", "banner\nstatus 00:00:00.50\nwrite 200\nsleep 300\n"
                                       "say [libx264 @ 0x55] error while encoding frame 10\\n\nhold\n");
    writeFile(dir + "/good.MP4.script", kKeep);
    writeFile(dir + "/later.MP4.script", kKeep);
    useFakeEncoder(m_files.script("none", "exit 1\n"), dir);
    WindowHarness w(m_home.path());
    const qint32 bad = w.addRow(m_files.source("bad.MP4"));
    const qint32 good = w.addRow(m_files.source("good.MP4"));
    const qint32 later = w.addRow(m_files.source("later.MP4"));
    w.prompter.push(1000); // the error: Stop
    w.prompter.push(1000); // summary
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.runOver(); }));
    QCOMPARE(w.prompter.asked.size(), 2);
    QVERIFY(w.prompter.asked.at(0).at(0).startsWith(getLocalString("IDS_TXT_POPUP_ERROR")));
    QCOMPARE(w.prompter.asked.at(1).at(0), getLocalString("IDS_TXT_POPUP_RUN_STOPPED").arg(0).arg(1).arg(2));
    QVERIFY(waitFor([&] { return w.encoders().isEmpty(); }, 5000));
    QCOMPARE(w.files(), QStringList{});
    QCOMPARE(w.status(good), STATWT);
    QCOMPARE(w.status(later), STATWT);
    const int row = w.app.fileInfoArr().indexOfId(bad);
    QCOMPARE(w.app.fileInfoArr().at(row).progress.statusString, QStringLiteral("Failed"));
}

// Closing the window asks Stop's question; OK ends every encoder, paused ones
// too, and no partial output stays.
void TestWindowRun::closingMidRunAsksAndEndsEveryEncoder()
{
    setAtOnce(2);
    useFakeEncoder(m_files.script("keep", kKeep));
    WindowHarness w(m_home.path());
    const qint32 a = w.addRow(m_files.source("k1.MP4"));
    const qint32 b = w.addRow(m_files.source("k2.MP4"));
    w.click("btnConvertFile");
    QVERIFY(waitFor([&] { return w.status(a) == STATPR && w.status(b) == STATPR && w.files().size() == 2; }));
    w.clickRowButton(a);
    QVERIFY(waitFor([&] { return w.status(a) == STATPS; }, 10000));
    const QList<qint64> pids = w.encoders();
    QCOMPARE(pids.size(), 2);

    w.prompter.push(1000); // Cancel: nothing changes
    w.app.window()->close();
    QVERIFY(w.app.window()->isVisible());
    QCOMPARE(w.prompter.asked, QList<QStringList>{stopQuestion("k1.MP4, k2.MP4")});
    w.prompter.push(1001);
    w.app.window()->close();
    QVERIFY(!w.app.window()->isVisible());
    for (qint64 pid : pids)
        QVERIFY(waitGone(pid, 5000));
    QCOMPARE(w.files(), QStringList{});
}

QTEST_MAIN(TestWindowRun)
#include "test_window_run.moc"
