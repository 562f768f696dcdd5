// SPDX-License-Identifier: GPL-3.0-or-later
// The run model on its own: RunScheduler handing files to Conversions, with
// the fake encoder on a timetable and the questions answered by meaning.
// What the window and the terminal add is tested with them.

#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"
#include "run/MainThreadPrompter.h"
#include "run/RunScheduler.h"
#include "run/RunSpeed.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace TestSupport;

namespace {
const char *kQuick = "banner\nwrite 10\nstatus 00:00:01.00\nsleep 200\nfinal 00:00:02.00\n";
const char *kKeep = "banner\nwrite 10\nkeep 00:00:00.50\n";

// A front-end that answers from a script; aborted, it answers nothing more.
class Front : public AbortablePrompter {
public:
    ScriptedPrompter script;
    bool aborted = false;
    Answer ask(const Question &q) override { return script.ask(q); }
    qint64 popUpMesg(const QStringList &r) override { return script.popUpMesg(r); }
    QStringList popUpMesgWithCheckBox(const QStringList &r) override { return script.popUpMesgWithCheckBox(r); }
    void abortQuestions() override { aborted = true; }
    bool isAborted() const override { return aborted; }
};

struct Run {
    explicit Run(int atOnce)
    {
        settings.atOnce = atOnce;
        settings.outputFolder = out.path();
        scheduler = std::make_unique<RunScheduler>(settings, front, hold);
        QObject::connect(scheduler.get(), &RunScheduler::jobStarted, [this](int, int) {
            ++holding;
            most = std::max(most, holding);
        });
        QObject::connect(scheduler.get(), &RunScheduler::jobChecking, [this](int, int id) { left(id); });
        QObject::connect(scheduler.get(), &RunScheduler::jobSettled, [this](int id, const ConversionResult &) { left(id); });
        QObject::connect(scheduler.get(), &RunScheduler::fileSettled, [this](int id, const ConversionResult &r) {
            order.append(id);
            results.insert(id, r);
        });
    }
    void left(int id)
    {
        if (!gone.contains(id) && scheduler->stateOf(id) != Conversion::State::Waiting) {
            gone.insert(id);
            --holding;
        }
    }
    void add(int id, const QString &source, const QString &duration = QStringLiteral("00:00:02.00"))
    {
        scheduler->addJob(id, makeJobRow(choices, id, source, out.path(), duration, "AAC", "640x480", 1));
    }
    bool waitFinished(int ms = 60000)
    {
        return QTest::qWaitFor([&] { return scheduler->isFinished(); }, ms);
    }

    QTemporaryDir out;
    ProfileChoices choices;
    RunSettings settings;
    Front front;
    NoQuestionHold hold;
    std::unique_ptr<RunScheduler> scheduler;
    int holding = 0, most = 0;
    QSet<int> gone;
    QList<int> order;
    QHash<int, ConversionResult> results;
};
}

class TestRunScheduler : public QObject {
    Q_OBJECT
private slots:
    void atMostNAtOnceResultsInOrder_data();
    void atMostNAtOnceResultsInOrder();
    void forAllAnswerHoldsForTheWholeRun();
    void pausedConversionKeepsItsPlace();
    void unansweredQuestionsGetTheirSafeAnswer_data();
    void unansweredQuestionsGetTheirSafeAnswer();
    void aConversionsOwnSummaryIsNeverShown();
    void timeLeftFromTheRunsOwnSpeed_data();
    void timeLeftFromTheRunsOwnSpeed();
    void standingOfARun();

private:
    FakeFiles m_files;
};

void TestRunScheduler::atMostNAtOnceResultsInOrder_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::newRow("one after another") << 1;
    QTest::newRow("two at once") << 2;
    QTest::newRow("more than the files") << 8;
}

