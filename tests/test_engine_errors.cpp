// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor's failure steps, played by the fake encoder: the encoder-error
// question and its apply-to-all answer, a source that vanishes mid-conversion,
// a full disk, and questions that stay open while the encoder goes on talking.

#include "EngineHarness.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace TestSupport;

namespace {
// Answers like the scripted prompter, but keeps the event loop running while a
// box is "open", as a real modal box does, and records how deeply boxes nest.
class ModalPrompter : public Prompter {
public:
    explicit ModalPrompter(ScriptedPrompter &answers) : m_answers(answers) {}
    qint64 popUpMesg(const QStringList &r) override
    {
        return open([&] { return QStringList{QString::number(m_answers.popUpMesg(r))}; }).at(0).toLongLong();
    }
    QStringList popUpMesgWithCheckBox(const QStringList &r) override
    {
        return open([&] { return m_answers.popUpMesgWithCheckBox(r); });
    }
    int maxDepth = 0;

private:
    template <typename F> QStringList open(F answer)
    {
        maxDepth = qMax(maxDepth, ++m_depth);
        QTest::qWait(700);
        --m_depth;
        return answer();
    }
    ScriptedPrompter &m_answers;
    int m_depth = 0;
};

const char *const kErrorScript = "banner\nstatus 00:00:00.50\nwrite 200\nsleep 100\n"
                                 "say [libx264 @ 0x55] error while encoding frame 10\\n\nhold\n";
}

class TestEngineErrors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void encoderErrorSkipForAll();
    void encoderErrorAskedEachTimeUnticked();
    void encoderErrorStop();
    void errorWithoutPosition();
    void monitorNeverReentersDuringQuestion();
    void sourceVanishedDuringConversion_data();
    void sourceVanishedDuringConversion();
    void diskFullEndsTheEncoder();
    void failureExplainsItself();
    void incompleteOutputIsNotConverted();

private:
    QString source(const QString &name) { return m_files.source(name); }
    QString script(const QString &name, const QString &text) { return m_files.script(name, text); }
    QTemporaryDir m_home;
    FakeFiles m_files;
};

void TestEngineErrors::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

void TestEngineErrors::encoderErrorSkipForAll()
{
    useFakeEncoder(script("error", kErrorScript));
    EngineHarness h;
    for (const char *name : {"a.MP4", "b.MP4"})
        h.addRow(source(name), "00:00:02.00");
    h.prompter.push(1001, true); // Skip, for all files
    h.prompter.push(1000);       // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(20000));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 1);
    QCOMPARE(h.prompter.asked.at(0), (QStringList{getLocalString("IDS_TXT_POPUP_ERROR") + "\n"
                                                      + getLocalString("IDS_TXT_POPUP_WANTTOSKIP") + "\na.MP4",
                                                  getLocalString("IDS_BTN_STOP"), getLocalString("IDS_BTN_POPUP_SKIP"),
                                                  getLocalString("IDS_TXT_POPUP_DOFORERROR")}));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(h.status(i), STATWT);
        QCOMPARE(h.record(i).image, IMG_CLOSE);
    }
    QCOMPARE(h.outputFiles(), QStringList()); // every partial output deleted
    QVERIFY(h.engine->encoderPids().isEmpty());

    // The next run asks again.
    h.prompter.push(1000); // Stop
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(20000));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 2);
}


void TestEngineErrors::encoderErrorAskedEachTimeUnticked()
{
    useFakeEncoder(script("error", kErrorScript));
    EngineHarness h;
    h.addRow(source("a.MP4"), "00:00:02.00");
    h.addRow(source("b.MP4"), "00:00:02.00");
    h.prompter.push(1001);
    h.prompter.push(1001);
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(20000));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 2);
    QVERIFY(!h.state.checkStatusForConversionError);
}


void TestEngineErrors::encoderErrorStop()
{
    const QString log = m_files.dir.filePath("stop.log");
    useFakeEncoder(script("error", kErrorScript), QString(), log);
    EngineHarness h;
    h.addRow(source("a.MP4"), "00:00:02.00");
    h.addRow(source("b.MP4"), "00:00:02.00");
    h.prompter.push(1000); // Stop
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(20000));
    QCOMPARE(h.prompter.asked.size(), 2);
    QCOMPARE(h.prompter.asked.at(1).at(0), stoppedMessage(0, 1, 1)); // b never started: not converted
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 1); // the second file never started
    QVERIFY(!h.state.isConversionRunning);
    QCOMPARE(h.controlsUnlocked, 1);
    QCOMPARE(h.outputFiles(), QStringList());
}


