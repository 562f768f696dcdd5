// SPDX-License-Identifier: GPL-3.0-or-later
// reelvane-cli convert --jobs: several files at once. The fake encoder decides
// which file finishes first (and keeps encoders running until a signal); the
// real encoder answers the probes and the output checks, so every output is a
// real H.264 file. The memory gate of --jobs auto is checked as the pure function it is,
// and one slot is driven directly where no run can be steered to the moment.

#include "run/RunSettings.h"
#include "run/ThroughputClimb.h"
#include "platform/UsableCores.h"
#include "platform/ChildProcess.h"
#include "Conversion.h"
#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "MediaCheck.h"
#include "SlotCount.h"
#include "SlotProgress.h"
#include "SlotPrompter.h"
#include "TerminalPrompter.h"
#include "CliRunner.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sched.h>
#include <unistd.h>

using namespace TestSupport;

namespace {
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Processes other than this test whose command line names the text.
QStringList processesNaming(const QString &needle)
{
    QStringList found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0 || pid.toInt() == int(::getpid()))
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle.toUtf8()))
            found << pid;
    }
    return found;
}

// The JSON result events of a run: "name outcome code reason", in the order printed.
QStringList jsonResults(const QByteArray &out)
{
    QStringList results;
    for (const QByteArray &line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("event").toString() == "result")
            results << QStringList{o.value("name").toString(), o.value("outcome").toString(),
                                   o.value("code").toString(), o.value("reason").toString()}.join(" | ");
    }
    return results;
}

// The result lines of the files, in the order they were printed.
QStringList resultLines(const QString &out)
{
    QStringList lines;
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('[')) && !line.endsWith(QLatin1String(" %")) && !line.contains(QLatin1String(" %  ")))
            lines << line;
    return lines;
}
}

class TestCliJobs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void initTestCase();

    void memoryGateBeforeEachStart_data();
    void memoryGateBeforeEachStart();
    void memAvailableIsRead();

    void resultLinesFollowTheGivenOrder();
    void autoOnOneCoreConvertsOneAtATime();
    void autoClimbsToWhatTheMachineCarries();
    void jsonEventsFromEverySlot();
    void aQuestionHoldsOnlyItsFile();
    void noLineIntoAnOpenQuestion();
    void signalRemovesEveryPartial_data();
    void signalRemovesEveryPartial();
    void encodersDieWhenTheProgramIsKilled();
    void driveFullInBothSlots();
    void folderGoneEndsTheRun_data();
    void folderGoneEndsTheRun();
    void slotFindsTheFolderGone();
    void sourceRenamedMidRun_data();
    void sourceRenamedMidRun();
    void realEncoderTwoAtOnce();
    void realEncoderRunsBelowUs_data();
    void realEncoderRunsBelowUs();
    void nextEncoderStartsDuringTheOutputCheck();
    void aNameOfThisRunWaitsForItsFile();
    void laterFilesGoPastOneThatWaitsForItsName();
    void firstEncodeBeforeTheLastFileIsExamined();
    void signalKeepsAFileBeingChecked();

private:
    QProcessEnvironment environment(bool fake) const;
    // Copies of the small fixture named as given, each with the H.264 file the fake encoder "makes" of it.
    QStringList clips(const QStringList &names);
    void script(const QString &clip, const QByteArray &commands);
    // Starts reelvane-cli with the fake encoder under script(1), which gives it a terminal of its own.
    void startOnTerminal(QProcess &p, const QStringList &args) const;

    QTemporaryDir m_home, m_work;
    QString m_h264;
};

void TestCliJobs::initTestCase()
{
    QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
    QVERIFY(QFileInfo(fakeEncoderPath()).isExecutable());
    useScratchHome(m_home.path());
    installTexts();
    QDir(m_work.path()).mkpath("clips");
    QDir(m_work.path()).mkpath("scripts");
    // What the fake encoder puts out: a real H.264 movie of the fixture, so the output check passes.
    m_h264 = m_work.filePath("fixture.h264.mp4");
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-v", "error", "-i", fixture("hevc_640x480.MP4"), "-c:v", "libx264", "-preset",
                       "ultrafast", "-c:a", "copy", m_h264});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
}

QProcessEnvironment TestCliJobs::environment(bool fake) const
{
    QProcessEnvironment env = cliEnvironment(m_home.path());
    if (fake) {
        env.insert("REELVANE_FFMPEG", fakeEncoderPath());
        env.insert("FAKE_FFMPEG_SCRIPT_DIR", m_work.filePath("scripts"));
        env.insert("FAKE_FFMPEG_SCRIPT", m_work.filePath("scripts/none"));
        env.insert("FAKE_FFMPEG_REAL", QStandardPaths::findExecutable("ffmpeg"));
    }
    return env;
}

void TestCliJobs::init()
{
    // A held look belongs to the test that set it up.
    QDir scripts(m_work.filePath("scripts"));
    for (const QString &name : scripts.entryList({"*.lookwait"}, QDir::Files))
        scripts.remove(name);
}

QStringList TestCliJobs::clips(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        const QString path = m_work.filePath("clips/" + name);
        QFile::remove(path);
        QFile::remove(path + ".h264.mp4");
        QFile::copy(fixture("hevc_640x480.MP4"), path);
        QFile::copy(m_h264, path + ".h264.mp4");
        paths << path;
    }
    return paths;
}

