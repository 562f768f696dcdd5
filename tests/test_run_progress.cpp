// SPDX-License-Identifier: GPL-3.0-or-later
// The run's progress and time left: the speed estimate on a steered clock,
// the texts, and the window showing both while the fake encoder reports.

#include "LocalizedStrings.h"
#include "RunProgress.h"
#include "TestSupport.h"
#include "WindowHarness.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace TestSupport;

namespace {
// One step of a scripted run: a report (id, position, wall time), a pause or a job's end.
struct Step {
    enum Kind { Report, Pause, End } kind = Report;
    qint32 id = 1;
    double seconds = 0.0;
    double now = 0.0;
};
Step report(qint32 id, double seconds, double now) { return {Step::Report, id, seconds, now}; }
Step pause() { return {Step::Pause, 0, 0.0, 0.0}; }
Step ended(qint32 id, double total) { return {Step::End, id, total, 0.0}; }

const double kNone = -1.0;
}
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<RunProgress::QueuedJob>)

class TestRunProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void estimates_data();
    void estimates();
    void texts();
    void windowShowsTimeLeftWhileConverting();

private:
    QTemporaryDir m_home;
    FakeFiles m_files;
};

void TestRunProgress::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

void TestRunProgress::estimates_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QList<RunProgress::QueuedJob>>("queue");
    QTest::addColumn<double>("speed");       // kNone: no estimate yet
    QTest::addColumn<double>("jobLeft");     // the row's own estimate (TimeLeftEstimate): after its first second
    QTest::addColumn<double>("runLeft");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("fileNumber");
    QTest::addColumn<int>("fileCount");

    const QList<RunProgress::QueuedJob> two{{1, 20.0}, {2, 10.0}};
    QTest::newRow("steady, twice real time")
        << QList<Step>{report(1, 0, 0), report(1, 2, 1), report(1, 4, 2)} << two << 2.0 << 8.0 << 13.0 << 4.0 / 30 << 1 << 2;
    QTest::newRow("one second measured: no estimate yet")
        << QList<Step>{report(1, 0, 0), report(1, 1, 1)} << two << kNone << kNone << kNone << 1.0 / 30 << 1 << 2;
    // After the pause the next report starts a new interval: the 98 s wait is no slowness.
    QTest::newRow("a pause does not count")
        << QList<Step>{report(1, 0, 0), report(1, 2, 1), report(1, 4, 2), pause(), report(1, 4, 100), report(1, 6, 101)}
        << two << 2.0 << 7.0 << 12.0 << 6.0 / 30 << 1 << 2;
    // A slow second weighs 1 - exp(-1/15) against the fast start: smoothed, not the last value.
    // The row's own estimate leaves the first second out (the encoder's start): 9.5 s at 0.5x.
    const double w = 1.0 - std::exp(-1.0 / RunProgress::kSmoothingSeconds);
    const double smoothed = 10.0 + w * (0.5 - 10.0);
    QTest::newRow("smoothed")
        << QList<Step>{report(1, 0, 0), report(1, 10, 1), report(1, 10.5, 2)} << two << smoothed
        << 19.0 << 19.5 / smoothed << 10.5 / 30 << 1 << 2;
    // The first job ended (whatever its outcome); the second is measured from its own first report.
    QTest::newRow("second job")
        << QList<Step>{report(1, 0, 0), report(1, 2, 1), report(1, 4, 2), ended(1, 20), report(2, 0, 5), report(2, 2, 6)}
        << QList<RunProgress::QueuedJob>{{2, 10.0}} << 2.0 << kNone << 4.0 << 22.0 / 30 << 2 << 2;
    // A report of a job that is no longer at the head (its row was removed) is not progress of the queue.
    QTest::newRow("head not reported yet")
        << QList<Step>{report(1, 0, 0), report(1, 2, 1), report(1, 4, 2)} << QList<RunProgress::QueuedJob>{{2, 10.0}}
        << 2.0 << kNone << 5.0 << 0.0 << 1 << 1;
    QTest::newRow("position beyond the length")
        << QList<Step>{report(1, 0, 0), report(1, 2, 1), report(1, 24, 2)} << QList<RunProgress::QueuedJob>{{1, 20.0}}
        << 2.0 + w * (22.0 - 2.0) << 0.0 << 0.0 << 1.0 << 1 << 1;
    QTest::newRow("lengths unknown")
        << QList<Step>{report(1, 0, 0), report(1, 2, 1), report(1, 4, 2)} << QList<RunProgress::QueuedJob>{{1, 0.0}}
        << 2.0 << 0.0 << 0.0 << 0.0 << 1 << 1;
}