void TestEngineErrors::errorWithoutPosition()
{
    useFakeEncoder(script("error-only", "banner\nsay Invalid data found: error reading header\\n\nhold\n"));
    EngineHarness h;
    h.addRow(source("a.MP4"), "00:00:02.00");
    h.jobs.modify(0, [](JobRow &r) { r.record.progressValue = QStringLiteral("40 %"); });
    h.prompter.push(1001);
    h.prompter.push(1000);
    h.engine->convert();
    QVERIFY(waitConverting(h, 1));
    QCOMPARE(h.record(0).progressValue.value_or(QString()), QStringLiteral("0 %"));
    QVERIFY(h.prompter.asked.isEmpty()); // the question follows a second later
    QVERIFY(h.waitForRunEnd(20000));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 1);
}


void TestEngineErrors::monitorNeverReentersDuringQuestion()
{
    // An encoder that goes on reporting errors while the question is open.
    useFakeEncoder(script("errors", "banner\nstatus 00:00:00.50\nsay error one\\n\nsleep 200\nsay error two\\n\n"
                                    "sleep 200\nsay error three\\n\nsleep 200\nstatus 00:00:01.50\nhold\n"));
    EngineHarness h;
    ModalPrompter modal(h.prompter);
    EngineHost host;
    host.outputFolderFieldText = [&] { return h.outDir; };
    host.outputFolderPath = [&] { return h.outDir; };
    ConversionEngine engine(h.jobs, h.state, *h.choices, modal, host);
    QSignalSpy ended(&engine, &ConversionEngine::runEnded);
    h.addRow(source("a.MP4"), "00:00:02.00");
    h.addRow(source("b.MP4"), "00:00:02.00");
    h.prompter.push(1001);
    h.prompter.push(1000); // Stop at the second file
    h.prompter.push(1000);
    engine.convert();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 30000));
    QCOMPARE(modal.maxDepth, 1);
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 2); // once per file
    QVERIFY(engine.encoderPids().isEmpty());
}


void TestEngineErrors::sourceVanishedDuringConversion_data()
{
    QTest::addColumn<qint64>("answer");
    QTest::newRow("OK") << qint64(1000);
    QTest::newRow("try again") << qint64(1001);
}


void TestEngineErrors::sourceVanishedDuringConversion()
{
    QFETCH(qint64, answer);
    const QString dir = m_files.scriptDir("vanish");
    writeFile(dir + "/card.MP4.script", "banner\nstatus 00:00:00.50\nwrite 100\nsleep 600\n"
                                        "say error reading input: No such file or directory\\n\nhold\n");
    writeFile(dir + "/b.MP4.script", "banner\nstatus 00:00:01.00\nwrite 10\nfinal 00:00:02.00\nexit 0\n");
    useFakeEncoder(QString(), dir);
    EngineHarness h;
    const QString card = source("card.MP4");
    h.addRow(card, "00:00:02.00");
    h.addRow(source("b.MP4"), "00:00:02.00");
    h.prompter.push(answer); // the vanished-source question
    if (answer == 1001)
        h.prompter.push(1000); // the same file again, its source still missing: Skip
    h.prompter.push(1000);     // summary
    h.engine->convert();
    QVERIFY(waitConverting(h, 1));
    QVERIFY(QFile::remove(card));
    QVERIFY(h.waitForRunEnd(15000));
    QCOMPARE(h.prompter.asked.at(0), (QStringList{getLocalString("IDS_TXT_POPUP_UNEXPECTEDREMOVE"),
                                                  getLocalString("IDS_BTN_POPUP_OK"), getLocalString("IDS_TXT_POPUP_TRYAGAIN")}));
    if (answer == 1000) {
        // The run ends there: summary (b was not reached), controls back, no further file.
        QCOMPARE(h.prompter.asked.size(), 2);
        QCOMPARE(h.prompter.asked.at(1).at(0), stoppedMessage(0, 1, 1));
        QCOMPARE(h.status(1), STATWT);
        QCOMPARE(h.outputFiles(), QStringList());
    } else {
        QCOMPARE(h.prompter.asked.size(), 3);
        QCOMPARE(h.prompter.asked.at(1).at(0), getLocalString("IDS_TXT_POPUP_SOURCE_UNAVAILABLE"));
        QCOMPARE(h.outputFiles(), QStringList{"b_HQ_640x480.mp4"});
        // The retried file counts once, by how it ended: skipped.
        QCOMPARE(h.prompter.asked.at(2).at(0), summaryMessage(1, 1, 0));
    }
    QCOMPARE(h.controlsUnlocked, 1);
    QCOMPARE(h.status(0), STATWT);
}


