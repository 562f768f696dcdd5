// SPDX-License-Identifier: GPL-3.0-or-later
// Output names that are taken, every answer with and without apply-to-all,
// and the partial file that stands in for the output until it is complete.

#include "EngineHarness.h"
#include "engine/EncoderCommandLine.h"
#include "engine/OutputClaim.h"
#include "LocalizedStrings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>

using namespace TestSupport;

namespace {
const QString kFirst = QStringLiteral("hevc_640x480_HQ_640x480.mp4");
const QByteArray kOldContent = "the user's earlier conversion";

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

class TestEngineConflicts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { useRealEncoder(); }
    void answers_data();
    void answers();
    void newRunAsksAgain();
    void folderCountsAsTaken();
    void encoderWritesPartialName();
    void failedReplaceKeepsTheOldFile();
    void stalePartialIsRemoved();
    void crashLeavesNoFinalName();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_scripts;
};

void TestEngineConflicts::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

// Two rows of the same clip, so both meet the same taken name.
void TestEngineConflicts::answers_data()
{
    QTest::addColumn<qint64>("answer");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("oldKept");
    QTest::addColumn<int>("rowsLeft");
    const QString d1 = "hevc_640x480_HQ(1)_640x480.mp4", d2 = "hevc_640x480_HQ(2)_640x480.mp4";
    QTest::newRow("cancel") << qint64(1000) << false << 1 << QStringList{kFirst} << true << 2;
    QTest::newRow("cancel, all") << qint64(1000) << true << 1 << QStringList{kFirst} << true << 2;
    QTest::newRow("duplicate") << qint64(1001) << false << 2 << QStringList{d1, d2, kFirst} << true << 0;
    QTest::newRow("duplicate, all") << qint64(1001) << true << 1 << QStringList{d1, d2, kFirst} << true << 0;
    QTest::newRow("skip") << qint64(1002) << false << 2 << QStringList{kFirst} << true << 2;
    QTest::newRow("skip, all") << qint64(1002) << true << 1 << QStringList{kFirst} << true << 2;
    QTest::newRow("replace") << qint64(1003) << false << 2 << QStringList{kFirst} << false << 0;
    QTest::newRow("replace, all") << qint64(1003) << true << 1 << QStringList{kFirst} << false << 0;
}

void TestEngineConflicts::answers()
{
    QFETCH(qint64, answer);
    QFETCH(bool, ticked);
    QFETCH(int, questions);
    QFETCH(QStringList, files);
    QFETCH(bool, oldKept);
    QFETCH(int, rowsLeft);
    EngineHarness h;
    writeFile(h.outDir + "/" + kFirst, QString::fromLatin1(kOldContent));
    h.addClip(fixture("hevc_640x480.MP4"));
    h.addClip(fixture("hevc_640x480.MP4"));
    h.prompter.push(answer, ticked);
    h.prompter.push(answer, false);
    h.prompter.push(1000); // the summary, if one comes

    h.engine->convert();
    QVERIFY(h.waitForRunEnd());

    int asked = 0;
    for (const QStringList &q : std::as_const(h.prompter.asked)) {
        if (q.at(0) != getLocalString("IDS_TXT_POPUP_SAMENAME") + "\n" + h.outDir + "/" + kFirst)
            continue;
        ++asked;
        QCOMPARE(q.mid(1), (QStringList{getLocalString("IDS_BTN_POPUP_CANCEL"), getLocalString("IDS_BTN_POPUP_DUPLICATE"),
                                        getLocalString("IDS_BTN_POPUP_SKIP"), getLocalString("IDS_BTN_POPUP_REPLACE"),
                                        getLocalString("IDS_TXT_POPUP_DOFORERROR")}));
    }
    QCOMPARE(asked, questions);
    QCOMPARE(h.outputFiles(), files);
    QCOMPARE(contentOf(h.outDir + "/" + kFirst) == kOldContent, oldKept);
    if (!oldKept)
        QCOMPARE(probe(h.outDir + "/" + kFirst).videoCodec, QStringLiteral("h264"));
    for (const QString &f : files)
        if (f != kFirst)
            QCOMPARE(probe(h.outDir + "/" + f).videoCodec, QStringLiteral("h264"));
    QCOMPARE(h.jobs.size(), rowsLeft);
    for (int i = 0; i < h.jobs.size(); ++i)
        QCOMPARE(h.status(i), STATWT);
    QVERIFY(!h.state.isConversionRunning);
    if (answer != 1000) { // the summary counts what became of the two rows
        const bool skipped = answer == 1002;
        QCOMPARE(h.prompter.asked.last().at(0), summaryMessage(skipped ? 0 : 2, skipped ? 2 : 0, 0));
    }
    if (answer == 1000) { // ends as a confirmed stop, with its summary: neither file converted
        QCOMPARE(h.prompter.asked.size(), 2);
        QCOMPARE(h.prompter.asked.last().at(0), stoppedMessage(0, 0, 2));
        QVERIFY(h.state.stopped);
        QVERIFY(h.state.conversionTaskList.isEmpty());
    }
}

void TestEngineConflicts::newRunAsksAgain()
{
    EngineHarness h;
    writeFile(h.outDir + "/" + kFirst, QString::fromLatin1(kOldContent));
    h.addClip(fixture("hevc_640x480.MP4"));
    h.prompter.push(1002, true); // Skip for all
    h.prompter.push(1000);       // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QVERIFY(h.state.checkStatusForFileConflict);
    const int before = h.prompter.asked.size();
    h.prompter.push(1002);
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.prompter.asked.size(), before + 2); // the question again, then the summary
}

