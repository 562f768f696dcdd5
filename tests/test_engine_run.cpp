// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs with the real encoder: what is queued, what comes out, the
// summary, the admission checks, and the encoder missing at launch.

#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "TestSupport.h"
#include "engine/SecondsRule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace TestSupport;

class TestEngineRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { useRealEncoder(); }
    void threeRowRun();
    void summaryOpenFolderAnswer();
    void openFolderCheckBoxWhenFinished_data();
    void openFolderCheckBoxWhenFinished();
    void queueTakesWaitingRowsInOrder();
    void convertWithNothingWaiting();
    void outputFolderMissing();
    void missingDurationIsSkipped();
    void missingSourceTryAgainThenSkip();
    void markerWordsInFileNames();
    void markerWordsInMetadata();
    void outputFolderDeletedMidRun();
    void encoderMissing_data();
    void encoderMissing();

private:
    QTemporaryDir m_home;
};

void TestEngineRun::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

void TestEngineRun::threeRowRun()
{
    EngineHarness h;
    h.addClip(fixture("hevc_1280x720.MP4"), 2, "640x360");   // AAC, copied
    h.addClip(fixture("hevc_pcm.MOV"), 0);                    // PCM from a camera: encoded to AAC
    h.addClip(fixture("hevc_silent.MP4"), 1, "320x240");      // no audio at all
    QSignalSpy removeButton(h.engine.get(), &ConversionEngine::removeButtonEnabledChanged);
    QSignalSpy counter(h.engine.get(), &ConversionEngine::counterChanged);
    h.prompter.push(1000); // summary: OK

    h.engine->convert();
    QVERIFY(h.state.isConversionRunning);
    QCOMPARE(h.state.conversionTaskList.size(), 3);
    QVERIFY(h.waitForRunEnd());

    QCOMPARE(h.outputFiles(), (QStringList{"hevc_1280x720_Normal_640x360.mp4", "hevc_pcm_Pro_640x480.mp4",
                                           "hevc_silent_HQ_320x240.mp4"}));
    const ClipInfo a = probe(h.outDir + "/hevc_1280x720_Normal_640x360.mp4");
    QCOMPARE(a.videoCodec, QStringLiteral("h264"));
    QCOMPARE(QSize(a.width, a.height), QSize(640, 360));
    QCOMPARE(a.audioCodec, QStringLiteral("aac"));
    QVERIFY2(a.duration.startsWith("00:00:01."), qPrintable(a.duration)); // the whole second, not a shortened file
    const ClipInfo b = probe(h.outDir + "/hevc_pcm_Pro_640x480.mp4");
    QCOMPARE(b.videoCodec, QStringLiteral("h264"));
    QCOMPARE(QSize(b.width, b.height), QSize(640, 480));
    QCOMPARE(b.audioCodec, QStringLiteral("aac"));
    const ClipInfo c = probe(h.outDir + "/hevc_silent_HQ_320x240.mp4");
    QCOMPARE(c.videoCodec, QStringLiteral("h264"));
    QCOMPARE(QSize(c.width, c.height), QSize(320, 240));
    QVERIFY(c.audioCodec.isEmpty());

    // One summary; the converted rows are gone and the run is idle again.
    QCOMPARE(h.prompter.asked.size(), 1);
    QCOMPARE(h.prompter.asked.at(0).at(0), summaryMessage(3, 0, 0));
    QCOMPARE(h.jobs.size(), 0);
    QVERIFY(!h.state.isConversionRunning);
    QCOMPARE(h.controlsLocked, 1);
    QCOMPARE(h.controlsUnlocked, 1);
    QVERIFY(h.state.conversionTaskList.isEmpty());
    QVERIFY(h.state.convertedFileList.isEmpty());
    QVERIFY(h.state.noOfconvertingFileList.isEmpty());
    QCOMPARE(h.state.noOfConvertedFile, 0);
    QCOMPARE(h.state.fileCountStr, QStringLiteral("Files  (0)"));
    QVERIFY(!removeButton.isEmpty() && removeButton.last().at(0).toBool() == false);
    QVERIFY(!counter.isEmpty());
    QVERIFY(h.openedFolders.isEmpty());
    QVERIFY(h.engine->encoderPids().isEmpty());
}

void TestEngineRun::summaryOpenFolderAnswer()
{
    EngineHarness h;
    h.addClip(fixture("hevc_640x480.MP4"));
    QSignalSpy checkOff(h.engine.get(), &ConversionEngine::openFolderCheckOff);
    h.prompter.push(1001); // summary: Open Folder
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.openedFolders, QStringList{h.outDir});
    QCOMPARE(checkOff.size(), 1);
    QVERIFY(h.state.stopped);
}

void TestEngineRun::openFolderCheckBoxWhenFinished_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("convertsAFile");
    QTest::addColumn<bool>("opens");
    QTest::newRow("ticked, converted") << true << true << true;
    QTest::newRow("ticked, nothing converted") << true << false << false;
    QTest::newRow("not ticked") << false << true << false;
}