void TestEngineErrors::diskFullEndsTheEncoder()
{
    // One report, then silence: the encoder must not be left running.
    useFakeEncoder(script("full", "banner\nstatus 00:00:00.50\nwrite 4000\n"
                                  "say av_interleaved_write_frame(): No space left on device\\n\nhold\n"));
    EngineHarness h;
    h.addRow(source("a.MP4"), "00:00:02.00");
    h.addRow(source("b.MP4"), "00:00:02.00");
    h.prompter.push(1000); // OK
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(waitConverting(h, 1));
    const qint64 pid = h.engine->encoderPids().value(0);
    QVERIFY(h.waitForRunEnd(10000));
    QCOMPARE(h.prompter.asked.at(0), (QStringList{getLocalString("IDS_TXT_POPUP_MEMORYFULL") + "\n"
                                                      + getLocalString("IDS_TXT_DATA_NOTCONVERTED"),
                                                  getLocalString("IDS_BTN_POPUP_OK")}));
    QVERIFY(waitGone(pid, 3000));
    QTest::qWait(300);
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_MEMORYFULL")), 1);
    QCOMPARE(h.outputFiles(), QStringList());
    QCOMPARE(h.status(0), STATWT);
    QCOMPARE(h.status(1), STATWT);
    QVERIFY(!h.state.error);
    QVERIFY(!h.state.isConversionRunning);
}


// The encoder-error question shows the encoder's own error lines and names the
// job's log; the failed row shows its reason in the status cell and as its tooltip.
void TestEngineErrors::failureExplainsItself()
{
    useFakeEncoder(script("error", "banner\nsay     title           : terror take\\n\nstatus 00:00:00.50\nwrite 200\n"
                                   "say [libx264 @ 0x55] error while encoding frame 10\\n\nhold\n"));
    EngineHarness h;
    h.addRow(source("a.MP4"), "00:00:02.00");
    h.prompter.push(1000); // Stop
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(20000));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 1);
    const Prompter::Extras extras = h.prompter.extras.at(0);
    QCOMPARE(extras.details, QStringLiteral("[libx264 @ 0x55] error while encoding frame 10")); // not the echoed title
    const QString logFile = extras.note.section(QLatin1Char(' '), -1);
    QCOMPARE(extras.note, getLocalString("IDS_TXT_POPUP_LOGFILE").arg(logFile));
    QVERIFY2(logFile.startsWith(m_home.path() + "/.local/state/reelvane/logs/"), qPrintable(logFile));
    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    for (const QString &part : {QStringLiteral("command: "), QStringLiteral(" -psnr -i "), QStringLiteral("terror take"),
                                QStringLiteral("error while encoding frame 10"), QStringLiteral("verdict: not converted")})
        QVERIFY2(logText.contains(part), qPrintable(part + " missing in:\n" + logText));

    JobTableModel model(h.jobs, *h.choices, h.state);
    const QModelIndex status = model.index(0, JobTableModel::ColProgress);
    const QString failed = getLocalString("IDS_TXT_STATUS_FAILED_REASON").arg(getLocalString("IDS_TXT_REASON_ENCODER"));
    QCOMPARE(model.data(status, JobTableModel::ProgressRole).toList().value(0).toString(), failed);
    QCOMPARE(model.data(status, Qt::DisplayRole).toString(), QString()); // the reason is not drawn over "Waiting"
    const QString tooltip = model.data(model.index(0, JobTableModel::ColDuration), Qt::ToolTipRole).toString();
    QVERIFY2(tooltip.startsWith(failed) && tooltip.contains("error while encoding frame 10") && tooltip.contains(logFile),
             qPrintable(tooltip));
    QCOMPARE(h.status(0), STATWT); // still queued by the next run
}

// A final line and status 0 are not enough: a file shorter than its source is
// not converted, its partial goes, and the file Replace was to replace stays.
void TestEngineErrors::incompleteOutputIsNotConverted()
{
    useFakeEncoder(script("short", "banner\nstatus 00:00:00.50\nwrite 300\nfinal 00:00:01.00\nexit 0\n"));
    EngineHarness h;
    h.addRow(source("a.MP4"), "00:00:02.00");
    writeFile(h.outDir + "/a_HQ_640x480.mp4", "an earlier output");
    h.prompter.push(1003); // Replace
    h.prompter.push(1001); // the encoder-error question: Skip
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(20000));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 1);
    QVERIFY2(h.prompter.extras.at(1).details.contains("length 1.00 s, expected 2.00 s"),
             qPrintable(h.prompter.extras.at(1).details));
    QCOMPARE(h.outputFiles(), QStringList{"a_HQ_640x480.mp4"});
    QFile kept(h.outDir + "/a_HQ_640x480.mp4");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an earlier output"));
    QCOMPARE(h.state.noOfConvertedFile, 0);
    QCOMPARE(h.jobs.at(0).progress.failureText,
             getLocalString("IDS_TXT_STATUS_FAILED_REASON").arg(getLocalString("IDS_TXT_REASON_UNVERIFIED")));
}

QTEST_GUILESS_MAIN(TestEngineErrors)
#include "test_engine_errors.moc"