void TestCliJobs::startOnTerminal(QProcess &p, const QStringList &args) const
{
    QStringList command = QStringList{cliPath()} + args;
    for (QString &word : command)
        word = "'" + word + "'";
    p.setProcessEnvironment(environment(true));
    p.start(QStandardPaths::findExecutable("script"), {"-qec", "exec " + command.join(' '), "/dev/null"});
}

void TestCliJobs::script(const QString &clip, const QByteArray &commands)
{
    putFile(m_work.filePath("scripts/" + clip + ".script"), commands);
}

// The first file is converted while the second's question is open: its result line
// comes after the answer, not into the question's line.
void TestCliJobs::noLineIntoAnOpenQuestion()
{
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("script(1) is not installed");
    QTemporaryDir out;
    const QStringList files = clips({"free.MP4", "asks.MP4"});
    const QString go = out.filePath("go");
    script("free.MP4", "banner\nstatus 00:00:01.00\nwaitfile " + go.toUtf8()
                           + "\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    script("asks.MP4", "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    putFile(out.filePath("asks_HQ_640x480.mp4"), "taken");
    QProcess p;
    startOnTerminal(p, QStringList{"convert", "--again", "--jobs", "2", "-o", out.path()} + files);
    QVERIFY(p.waitForStarted());
    QByteArray screen;
    QTRY_VERIFY_WITH_TIMEOUT((screen += p.readAll()).contains("4) Replace"), 60000);
    QFile(go).open(QIODevice::WriteOnly);
    // The first file has its name and its log its verdict: its result is due.
    const QString logs = m_home.path() + "/.local/state/reelvane/logs";
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out.filePath("free_HQ_640x480.mp4")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString &log : QDir(logs).entryList({"*free.log"}, QDir::Files)) {
                QFile f(logs + "/" + log);
                if (f.open(QIODevice::ReadOnly) && f.readAll().contains("verdict: converted"))
                    return true;
            }
            return false;
        }(),
        60000);
    screen += p.readAll();
    const qsizetype asked = screen.size();
    p.write("3\n"); // skip
    QVERIFY(p.waitForFinished(60000));
    screen += p.readAll();
    QCOMPARE(p.exitCode(), 1);
    const QString freeLine = "[1/2] free.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("free_HQ_640x480.mp4"));
    QVERIFY2(screen.indexOf(freeLine.toUtf8()) > asked, screen.constData());
    QVERIFY2(screen.contains("[2/2] asks.MP4  " + text("IDS_CLI_SKIPPED_EXISTS").toUtf8()), screen.constData());
}

// ---- one encoder at a time, overlapped with the output checks -----------------------