void TestEngineRun::openFolderCheckBoxWhenFinished()
{
    QFETCH(bool, ticked);
    QFETCH(bool, convertsAFile);
    QFETCH(bool, opens);
    EngineHarness h;
    h.openFolderTicked = ticked;
    if (convertsAFile)
        h.addClip(fixture("hevc_640x480.MP4"));
    else
        h.addRow(h.outDir + "/gone.MP4", "00:00:02.00"); // source missing: skipped
    h.prompter.push(1000); // Skip, or the summary's OK
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.openedFolders, opens ? QStringList{h.outDir} : QStringList());
}

void TestEngineRun::queueTakesWaitingRowsInOrder()
{
    EngineHarness h;
    h.addClip(fixture("hevc_640x480.MP4"));
    h.addClip(fixture("hevc_1280x720.MP4"));
    h.addClip(fixture("hevc_silent.MP4"));
    // The middle row is already converted (not yet removed); ticks play no part.
    h.jobs.modify(1, [](JobRow &r) { r.record.status = STATCO; });
    h.jobs.modify(2, [](JobRow &r) { r.check = 0; });
    h.prompter.push(1000);
    h.engine->convert();
    QCOMPARE(h.state.conversionTaskList, (QList<qint32>{1, 3}));
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.outputFiles(), (QStringList{"hevc_640x480_HQ_640x480.mp4", "hevc_silent_HQ_640x480.mp4"}));
    QCOMPARE(h.jobs.size(), 1); // the converted rows of this run left; the old "Converted" row stays
    QCOMPARE(h.record(0).id, 2);
}

void TestEngineRun::convertWithNothingWaiting()
{
    EngineHarness h;
    h.addRow(fixture("hevc_640x480.MP4"), "00:00:02.00");
    h.jobs.modify(0, [](JobRow &r) { r.record.status = STATCO; });
    h.engine->convert();
    QCOMPARE(h.controlsLocked, 1);
    QCOMPARE(h.controlsUnlocked, 1);
    QVERIFY(!h.state.isConversionRunning);
    QVERIFY(h.prompter.asked.isEmpty()); // nothing queued since the last summary: no summary
    QCOMPARE(h.runEnded->size(), 1);

    // Ids left over from a run that ended without a summary bring one, which empties the lists.
    h.state.noOfconvertingFileList = {7};
    h.engine->convert();
    QCOMPARE(h.prompter.asked.size(), 1);
    QVERIFY(h.state.noOfconvertingFileList.isEmpty());
}

void TestEngineRun::outputFolderMissing()
{
    EngineHarness h;
    h.addRow(fixture("hevc_640x480.MP4"), "00:00:02.00");
    h.outDir = h.out.path() + "/deleted";
    h.state.checkStatusForFileConflict = true;
    h.engine->convert();
    QCOMPARE(h.prompter.asked.size(), 1);
    // The missing folder by its name, with the way to choose another.
    QCOMPARE(h.prompter.asked.at(0), (QStringList{getLocalString("IDS_TXT_OUTFOLDER_MISSING").arg(h.outDir),
                                                 getLocalString("IDS_BTN_POPUP_OK")}));
    QVERIFY(h.state.conversionTaskList.isEmpty());
    QCOMPARE(h.controlsLocked, 0);
    QVERIFY(!h.state.isConversionRunning);
    QVERIFY(!h.state.checkStatusForFileConflict); // only the apply-to-all answers were cleared
}

void TestEngineRun::missingDurationIsSkipped()
{
    EngineHarness h;
    h.addRow(fixture("hevc_640x480.MP4"), "None");
    h.addClip(fixture("hevc_silent.MP4"));
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.prompter.asked.size(), 1); // only the summary; the row without a length failed
    QCOMPARE(h.prompter.asked.at(0).at(0), summaryMessage(1, 0, 1));
    QCOMPARE(h.jobs.size(), 1);
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.jobs.at(0).progress.statusString, STATFL);
    QCOMPARE(h.outputFiles(), QStringList{"hevc_silent_HQ_640x480.mp4"});
}

void TestEngineRun::missingSourceTryAgainThenSkip()
{
    EngineHarness h;
    h.addRow(h.outDir + "/card-removed.MP4", "00:00:02.00");
    h.addClip(fixture("hevc_640x480.MP4"));
    h.prompter.push(1001); // Try again: still missing, asked again
    h.prompter.push(1000); // Skip
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    const QString question = getLocalString("IDS_TXT_POPUP_SOURCE_UNAVAILABLE");
    QCOMPARE(h.prompter.asked.size(), 3);
    QCOMPARE(h.prompter.asked.at(0).at(0), question);
    QCOMPARE(h.prompter.asked.at(1).at(0), question);
    QCOMPARE(h.prompter.asked.at(1).mid(1), (QStringList{getLocalString("IDS_BTN_POPUP_SKIP"),
                                                        getLocalString("IDS_TXT_POPUP_TRYAGAIN")}));
    QCOMPARE(h.jobs.size(), 1);
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.record(0).progress, getLocalString("IDS_TXT_STATUS_WAITING"));
    QCOMPARE(h.outputFiles(), QStringList{"hevc_640x480_HQ_640x480.mp4"});
    // Asked twice, counted once.
    QCOMPARE(h.prompter.asked.at(2).at(0), summaryMessage(1, 1, 0));
}