void TestRunProgress::estimates()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QList<RunProgress::QueuedJob>, queue);
    QFETCH(double, speed);
    QFETCH(double, jobLeft);
    QFETCH(double, runLeft);
    QFETCH(double, fraction);
    QFETCH(int, fileNumber);
    QFETCH(int, fileCount);

    RunProgress p;
    p.begin();
    for (const Step &s : steps) {
        if (s.kind == Step::Report)
            p.position(s.id, s.seconds, 20.0, s.now);
        else if (s.kind == Step::Pause)
            p.interrupt();
        else
            p.jobEnded(s.id, s.seconds);
    }
    const RunProgress::Snapshot snap = p.snapshot(queue);
    auto near = [](std::optional<double> got, double want) {
        return want == kNone ? !got.has_value() : got.has_value() && std::abs(*got - want) < 1e-9;
    };
    QVERIFY2(near(p.speed(), speed), qPrintable(QString::number(p.speed().value_or(-1))));
    QVERIFY2(near(snap.jobSecondsLeft, jobLeft), qPrintable(QString::number(snap.jobSecondsLeft.value_or(-1))));
    QVERIFY2(near(snap.runSecondsLeft, runLeft), qPrintable(QString::number(snap.runSecondsLeft.value_or(-1))));
    QVERIFY2(std::abs(snap.fraction - fraction) < 1e-9, qPrintable(QString::number(snap.fraction)));
    QCOMPARE(snap.fileNumber, fileNumber);
    QCOMPARE(snap.fileCount, fileCount);

    // A new run forgets the old one.
    p.begin();
    QVERIFY(!p.speed());
    QCOMPARE(p.snapshot(queue).fileNumber, queue.isEmpty() ? 0 : 1);
}

void TestRunProgress::texts()
{
    QCOMPARE(RunProgress::clockText(130), QStringLiteral("2:10"));
    QCOMPARE(RunProgress::clockText(3725), QStringLiteral("1:02:05"));
    QCOMPARE(RunProgress::clockText(0.2), QStringLiteral("0:01")); // never "0:00" while work is left
    QCOMPARE(RunProgress::clockText(-3), QStringLiteral("0:00"));
    QCOMPARE(RunProgress::jobText(130), QStringLiteral("2:10 left"));

    RunProgress::Snapshot s;
    s.fileNumber = 2;
    s.fileCount = 5;
    QCOMPARE(RunProgress::runText(s), QStringLiteral("File 2 of 5"));
    s.runSecondsLeft = 30;
    QCOMPARE(RunProgress::runText(s), QStringLiteral("File 2 of 5, less than a minute left"));
    s.runSecondsLeft = 170;
    QCOMPARE(RunProgress::runText(s), QStringLiteral("File 2 of 5, about 3 min left"));
    s.runSecondsLeft = 3900;
    QCOMPARE(RunProgress::runText(s), QStringLiteral("File 2 of 5, about 1 h 05 min left"));

    // The row's label keeps the percentage first.
    ProgressObject po;
    po.incrementStep(37);
    QCOMPARE(po.barLabel(), QStringLiteral("37 %"));
    po.timeLeftText = RunProgress::jobText(130);
    QCOMPARE(po.barLabel(), QStringLiteral("37 % \u00b7 2:10 left"));
}

void TestRunProgress::windowShowsTimeLeftWhileConverting()
{
    // Two seconds of movie every report, a report about every 0.4 s, for six
    // seconds (a row's estimate needs two seconds of converting): the fake
    // encoder stands in because the real one is too fast on small clips to be seen.
    QString script = QStringLiteral("banner\nwrite 100\n");
    for (int s = 1; s <= 29; s += 2)
        script += QStringLiteral("status 00:00:%1.00\nsleep 400\n").arg(s, 2, 10, QLatin1Char('0'));
    script += QStringLiteral("final 00:00:30.00\n");
    useFakeEncoder(m_files.script("steady", script));
    WindowHarness w(m_home.path());
    const qint32 first = w.addRow(m_files.source("a.MP4"), "00:00:30.00");
    w.addRow(m_files.source("b.MP4"), "00:00:30.00");
    QLabel *label = w.runProgress();
    QVERIFY(label);
    QVERIFY(!label->isVisible());
    w.prompter.push(1000); // summary
    bool labelShownWithSummary = true;
    w.prompter.onAsk = [&] { labelShownWithSummary = label->isVisible(); };

    w.convert();
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 5000);
    QVERIFY2(label->text().startsWith(QStringLiteral("File 1 of 2")), qPrintable(label->text()));
    // Once measured: "N % · m:ss left" in the row, the estimate under the table.
    const QRegularExpression rowShape(QStringLiteral("^\\d+ % \u00b7 \\d+:\\d\\d left$"));
    QTRY_VERIFY_WITH_TIMEOUT(rowShape.match(w.barLabel(first)).hasMatch(), 15000);
    QVERIFY2(label->text() == QStringLiteral("File 1 of 2, less than a minute left"), qPrintable(label->text()));
    // The second file: counted on, and its row gets its own estimate.
    QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith(QStringLiteral("File 2 of 2")), 20000);

    QVERIFY(w.waitForRunEnd(30000));
    QVERIFY(!label->isVisible());
    QVERIFY2(!labelShownWithSummary, "the estimate stayed beside the end-of-run summary");
    QCOMPARE(w.prompter.asked.size(), 1);
    QCOMPARE(w.prompter.asked.at(0).at(0), summaryMessage(2, 0, 0));
}

QTEST_MAIN(TestRunProgress)
#include "test_run_progress.moc"