// The check of the first output waits until the second file's partial output exists:
// one after another, that would never come.
void TestCliJobs::nextEncoderStartsDuringTheOutputCheck()
{
    QTemporaryDir out;
    const QStringList files = clips({"first.MP4", "second.MP4"});
    const QByteArray convert = "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n";
    script("first.MP4", convert);
    script("second.MP4", convert);
    putFile(m_work.filePath("scripts/first_HQ_640x480.partial.mp4.lookwait"),
            out.filePath("second_HQ_640x480.partial.mp4").toUtf8());
    const CliResult cli = CliRunner(environment(true)).bound(120000).run(
        QStringList{"convert", "--again", "-o", out.path()} + files);
    QVERIFY(cli.finished);
    const QString stdoutText = cli.out;
    QCOMPARE(cli.code, 0);
    QCOMPARE(resultLines(stdoutText),
             (QStringList{"[1/2] first.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("first_HQ_640x480.mp4")),
                          "[2/2] second.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("second_HQ_640x480.mp4"))}));
    QCOMPARE(filesIn(out.path()), (QStringList{"first_HQ_640x480.mp4", "second_HQ_640x480.mp4"}));
    for (const char *name : {"first_HQ_640x480.mp4", "second_HQ_640x480.mp4"})
        QCOMPARE(streamField(probeJson(out.filePath(name)), "video", "codec_name"), QStringLiteral("h264"));
}

// Two cards' C0001.MP4 in one run: the second starts only once the first has its name,
// so it meets that name taken (and is skipped, as asked) instead of slipping past it.
void TestCliJobs::aNameOfThisRunWaitsForItsFile()
{
    QTemporaryDir out;
    QDir(m_work.path()).mkpath("clips/cardA");
    QDir(m_work.path()).mkpath("clips/cardB");
    const QStringList files = clips({"cardA/C0001.MP4", "cardB/C0001.MP4"});
    script("C0001.MP4", "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    const CliResult cli = CliRunner(environment(true)).bound(120000).run(
        QStringList{"convert", "--again", "--on-conflict", "skip", "-o", out.path()} + files);
    QVERIFY(cli.finished);
    const QString stdoutText = cli.out;
    QCOMPARE(cli.code, 1);
    QCOMPARE(resultLines(stdoutText),
             (QStringList{"[1/2] C0001.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("C0001_HQ_640x480.mp4")),
                          "[2/2] C0001.MP4  " + text("IDS_CLI_SKIPPED_EXISTS")}));
    QCOMPARE(filesIn(out.path()), QStringList{"C0001_HQ_640x480.mp4"});
}

// Two encoders: the second C0001.MP4 waits for the first, which itself waits until the
// third file is converted. The third has to go past the waiting one.
void TestCliJobs::laterFilesGoPastOneThatWaitsForItsName()
{
    QTemporaryDir out;
    QDir(m_work.path()).mkpath("clips/cardA");
    QDir(m_work.path()).mkpath("clips/cardB");
    const QStringList files = clips({"cardA/C0001.MP4", "cardB/C0001.MP4", "third.MP4"});
    script("C0001.MP4", "banner\nstatus 00:00:01.00\nwaitfile " + out.filePath("third_HQ_640x480.mp4").toUtf8()
                            + "\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    script("third.MP4", "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    const CliResult cli = CliRunner(environment(true)).bound(120000).run(
        QStringList{"convert", "--again", "--jobs", "2", "--on-conflict", "duplicate", "-o", out.path()} + files);
    QVERIFY(cli.finished);
    const QString stdoutText = cli.out;
    QCOMPARE(cli.code, 0);
    QCOMPARE(resultLines(stdoutText),
             (QStringList{"[1/3] C0001.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("C0001_HQ_640x480.mp4")),
                          "[2/3] C0001.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("C0001_HQ(1)_640x480.mp4")),
                          "[3/3] third.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("third_HQ_640x480.mp4"))}));
}

// The look at the second file waits until the first file's partial output exists: the
// first encode has to start while the intake is still examining.
void TestCliJobs::firstEncodeBeforeTheLastFileIsExamined()
{
    QTemporaryDir out;
    const QStringList files = clips({"first.MP4", "second.MP4"});
    const QByteArray convert = "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n";
    script("first.MP4", convert);
    script("second.MP4", convert);
    putFile(m_work.filePath("scripts/second.MP4.lookwait"), out.filePath("first_HQ_640x480.partial.mp4").toUtf8());
    for (const QString &jobs : {"1", "2"}) {
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        const CliResult cli = CliRunner(environment(true)).bound(120000).run(
            QStringList{"convert", "--again", "--jobs", jobs, "-o", out.path()} + files);
        QVERIFY(cli.finished);
        const QString stdoutText = cli.out;
        const QString stderrText = cli.err;
        QVERIFY2(cli.code == 0, qPrintable(stdoutText + stderrText));
        QCOMPARE(resultLines(stdoutText),
                 (QStringList{"[1/2] first.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("first_HQ_640x480.mp4")),
                              "[2/2] second.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("second_HQ_640x480.mp4"))}));
        // The start lines, written once the count of files is known, carry it.
        QVERIFY2(stderrText.contains("[1/2] first.MP4  0 %\n") && !stderrText.contains(QChar(0x2026)), qPrintable(stderrText));
    }
}

// A signal while the first file's output is checked and the second is encoding: the
// first file was encoded in full, so its check ends and it is kept; the second goes.
void TestCliJobs::signalKeepsAFileBeingChecked()
{
    QTemporaryDir out;
    const QStringList files = clips({"first.MP4", "second.MP4"});
    script("first.MP4", "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    script("second.MP4", "banner\nwrite 4096\nkeep 00:00:01.00\n");
    const QString go = m_work.filePath("check.go");
    QFile::remove(go);
    putFile(m_work.filePath("scripts/first_HQ_640x480.partial.mp4.lookwait"), go.toUtf8());
    QProcess p;
    p.setProcessEnvironment(environment(true));
    p.start(cliPath(), QStringList{"convert", "--again", "-o", out.path()} + files);
    p.closeWriteChannel();
    const QString secondPartial = out.filePath("second_HQ_640x480.partial.mp4");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(secondPartial).size() > 0, 60000);
    QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0);
    putFile(go, ""); // the check may go on now
    QVERIFY(p.waitForFinished(60000));
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 128 + SIGTERM);
    QCOMPARE(resultLines(stdoutText),
             (QStringList{"[1/2] first.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("first_HQ_640x480.mp4")),
                          "[2/2] second.MP4  " + text("IDS_CLI_INTERRUPTED_FILE")}));
    QCOMPARE(filesIn(out.path()), QStringList{"first_HQ_640x480.mp4"});
    QCOMPARE(streamField(probeJson(out.filePath("first_HQ_640x480.mp4")), "video", "codec_name"), QStringLiteral("h264"));
    QCOMPARE(processesNaming(out.path()), QStringList{});
}

// ---- the choice of auto -------------------------------------------------------------

void TestCliJobs::memoryGateBeforeEachStart_data()
{
    QTest::addColumn<qint64>("memAvailable");
    QTest::addColumn<qint64>("committed"); // what running encoders will still grow by
    QTest::addColumn<int>("running");
    QTest::addColumn<bool>("starts");

    // A 4K encode is estimated at about 2.9 GiB; the reserve is a tenth of what is available, at least 512 MiB.
    QTest::newRow("room") << 16 * kGiB << qint64(0) << 1 << true;
    QTest::newRow("the running encoders' growth fills it") << 6 * kGiB << 3 * kGiB << 1 << false;
    QTest::newRow("only the reserve is short") << 3 * kGiB + 300 * kMiB << qint64(0) << 1 << false;
    QTest::newRow("nothing running: always starts") << 1 * kGiB << qint64(0) << 0 << true;
    QTest::newRow("unknown memory") << qint64(-1) << qint64(0) << 3 << true;
}

void TestCliJobs::memoryGateBeforeEachStart()
{
    QFETCH(qint64, memAvailable);
    QFETCH(qint64, committed);
    QFETCH(int, running);
    QFETCH(bool, starts);
    const SlotCount::Encode uhd{3840LL * 2160, 3840LL * 2160};
    QCOMPARE(SlotCount::mayStart(memAvailable, committed, uhd, running), starts);
}

void TestCliJobs::memAvailableIsRead()
{
    QCOMPARE(SlotCount::memAvailableOf("MemTotal:       32000000 kB\nMemFree:  100 kB\nMemAvailable:   23956952 kB\n"),
             23956952LL * 1024);
    QCOMPARE(SlotCount::memAvailableOf("MemTotal:       32000000 kB\nMemFree:  100 kB\n"), qint64(-1));
    QVERIFY(SlotCount::memAvailableNow() > 0);
}

// ---- runs with the fake encoder -------------------------------------------------------

// The first file finishes only after the second: its line still comes first.
void TestCliJobs::resultLinesFollowTheGivenOrder()
{
    QTemporaryDir out;
    const QStringList files = clips({"first.MP4", "second.MP4", "third.MP4"});
    const QByteArray convert = "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n";
    script("first.MP4", "banner\nstatus 00:00:01.00\nwaitfile " + out.filePath("second_HQ_640x480.mp4").toUtf8()
                            + "\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    script("second.MP4", convert);
    script("third.MP4", convert);
    const CliResult cli = CliRunner(environment(true)).bound(120000).run(
        QStringList{"convert", "--again", "--jobs", "2", "-o", out.path()} + files);
    QVERIFY(cli.finished);
    const QString stdoutText = cli.out;
    const QString stderrText = cli.err;
    QCOMPARE(cli.code, 0);
    QCOMPARE(resultLines(stdoutText),
             (QStringList{"[1/3] first.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("first_HQ_640x480.mp4")),
                          "[2/3] second.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("second_HQ_640x480.mp4")),
                          "[3/3] third.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("third_HQ_640x480.mp4"))}));
    QVERIFY(stdoutText.endsWith(text("IDS_CLI_SUMMARY").arg(3).arg(3).arg(0).arg(0).arg(0).arg(0) + "\n"));
    // Progress goes to standard error, one line per file start (no terminal).
    for (const char *name : {"[1/3] first.MP4  0 %", "[2/3] second.MP4  0 %", "[3/3] third.MP4  0 %"})
        QVERIFY2(stderrText.contains(name), qPrintable(stderrText));
    QVERIFY(!stdoutText.contains(" 0 %"));
    for (const char *name : {"first_HQ_640x480.mp4", "second_HQ_640x480.mp4", "third_HQ_640x480.mp4"}) {
        const QJsonObject probe = probeJson(out.filePath(name));
        QCOMPARE(streamField(probe, "video", "codec_name"), QStringLiteral("h264"));
        QCOMPARE(streamField(probe, "video", "width"), QStringLiteral("640"));
    }
}

// --jobs auto on a process that may run on one core only: a second encoder
// could only take turns with the first, so none ever starts, however idle the
// rest of the machine is; every file is converted, in order.
void TestCliJobs::autoOnOneCoreConvertsOneAtATime()
{
    cpu_set_t ours;
    QCOMPARE(sched_getaffinity(0, sizeof ours, &ours), 0);
    int core = 0;
    while (core < CPU_SETSIZE && !CPU_ISSET(core, &ours))
        ++core;
    QTemporaryDir out;
    const QStringList files = clips({"first.MP4", "second.MP4", "third.MP4"});
    // Each encode lasts longer than the rule's first measurement.
    const QByteArray convert = "banner\nstatus 00:00:01.00\nsleep 2500\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n";
    for (const char *name : {"first.MP4", "second.MP4", "third.MP4"})
        script(name, convert);
    QProcess p;
    p.setProcessEnvironment(environment(true));
    p.setChildProcessModifier([core] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof one, &one);
    });
    p.start(cliPath(), QStringList{"convert", "--again", "--jobs", "auto", "-o", out.path()} + files);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(120000));
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitCode() == 0, qPrintable(stdoutText + stderrText));
    QCOMPARE(resultLines(stdoutText),
             (QStringList{"[1/3] first.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("first_HQ_640x480.mp4")),
                          "[2/3] second.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("second_HQ_640x480.mp4")),
                          "[3/3] third.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("third_HQ_640x480.mp4"))}));
    // It counts the one core it may use, starts one encoder and never adds another.
    const QString said = text("IDS_CLI_JOBS_AUTO").arg(1).arg(1);
    QVERIFY2(stderrText.contains(said.left(said.indexOf("%3"))), qPrintable(stderrText));
    const QString added = text("IDS_CLI_JOBS_AUTO_MORE").section("%1", 1).section("%2", 0, 0);
    QVERIFY(!added.isEmpty());
    QVERIFY2(!stderrText.contains(added), qPrintable(stderrText));
}

// Encoders whose speed follows how many run at once (the fake encoder's crowd:
// together they go faster up to PEAK of them, not beyond): auto starts at its
// start count, climbs to PEAK, finds that more do not pay and gives them back.
void TestCliJobs::autoClimbsToWhatTheMachineCarries()
{
    constexpr int kFiles = 30;
    const int start = ThroughputClimb::startCount(UsableCores::now(), kFiles, true);
    const int peak = start + 3;
    if (UsableCores::now() == 1 || peak + 2 > RunSettings::kMostAtOnce)
        QSKIP("no room to climb on this machine's cores");
    QTemporaryDir crowd, out;
    QStringList names;
    for (int i = 0; i < kFiles; ++i)
        names << QStringLiteral("crowd%1.MP4").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList files = clips(names);
    for (const QString &name : names)
        script(name, "banner\ncrowd " + crowd.path().toUtf8() + " " + QByteArray::number(peak)
                         + " 2 0.5\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    const CliResult cli = CliRunner(environment(true)).bound(300000).run(
        QStringList{"convert", "--again", "--jobs", "auto", "-o", out.path()} + files);
    QVERIFY(cli.finished);
    QVERIFY2(cli.code == 0, qPrintable(cli.err));
    QCOMPARE(resultLines(cli.out).size(), kFiles);
    QFile counts(crowd.filePath("counts"));
    QVERIFY(counts.open(QIODevice::ReadOnly));
    int most = 0;
    for (const QByteArray &line : counts.readAll().split('\n'))
        most = std::max(most, line.toInt());
    QVERIFY2(most >= peak, qPrintable(QStringLiteral("at most %1 at once, %2 pay").arg(most).arg(peak)));
    QVERIFY2(most <= peak + 2, qPrintable(QStringLiteral("%1 at once, %2 pay").arg(most).arg(peak)));
    const auto said = [&cli](const char *key) {
        return cli.err.contains(text(key).section("%1", 1).section("%2", 0, 0));
    };
    QVERIFY2(said("IDS_CLI_JOBS_AUTO_MORE"), qPrintable(cli.err));
    QVERIFY2(said("IDS_CLI_JOBS_AUTO_FEWER"), qPrintable(cli.err));
}

// A list read from standard input feeds the slots; every slot's events are JSON lines,
// the results in the order given.
void TestCliJobs::jsonEventsFromEverySlot()
{
    QTemporaryDir out;
    const QStringList files = clips({"late.MP4", "early.MP4"});
    script("late.MP4", "banner\nstatus 00:00:01.00\nwaitfile " + out.filePath("early_HQ_640x480.mp4").toUtf8()
                           + "\nstatus 00:00:01.50\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    // The early file ends only once its progress event is out: a status line and the end
    // read in one go would give none.
    const QString go = out.filePath("go");
    script("early.MP4", "banner\nstatus 00:00:01.00\nwaitfile " + go.toUtf8()
                            + "\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    QProcess p;
    p.setProcessEnvironment(environment(true));
    p.start(cliPath(), {"convert", "--jobs", "2", "--json", "--files-from", "-", "-o", out.path()});
    p.write((files.join('\n') + '\n').toUtf8());
    p.closeWriteChannel();
    QByteArray all;
    QTRY_VERIFY_WITH_TIMEOUT((all += p.readAllStandardOutput()).contains("\"event\":\"progress\",\"name\":\"early.MP4\""), 60000);
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    all += p.readAllStandardOutput();
    QStringList results, progressed;
    for (const QByteArray &line : all.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        const QString event = o.value("event").toString();
        if (event == "result") {
            QCOMPARE(o.value("outcome").toString(), QStringLiteral("converted"));
            results << o.value("name").toString() + " " + QFileInfo(o.value("output").toString()).fileName();
        } else if (event == "progress" && !progressed.contains(o.value("name").toString())) {
            progressed << o.value("name").toString();
        }
    }
    QCOMPARE(results, (QStringList{"late.MP4 late_HQ_640x480.mp4", "early.MP4 early_HQ_640x480.mp4"}));
    progressed.sort();
    QCOMPARE(progressed, (QStringList{"early.MP4", "late.MP4"}));
}

// A taken name asks on the terminal; meanwhile the other slot converts its file.
// The answer for all files holds for the later conflict in the other slot too.
void TestCliJobs::aQuestionHoldsOnlyItsFile()
{
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("script(1) is not installed");
    QTemporaryDir out;
    const QStringList files = clips({"asks.MP4", "free.MP4", "asks too.MP4"});
    const QByteArray convert = "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n";
    for (const char *name : {"asks.MP4", "free.MP4", "asks too.MP4"})
        script(name, convert);
    putFile(out.filePath("asks_HQ_640x480.mp4"), "taken");
    putFile(out.filePath("asks too_HQ_640x480.mp4"), "taken");
    QProcess p;
    startOnTerminal(p, QStringList{"convert", "--again", "--jobs", "2", "-o", out.path()} + files);
    QVERIFY(p.waitForStarted());
    QByteArray screen;
    QTRY_VERIFY_WITH_TIMEOUT((screen += p.readAll()).contains("4) Replace"), 60000);
    // The question is open: the other slot's file is converted all the same.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out.filePath("free_HQ_640x480.mp4")), 60000);
    QVERIFY(!QFileInfo::exists(out.filePath("asks_HQ(1)_640x480.mp4")));
    p.write("2*\n"); // keep both, for every file
    QVERIFY(p.waitForFinished(60000));
    screen += p.readAll();
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(screen.count(text("IDS_TXT_POPUP_SAMENAME").section('\n', 0, 0).toUtf8()), 1);
    const QString s = QString::fromUtf8(screen);
    const qsizetype first = s.indexOf("[1/3] asks.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("asks_HQ(1)_640x480.mp4")));
    const qsizetype second = s.indexOf("[2/3] free.MP4  " + text("IDS_CLI_CONVERTED").arg(out.filePath("free_HQ_640x480.mp4")));
    const qsizetype third = s.indexOf("[3/3] asks too.MP4  "
                                      + text("IDS_CLI_CONVERTED").arg(out.filePath("asks too_HQ(1)_640x480.mp4")));
    QVERIFY2(first >= 0 && second > first && third > second, screen.constData());
    QCOMPARE(filesIn(out.path()), (QStringList{"asks too_HQ(1)_640x480.mp4", "asks too_HQ_640x480.mp4",
                                               "asks_HQ(1)_640x480.mp4", "asks_HQ_640x480.mp4", "free_HQ_640x480.mp4"}));
    QCOMPARE(streamField(probeJson(out.filePath("asks too_HQ(1)_640x480.mp4")), "video", "codec_name"), QStringLiteral("h264"));
}

void TestCliJobs::signalRemovesEveryPartial_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("wholeGroup");
    // Ctrl+C reaches every process of the terminal's foreground group, the encoders too.
    QTest::newRow("Ctrl+C") << int(SIGINT) << true;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
}

void TestCliJobs::signalRemovesEveryPartial()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, wholeGroup);
    QTemporaryDir out;
    const QStringList files = clips({"one.MP4", "two.MP4", "three.MP4"});
    for (const char *name : {"one.MP4", "two.MP4", "three.MP4"})
        script(name, "banner\nwrite 4096\nkeep 00:00:01.00\n");
    QProcess p;
    p.setProcessEnvironment(environment(true));
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(cliPath(), QStringList{"convert", "--again", "--jobs", "2", "-o", out.path()} + files);
    QVERIFY(p.waitForStarted());
    p.closeWriteChannel();
    const QString partialOne = out.filePath("one_HQ_640x480.partial.mp4");
    const QString partialTwo = out.filePath("two_HQ_640x480.partial.mp4");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partialOne).size() > 0 && QFileInfo(partialTwo).size() > 0, 60000);
    // The start lines carry the counter once every file has been examined: the third is
    // then waiting for a slot (a signal before would find it not yet examined).
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += p.readAllStandardError()).contains("[2/3] two.MP4  0 %"), 60000);
    QCOMPARE(processesNaming(partialOne).size(), 1);
    QCOMPARE(processesNaming(partialTwo).size(), 1);
    const pid_t pid = pid_t(p.processId());
    QCOMPARE(::kill(wholeGroup ? -pid : pid, signalNumber), 0);
    QVERIFY(p.waitForFinished(60000));
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + signalNumber); // as shells report a program ended by a signal
    QCOMPARE(filesIn(out.path()), QStringList{});
    QCOMPARE(processesNaming(out.path()), QStringList{});
    QCOMPARE(resultLines(stdoutText), (QStringList{"[1/3] one.MP4  " + text("IDS_CLI_INTERRUPTED_FILE"),
                                                   "[2/3] two.MP4  " + text("IDS_CLI_INTERRUPTED_FILE"),
                                                   "[3/3] three.MP4  " + text("IDS_CLI_NOT_CONVERTED_SIGNAL")}));
    QVERIFY(stdoutText.endsWith(text("IDS_CLI_SUMMARY").arg(0).arg(3).arg(0).arg(0).arg(0).arg(1) + "; "
                                + text("IDS_CLI_SUMMARY_SIGNAL").arg(2) + "\n"));
}

// SIGKILL leaves no time for an orderly end: the encoders, started by the
// slot threads, must still not outlive the program (suspended ones neither).
void TestCliJobs::encodersDieWhenTheProgramIsKilled()
{
    QTemporaryDir out;
    const QStringList files = clips({"one.MP4", "two.MP4"});
    for (const char *name : {"one.MP4", "two.MP4"})
        script(name, "banner\nwrite 4096\nkeep 00:00:01.00\n");
    QProcess p;
    p.setProcessEnvironment(environment(true));
    p.start(cliPath(), QStringList{"convert", "--jobs", "2", "-o", out.path()} + files);
    QVERIFY(p.waitForStarted());
    p.closeWriteChannel();
    const QString partialOne = out.filePath("one_HQ_640x480.partial.mp4");
    const QString partialTwo = out.filePath("two_HQ_640x480.partial.mp4");
    QTRY_VERIFY_WITH_TIMEOUT(processesNaming(partialOne).size() == 1 && processesNaming(partialTwo).size() == 1, 60000);
    const QString stopped = processesNaming(partialTwo).first();
    QCOMPARE(::kill(pid_t(stopped.toInt()), SIGSTOP), 0);
    QCOMPARE(::kill(pid_t(p.processId()), SIGKILL), 0);
    QVERIFY(p.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(processesNaming(out.path()).isEmpty(), 10000);
}

// Both encoders report the full drive, some hundred milliseconds apart: the
// answer of one stops the run while the other's monitor still waits for the
// rest of its encoder's output. Both files failed of the full drive, the third
// never started, no partial is left.
// (With a real full drive: test_engine_diskfull.)
void TestCliJobs::driveFullInBothSlots()
{
    QTemporaryDir out;
    const QStringList files = clips({"first.MP4", "second.MP4", "third.MP4"});
    const QByteArray full = "say av_interleaved_write_frame(): No space left on device\\n\nhold\n";
    script("first.MP4", "banner\nstatus 00:00:01.00\nwrite 100\n" + full);
    script("second.MP4", "banner\nwaitfile " + out.filePath("first_HQ_640x480.partial.mp4").toUtf8()
                             + "\nsleep 400\nstatus 00:00:01.00\nwrite 100\n" + full);
    script("third.MP4", "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    const CliResult cli = CliRunner(environment(true)).bound(60000).run(
        QStringList{"convert", "--again", "--jobs", "2", "--json", "-o", out.path()} + files);
    QVERIFY(cli.finished);
    QCOMPARE(cli.code, 1);
    const QString failed = " | failed | drive-full | "
        + text("IDS_CLI_FAILED_DETAIL").arg(text("IDS_CLI_FAILED_DISKFULL"), "av_interleaved_write_frame(): No space left on device");
    QCOMPARE(jsonResults(cli.outBytes),
             (QStringList{"first.MP4" + failed, "second.MP4" + failed,
                          "third.MP4 | not-converted | stopped | " + text("IDS_CLI_NOT_CONVERTED_STOP")}));
    QCOMPARE(filesIn(out.path()), QStringList{});
    QCOMPARE(processesNaming(out.path()), QStringList{});
}

void TestCliJobs::folderGoneEndsTheRun_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<int>("running"); // encoders running when the folder goes
    QTest::newRow("one at a time") << QStringLiteral("1") << 1;
    QTest::newRow("two at once") << QStringLiteral("2") << 2;
}

// The output folder goes while encoders write into it: the file whose encoder
// ends first fails of it, and the run ends there, with the same codes whether
// one file or several are converted at once.
void TestCliJobs::folderGoneEndsTheRun()
{
    QFETCH(QString, jobs);
    QFETCH(int, running);
    QTemporaryDir parent;
    const QString out = parent.filePath("out");
    QVERIFY(QDir().mkpath(out));
    const QString go = m_work.filePath("folder-gone.go");
    QFile::remove(go);
    const QStringList files = clips({"first.MP4", "second.MP4", "third.MP4"});
    script("first.MP4", "banner\nstatus 00:00:01.00\nwrite 100\nwaitfile " + go.toUtf8()
                            + "\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    // Still encoding when the first one fails of the missing folder: the stop ends it.
    script("second.MP4", "banner\nstatus 00:00:01.00\nwrite 100\nsleep 20000\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    script("third.MP4", "banner\nstatus 00:00:01.00\ncopy {in}.h264.mp4\nfinal 00:00:02.00\nexit 0\n");
    QProcess p;
    p.setProcessEnvironment(environment(true));
    p.start(cliPath(), QStringList{"convert", "--jobs", jobs, "--json", "-o", out} + files);
    p.closeWriteChannel();
    QTRY_COMPARE_WITH_TIMEOUT(int(QDir(out).entryList({"*.partial.mp4"}, QDir::Files).size()), running, 60000);
    QVERIFY(QDir(out).removeRecursively());
    putFile(go, "");
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString notConverted = " | not-converted | folder-gone | " + text("IDS_CLI_NOT_CONVERTED_FOLDER_GONE");
    QCOMPARE(jsonResults(p.readAllStandardOutput()),
             (QStringList{"first.MP4 | failed | folder-gone | " + text("IDS_CLI_FAILED_DETAIL").arg(text("IDS_CLI_FAILED_FOLDER_GONE"), out),
                          "second.MP4" + notConverted, "third.MP4" + notConverted}));
    QVERIFY(!QFileInfo::exists(out)); // nothing made it again
    QCOMPARE(processesNaming(out), QStringList{});
}

// A conversion started after the folder went is the one that finds it gone:
// its file fails of it and it stops the run, as an encoder's end would.
void TestCliJobs::slotFindsTheFolderGone()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath("gone");
    TerminalPrompter terminal(-1);
    SlotProgress progress(1, false);
    SharedPrompter shared(terminal, progress);
    RunSettings settings;
    settings.outputFolder = folder;
    const ProfileChoices choices;
    Conversion conversion(4, makeJobRow(choices, 9, clips({"late.MP4"}).first(), folder, "00:00:02.00", "AAC", "640x480", 1),
                          settings, shared);
    QSignalSpy finished(&conversion, &Conversion::finished);
    QSignalSpy stop(&conversion, &Conversion::runStopRequested);
    QSignalSpy ended(&conversion, &Conversion::ended);
    conversion.start();
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 4);
    const ConversionResult result = finished.at(0).at(1).value<ConversionResult>();
    QCOMPARE(result.outcome, ConversionOutcome::Failed);
    QCOMPARE(result.detail, text("IDS_CLI_FAILED_DETAIL").arg(text("IDS_CLI_FAILED_FOLDER_GONE"), folder));
    QCOMPARE(result.code, QStringLiteral("folder-gone"));
    QCOMPARE(stop.size(), 1);
    const RunStop why = stop.at(0).at(1).value<RunStop>();
    QCOMPARE(why.reason, text("IDS_CLI_NOT_CONVERTED_FOLDER_GONE"));
    QCOMPARE(why.code, QStringLiteral("folder-gone"));
    QCOMPARE(conversion.state(), Conversion::State::Done);
}

void TestCliJobs::sourceRenamedMidRun_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::newRow("one at a time") << QStringLiteral("1");
    QTest::newRow("in a slot") << QStringLiteral("2");
}

// The source is renamed while it is converted: the output is made all the
// same, but cannot get the source's time. Standard error says that in the
// program's own words; no log line of the engine reaches it.
void TestCliJobs::sourceRenamedMidRun()
{
    QFETCH(QString, jobs);
    QTemporaryDir out;
    const QString go = m_work.filePath("renamed.go");
    QFile::remove(go);
    const QString source = clips({"renamed.MP4"}).first();
    const QString moved = m_work.filePath("clips/renamed-later.MP4");
    QFile::remove(moved);
    script("renamed.MP4", "banner\nstatus 00:00:01.00\nwrite 100\nwaitfile " + go.toUtf8()
                              + "\ncopy " + m_h264.toUtf8() + "\nfinal 00:00:02.00\nexit 0\n");
    QProcess p;
    p.setProcessEnvironment(environment(true));
    p.start(cliPath(), {"convert", "--jobs", jobs, "-o", out.path(), source});
    p.closeWriteChannel();
    const QString output = out.filePath("renamed_HQ_640x480.mp4");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out.filePath("renamed_HQ_640x480.partial.mp4")), 60000);
    QVERIFY(QFile::rename(source, moved));
    putFile(go, "");
    QVERIFY(p.waitForFinished(60000));
    const QString stderrText = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(resultLines(QString::fromUtf8(p.readAllStandardOutput())),
             QStringList{"[1/1] renamed.MP4  " + text("IDS_CLI_CONVERTED").arg(output)});
    QCOMPARE(streamField(probeJson(output), "video", "codec_name"), QStringLiteral("h264"));
    QVERIFY2(stderrText.contains("reelvane-cli: " + text("IDS_CLI_TIME_NOT_KEPT").arg(output, source + ": No such file or directory") + "\n"),
             qPrintable(stderrText));
    static const QRegularExpression logLine(QStringLiteral("^reelvane(\\.\\w+)+: "), QRegularExpression::MultilineOption);
    QVERIFY2(!stderrText.contains(logLine), qPrintable(stderrText));
}

// ---- the real encoder -----------------------------------------------------------------

void TestCliJobs::realEncoderTwoAtOnce()
{
    QTemporaryDir out;
    const QStringList files{fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_silent.MP4")};
    const CliResult cli = CliRunner(environment(false)).bound(180000).run(
        QStringList{"convert", "--again", "--jobs", "2", "-o", out.path()} + files);
    QVERIFY(cli.finished);
    const QString stdoutText = cli.out;
    QCOMPARE(cli.code, 0);
    const struct { const char *name, *output, *width, *height, *duration; bool audio; } expected[] = {
        {"hevc_640x480.MP4", "hevc_640x480_HQ_640x480.mp4", "640", "480", "2.0", true},
        {"hevc_1280x720.MP4", "hevc_1280x720_HQ_1280x720.mp4", "1280", "720", "1.0", true},
        {"hevc_silent.MP4", "hevc_silent_HQ_640x480.mp4", "640", "480", "2.0", false},
    };
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines << QStringLiteral("[%1/3] %2  ").arg(i + 1).arg(expected[i].name)
                     + text("IDS_CLI_CONVERTED").arg(out.filePath(expected[i].output));
    QCOMPARE(resultLines(stdoutText), lines);
    QCOMPARE(filesIn(out.path()).size(), 3);
    for (const auto &e : expected) {
        const QJsonObject probe = probeJson(out.filePath(e.output));
        QCOMPARE(streamField(probe, "video", "codec_name"), QStringLiteral("h264"));
        QCOMPARE(streamField(probe, "video", "width"), QString(e.width));
        QCOMPARE(streamField(probe, "video", "height"), QString(e.height));
        QCOMPARE(streamField(probe, "video", "pix_fmt"), QStringLiteral("yuv420p"));
        QCOMPARE(streamField(probe, "audio", "codec_name").isEmpty(), !e.audio);
        const double duration = streamField(probe, "video", "duration").toDouble();
        QVERIFY2(qAbs(duration - QString(e.duration).toDouble()) < 0.1, qPrintable(QString::number(duration)));
    }
}

// The encoder of a run: nice 10 more than reelvane-cli and the lowest
// best-effort I/O level by default, as reelvane-cli itself with --priority
// normal; the conversion is the same either way.
void TestCliJobs::realEncoderRunsBelowUs_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("low");
    QTest::newRow("default") << QStringList{} << true;
    QTest::newRow("--priority low") << QStringList{"--priority", "low"} << true;
    QTest::newRow("--priority normal") << QStringList{"--priority", "normal"} << false;
}

void TestCliJobs::realEncoderRunsBelowUs()
{
    QFETCH(QStringList, options);
    QFETCH(bool, low);
    QTemporaryDir out;
    QProcess p;
    p.setProcessEnvironment(environment(false));
    p.start(cliPath(), QStringList{"convert", "--again", "-o", out.path()} + options + QStringList{fixture("hevc_long.MP4")});
    QVERIFY(p.waitForStarted(10000));
    const qint64 cli = p.processId();
    // The encoder: the child of reelvane-cli that is not the probe (it names an output).
    std::optional<int> nice;
    ChildProcess::IoPriority io;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
                continue;
            const QByteArray s = stat.readAll();
            const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
            if (fields.value(1).toLongLong() != cli || !cmdline.readAll().contains(".partial.mp4"))
                continue;
            nice = ChildProcess::niceOf(pid);
            io = ChildProcess::ioPriorityOf(pid);
            return nice.has_value();
        }
        return false;
    }()), 60000);
    QVERIFY(p.waitForFinished(180000));
    QCOMPARE(p.exitCode(), 0);
    compareChildPriority(*nice, io, low);
    if (QTest::currentTestFailed())
        return;
    const QJsonObject probe = probeJson(out.filePath("hevc_long_HQ_640x480.mp4"));
    QCOMPARE(streamField(probe, "video", "codec_name"), QStringLiteral("h264"));
    QVERIFY(qAbs(streamField(probe, "video", "duration").toDouble() - 20.0) < 0.1);
}

QTEST_GUILESS_MAIN(TestCliJobs)
#include "test_cli_jobs.moc"