void TestEngineRun::markerWordsInFileNames()
{
    // The encoder echoes both paths; "error" and "Invalid" in them are no failure.
    EngineHarness h;
    QTemporaryDir src;
    const QString terror = src.filePath("terror.MP4");
    const QString invalid = src.filePath("Invalid take.MP4");
    QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), terror));
    QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), invalid));
    h.addClip(terror);
    h.addClip(invalid);
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.prompter.asked.size(), 1); // the summary, no error question
    QCOMPARE(h.outputFiles(), (QStringList{"Invalid take_HQ_640x480.mp4", "terror_HQ_640x480.mp4"}));
    QCOMPARE(h.jobs.size(), 0);
}

// The encoder prints the input's metadata in its banner: a title "terror take"
// or a comment "Invalid" is no failure, and the output is a whole H.264 file.
void TestEngineRun::markerWordsInMetadata()
{
    EngineHarness h;
    QTemporaryDir src;
    const QString clip = src.filePath("C0001.MP4");
    QCOMPARE(QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", fixture("hevc_640x480.MP4"), "-c",
                                          "copy", "-metadata", "title=terror take", "-metadata",
                                          "comment=Invalid take\nerror two", clip}),
             0);
    QVERIFY(probe(clip).raw.contains("terror take"));
    h.addClip(clip);
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.prompter.asked.size(), 1); // the summary, no error question
    QCOMPARE(h.outputFiles(), QStringList{"C0001_HQ_640x480.mp4"});
    const ClipInfo out = probe(h.outDir + "/C0001_HQ_640x480.mp4");
    QCOMPARE(out.videoCodec, QStringLiteral("h264"));
    QCOMPARE(QStringLiteral("%1x%2").arg(out.width).arg(out.height), QStringLiteral("640x480"));
    QVERIFY2(qAbs(SecondsRule::secondsOf(out.duration) - 2.0) <= 0.5, qPrintable(out.duration));
}

// The output folder goes away while the encoder works: that is what the user is told.
void TestEngineRun::outputFolderDeletedMidRun()
{
    EngineHarness h;
    h.outDir = h.out.filePath("gone later");
    QVERIFY(QDir().mkpath(h.outDir));
    const qint32 id = h.addClip(fixture("hevc_long.MP4")).record.id;
    h.addClip(fixture("hevc_640x480.MP4"));
    h.prompter.push(1000); // the folder is gone: OK
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(waitConverting(h, id));
    QVERIFY(QDir(h.outDir).removeRecursively());
    QVERIFY(h.waitForRunEnd());
    QCOMPARE(h.prompter.asked.at(0), (QStringList{getLocalString("IDS_TXT_POPUP_OUTFOLDER_GONE") + "\n" + h.outDir + "\n"
                                                      + getLocalString("IDS_TXT_DATA_NOTCONVERTED"),
                                                  getLocalString("IDS_BTN_POPUP_OK")}));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 0);
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.status(1), STATWT); // nothing else is started into a folder that is gone
    QCOMPARE(h.jobs.at(0).progress.failureText,
             getLocalString("IDS_TXT_STATUS_FAILED_REASON").arg(getLocalString("IDS_TXT_REASON_FOLDER_GONE")));
    QVERIFY(!QFileInfo::exists(h.outDir));
    // Noticed while it encoded: the encoder was ended and goes.
    QTRY_VERIFY_WITH_TIMEOUT(h.engine->encoderPids().isEmpty(), 10000);
}

void TestEngineRun::encoderMissing_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

void TestEngineRun::encoderMissing()
{
    QFETCH(bool, exists);
    EngineHarness h;
    const QString encoder = h.out.path() + "/no-encoder/ffmpeg";
    if (exists) {
        QDir().mkpath(h.out.path() + "/no-encoder");
        writeFile(encoder, "#!/bin/sh\n"); // not executable
    }
    qputenv("REELVANE_FFMPEG", encoder.toLocal8Bit());
    h.addRow(fixture("hevc_640x480.MP4"), "00:00:02.00");
    h.addRow(fixture("hevc_silent.MP4"), "00:00:02.00");
    h.prompter.push(1000); // the notice
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(10000));
    QVERIFY(!h.prompter.asked.isEmpty());
    const QString notice = h.prompter.asked.at(0).at(0);
    // The path stands in the text's place holder, once, and nothing is left of the place holder.
    QCOMPARE(notice, QStringLiteral("The encoder could not be started:\n") + encoder);
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.status(1), STATWT);
    QVERIFY(!h.state.isConversionRunning);
    QVERIFY(h.state.conversionTaskList.isEmpty());
    QCOMPARE(h.controlsUnlocked, 1);
    QCOMPARE(h.outputFiles(), exists ? QStringList{"no-encoder"} : QStringList());
}

QTEST_GUILESS_MAIN(TestEngineRun)
#include "test_engine_run.moc"