void TestEngineConflicts::folderCountsAsTaken()
{
    EngineHarness h;
    QVERIFY(QDir(h.outDir).mkdir(kFirst));
    h.addClip(fixture("hevc_640x480.MP4"));
    h.prompter.push(1001);
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), (QStringList{"hevc_640x480_HQ(1)_640x480.mp4", kFirst}));
    QVERIFY(QFileInfo(h.outDir + "/" + kFirst).isDir());
}

// While the encoder works only a plainly partial .mp4 exists; the final name appears when it is complete.
void TestEngineConflicts::encoderWritesPartialName()
{
    EngineHarness h;
    const QString log = m_scripts.filePath("args.log");
    QFile::remove(log);
    const QString script = writeFile(m_scripts.filePath("script-partial"), "banner\nstatus 00:00:00.50\nwrite 1000\nsleep 400\n"
                                                                          "final 00:00:02.00\nexit 0\n");
    useFakeEncoder(script, QString(), log);
    h.addRow(fixture("hevc_640x480.MP4"), "00:00:02.00");
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(QTest::qWaitFor([&] { return h.jobs.at(0).progress.statusString == STATCR; }, 10000));
    QCOMPARE(h.outputFiles(), QStringList{"hevc_640x480_HQ_640x480.partial.mp4"});
    QCOMPARE(h.record(0).path, h.outDir + "/hevc_640x480_HQ_640x480.partial.mp4");
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), QStringList{kFirst});
    QCOMPARE(contentOf(h.outDir + "/" + kFirst).size(), 1000);
    const QStringList written = QString::fromUtf8(contentOf(log)).trimmed().split('\t');
    // The source's provenance tags, one "-metadata" pair each, are counted apart.
    QStringList args;
    int provenancePairs = 0;
    for (int i = 0; i < written.size(); ++i) {
        if (written.at(i) == QLatin1String("-metadata") && written.value(i + 1).startsWith(QLatin1String("org.reelvane."))) {
            ++provenancePairs;
            ++i;
            continue;
        }
        args.append(written.at(i));
    }
    QVERIFY(provenancePairs >= 5);
    // "-y" only lets the encoder write into the partial this run created and locked;
    // then the 28 arguments (the level and its rate cap among them) and the
    // options that keep the source's metadata.
    QCOMPARE(args.size(), 29 + EncoderCommandLine::metadataArguments(true).size());
    QCOMPARE(args.first(), QStringLiteral("-y"));
    QCOMPARE(args.last(), h.outDir + "/hevc_640x480_HQ_640x480.partial.mp4");
    QFile::remove(log);
    QFile::remove(script);
}

// Replace with an encoder that fails: the file that was to be replaced is still there.
void TestEngineConflicts::failedReplaceKeepsTheOldFile()
{
    EngineHarness h;
    const QString script = writeFile(m_scripts.filePath("script-fail"), "banner\nstatus 00:00:00.50\nwrite 500\n"
                                                                       "say [libx264 @ 0x1] error while encoding frame 3\\n\nhold\n");
    useFakeEncoder(script);
    writeFile(h.outDir + "/" + kFirst, QString::fromLatin1(kOldContent));
    h.addRow(fixture("hevc_640x480.MP4"), "00:00:02.00");
    h.prompter.push(1003); // Replace
    h.prompter.push(1000); // the encoder-error question: Stop
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.prompter.asked.at(1).at(0), getLocalString("IDS_TXT_POPUP_ERROR") + "\n"
                                               + getLocalString("IDS_TXT_POPUP_WANTTOSKIP") + "\nhevc_640x480.MP4");
    QCOMPARE(contentOf(h.outDir + "/" + kFirst), kOldContent);
    QCOMPARE(h.outputFiles(), QStringList{kFirst});
    QCOMPARE(h.status(0), STATWT);
    QFile::remove(script);
}

// A partial file left by a crash would make the encoder stop and ask; it goes before the launch.
void TestEngineConflicts::stalePartialIsRemoved()
{
    EngineHarness h;
    const QString script = writeFile(m_scripts.filePath("script-stale"), "banner\nwrite 300\nstatus 00:00:01.00\n"
                                                                        "final 00:00:02.00\nexit 0\n");
    useFakeEncoder(script);
    {
        // As a killed run leaves it: made and locked by a run, the lock gone with the run.
        PartialClaim killedRun = PartialClaim::take(h.outDir + "/hevc_640x480_HQ_640x480.partial.mp4");
        QVERIFY(killedRun.isHeld());
        writeFile(h.outDir + "/hevc_640x480_HQ_640x480.partial.mp4", "left by a crash");
    }
    h.addRow(fixture("hevc_640x480.MP4"), "00:00:02.00");
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.prompter.asked.size(), 1); // no name question (partial names are no conflict), no error
    QCOMPARE(h.outputFiles(), QStringList{kFirst});
    QCOMPARE(contentOf(h.outDir + "/" + kFirst).size(), 300);
    QFile::remove(script);
}

// An encoder killed outright (power cut, crash) never leaves a file under the final name.
void TestEngineConflicts::crashLeavesNoFinalName()
{
    EngineHarness h;
    h.addClip(fixture("hevc_long.MP4"), 0, "1280x960");
    h.prompter.push(1001); // encoder error: Skip
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(QTest::qWaitFor([&] { return h.jobs.at(0).progress.statusString == STATCR; }, 20000));
    QCOMPARE(h.engine->encoderPids().size(), 1);
    ::kill(pid_t(h.engine->encoderPids().at(0)), SIGKILL);
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), QStringList());
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.prompter.asked.at(0).at(0).section('\n', 0, 0), getLocalString("IDS_TXT_POPUP_ERROR"));
}

QTEST_GUILESS_MAIN(TestEngineConflicts)
#include "test_engine_conflicts.moc"