// Files start in the order given, never more than N encode at once, and each
// result comes in the order of the files, each output under its own name.
void TestRunScheduler::atMostNAtOnceResultsInOrder()
{
    QFETCH(int, atOnce);
    useFakeEncoder(m_files.script("quick", kQuick));
    Run run(atOnce);
    const QStringList names{"a.MP4", "b.MP4", "c.MP4", "d.MP4", "e.MP4"};
    for (int i = 0; i < names.size(); ++i)
        run.add(i + 1, m_files.source(names.at(i)));
    run.scheduler->endOfJobs();
    QVERIFY(run.waitFinished());
    QCOMPARE(run.order, (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY2(run.most <= std::min(atOnce, 5), qPrintable(QString::number(run.most)));
    QVERIFY(run.most >= 1);
    for (int i = 0; i < names.size(); ++i) {
        const ConversionResult r = run.results.value(i + 1);
        QCOMPARE(r.outcome, ConversionOutcome::Converted);
        const QString expected = run.out.filePath(QString(names.at(i)).replace(".MP4", "_HQ_640x480.mp4"));
        QCOMPARE(r.output, expected);
        QVERIFY(QFileInfo(expected).size() > 0);
    }
    QCOMPARE(run.scheduler->counts().converted, 5);
    QCOMPARE(QDir(run.out.path()).entryList(QDir::Files).size(), 5); // no partial left
}

// "For all files" ticked on the first name conflict answers the later files'
// conflicts too, in this run: asked once, every file skipped.
void TestRunScheduler::forAllAnswerHoldsForTheWholeRun()
{
    useFakeEncoder(m_files.script("quick", kQuick));
    Run run(1);
    for (const char *taken : {"a_HQ_640x480.mp4", "b_HQ_640x480.mp4", "c_HQ_640x480.mp4"}) {
        QFile f(run.out.filePath(taken));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    run.front.script.answer(Choice::Skip, true);
    run.add(1, m_files.source("a.MP4"));
    run.add(2, m_files.source("b.MP4"));
    run.add(3, m_files.source("c.MP4"));
    run.scheduler->endOfJobs();
    QVERIFY(run.waitFinished());
    QCOMPARE(run.front.script.kinds, QList<QuestionKind>{QuestionKind::NameConflict});
    for (int id : {1, 2, 3}) {
        QCOMPARE(run.results.value(id).outcome, ConversionOutcome::Skipped);
        QCOMPARE(run.results.value(id).code, QStringLiteral("name-taken"));
    }
    QFile earlier(run.out.filePath("b_HQ_640x480.mp4"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
}

// Two at once: a paused conversion keeps its place, so the third file waits,
// also once it is resumed; stopped, the third is not converted for the stop's reason.
void TestRunScheduler::pausedConversionKeepsItsPlace()
{
    useFakeEncoder(m_files.script("keep", kKeep));
    Run run(2);
    QSignalSpy paused(run.scheduler.get(), &RunScheduler::jobPausedChanged);
    run.add(1, m_files.source("a.MP4"));
    run.add(2, m_files.source("b.MP4"));
    run.add(3, m_files.source("c.MP4"));
    run.scheduler->endOfJobs();
    QVERIFY(QTest::qWaitFor([&] { return run.scheduler->stateOf(1) == Conversion::State::Encoding
                                         && run.scheduler->stateOf(2) == Conversion::State::Encoding; }, 20000));
    run.scheduler->pause(1);
    QVERIFY(QTest::qWaitFor([&] { return paused.size() == 1; }, 10000));
    QCOMPARE(paused.at(0), (QList<QVariant>{1, true}));
    QCOMPARE(run.scheduler->stateOf(3), Conversion::State::Waiting);
    run.scheduler->resume(1);
    QVERIFY(QTest::qWaitFor([&] { return paused.size() == 2; }, 10000));
    QCOMPARE(paused.at(1), (QList<QVariant>{1, false}));
    QCOMPARE(run.scheduler->stateOf(3), Conversion::State::Waiting);
    QCOMPARE(run.most, 2);
    run.scheduler->stop({QStringLiteral("stopped here"), QStringLiteral("stopped")});
    QVERIFY(run.waitFinished());
    for (int id : {1, 2, 3})
        QCOMPARE(run.results.value(id).outcome, ConversionOutcome::NotConverted);
    QCOMPARE(run.results.value(3).detail, QStringLiteral("stopped here"));
    QCOMPARE(run.results.value(3).code, QStringLiteral("stopped"));
    QCOMPARE(QDir(run.out.path()).entryList(QDir::Files), QStringList{}); // the partials went
}

void TestRunScheduler::unansweredQuestionsGetTheirSafeAnswer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<int>("safe");
    using C = Choice;
    QTest::newRow("name taken: cancel, nothing replaced")
        << int(QuestionKind::NameConflict) << QList<int>{int(C::Cancel), int(C::KeepBoth), int(C::Skip), int(C::Replace)}
        << int(C::Cancel);
    QTest::newRow("damaged source: stop, not converted as far as it decodes")
        << int(QuestionKind::DamagedSource) << QList<int>{int(C::Salvage), int(C::Skip), int(C::Stop)} << int(C::Stop);
    QTest::newRow("encoder error: stop") << int(QuestionKind::EncoderError) << QList<int>{int(C::Stop), int(C::Skip)}
                                         << int(C::Stop);
    QTest::newRow("source gone: skip") << int(QuestionKind::SourceUnavailable)
                                       << QList<int>{int(C::Skip), int(C::TryAgain)} << int(C::Skip);
    QTest::newRow("stop question: cancel") << int(QuestionKind::StopConfirmation)
                                           << QList<int>{int(C::Cancel), int(C::Ok)} << int(C::Cancel);
}

// A question of a run that was stopped is asked of nobody and gets the answer
// that loses nothing, whatever position its choice has.
void TestRunScheduler::unansweredQuestionsGetTheirSafeAnswer()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, choices);
    QFETCH(int, safe);
    Front front;
    NoQuestionHold hold;
    SharedPrompter shared(front, hold);
    QList<Choice> seen;
    SlotPrompter prompter(shared, [&](const Question &, Choice c) { seen.append(c); });
    Question q;
    q.kind = QuestionKind(kind);
    for (int c : choices)
        q.choices.append(Choice(c));
    q.offersForAll = true;
    shared.abort();
    QCOMPARE(prompter.ask(q).choice, Choice(safe));
    QCOMPARE(front.script.asked.size(), 0);
    QCOMPARE(seen, QList<Choice>{Choice(safe)});
    // And through the window's prompter once it is aborted, from a conversion's thread.
    ScriptedPrompter boxes;
    QObject anchor;
    MainThreadPrompter window(boxes, &anchor);
    window.abortQuestions();
    QCOMPARE(window.ask(q).choice, Choice(safe));
    QCOMPARE(boxes.asked.size(), 0);
}

// The run has one summary of its own: a conversion's is answered without a box.
void TestRunScheduler::aConversionsOwnSummaryIsNeverShown()
{
    Front front;
    NoQuestionHold hold;
    SharedPrompter shared(front, hold);
    SlotPrompter prompter(shared);
    Question summary;
    summary.kind = QuestionKind::Summary;
    summary.message = getLocalString("IDS_TXT_POPUP_OPERATION_SUCCESSFUL");
    summary.choices = {Choice::Ok, Choice::OpenFolder};
    front.script.answer(Choice::OpenFolder);
    QCOMPARE(prompter.ask(summary).choice, Choice::Ok);
    QCOMPARE(front.script.asked.size(), 0);
    QCOMPARE(front.script.pending(), 1);
}

// The run's time left comes from the movie seconds all its encoders do
// together per second: two encoders, each at 2 s of movie per second,
// reporting a moment apart, make 4; a sample at each report would take one
// encoder's step over that moment for the speed.
void TestRunScheduler::timeLeftFromTheRunsOwnSpeed_data()
{
    QTest::addColumn<double>("apart"); // seconds between the two encoders' reports
    QTest::addColumn<bool>("pauseMidway");
    QTest::newRow("reports a moment apart") << 0.01 << false;
    QTest::newRow("reports half a second apart") << 0.5 << false;
    QTest::newRow("a pause of a minute midway") << 0.01 << true;
}

void TestRunScheduler::timeLeftFromTheRunsOwnSpeed()
{
    QFETCH(double, apart);
    QFETCH(bool, pauseMidway);
    RunSpeed speed;
    double a = 0, b = 0, now = 0;
    for (int second = 0; second < 40; ++second) {
        if (pauseMidway && second == 20) {
            speed.interrupt();
            now += 60; // nothing encoded meanwhile
        }
        a += 2;
        speed.sample(a + b, now);
        b += 2;
        speed.sample(a + b, now + apart);
        now += 1;
    }
    QVERIFY(speed.speed());
    QVERIFY2(std::abs(*speed.speed() - 4.0) < 0.4, qPrintable(QString::number(*speed.speed())));
    QVERIFY(speed.secondsLeft(40.0));
    QVERIFY2(std::abs(*speed.secondsLeft(40.0) - 10.0) < 1.0, qPrintable(QString::number(*speed.secondsLeft(40.0))));
}

// The scheduler's standing: once both encoders have reported for a while, the
// time left is known and both files count as running.
void TestRunScheduler::standingOfARun()
{
    QString script = QStringLiteral("banner\nwrite 10\n");
    for (int s = 1; s <= 40; ++s)
        script += QStringLiteral("status 00:00:%1.00\nsleep 250\n").arg(s, 2, 10, QLatin1Char('0'));
    script += QStringLiteral("hold\n");
    useFakeEncoder(m_files.script("steady", script));
    Run run(2);
    QHash<int, double> at;
    QObject::connect(run.scheduler.get(), &RunScheduler::jobProgress,
                     [&](int, int id, const ConversionProgress &p) { at.insert(id, p.seconds); });
    run.add(1, m_files.source("a.MP4"), QStringLiteral("00:01:00.00"));
    run.add(2, m_files.source("b.MP4"), QStringLiteral("00:01:00.00"));
    run.scheduler->endOfJobs();
    QVERIFY(QTest::qWaitFor([&] { return run.scheduler->standing().secondsLeft.has_value(); }, 60000));
    const RunScheduler::Standing standing = run.scheduler->standing();
    QCOMPARE(standing.filesRunning, 2);
    QCOMPARE(standing.files, 2);
    QCOMPARE(standing.totalSeconds, 120.0);
    QVERIFY(standing.doneSeconds > 0 && standing.doneSeconds <= at.value(1) + at.value(2));
    QVERIFY(*standing.secondsLeft > 0);
    run.scheduler->stop({QStringLiteral("stopped"), QStringLiteral("stopped")});
    QVERIFY(run.waitFinished());
}

QTEST_MAIN(TestRunScheduler)
#include "test_run_scheduler.moc"
