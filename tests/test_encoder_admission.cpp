// SPDX-License-Identifier: GPL-3.0-or-later
// How many encoders `auto` runs: a fake CPU reading stands in for the machine
// (idle cores over time), the rule answers start another or wait. The reading
// of /proc/stat is checked on fake trees and once on the real one.

#include "run/EncoderAdmission.h"
#include "run/IdleCpu.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(QList<int>)

namespace {
constexpr int kCores = 16;
constexpr qint64 kTicksPerSecond = 100;

// A machine whose idle cores the test sets; counters advance with the test's clock.
struct FakeMachine {
    double idleCores = 0;
    qint64 nowMs = 0;
    IdleCpu::Sample counters{0, 0, kCores};
    bool readable = true;

    // Time passes at the current idle level.
    void advance(qint64 ms)
    {
        const double ticks = double(ms) * kTicksPerSecond / 1000.0;
        counters.totalTicks += qint64(ticks * kCores);
        counters.idleTicks += qint64(ticks * idleCores);
        nowMs += ms;
    }
    IdleCpu::Reading reading()
    {
        return [this]() -> std::optional<IdleCpu::Sample> {
            if (!readable)
                return std::nullopt;
            return counters;
        };
    }
};
}

class TestEncoderAdmission : public QObject {
    Q_OBJECT
private slots:
    void startAnotherOrWait_data();
    void startAnotherOrWait();
    void addedEncoderIsMeasuredAfresh();
    void freedPlaceIsTakenAtOnce();
    void statIsRead_data();
    void statIsRead();
    void realMachineIsRead();
};

// One encoder runs; the machine then shows idleCores for heldMs, polled as the
// scheduler polls. Does a second one start?
void TestEncoderAdmission::startAnotherOrWait_data()
{
    QTest::addColumn<double>("idleCores");
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<bool>("memory");
    QTest::addColumn<int>("running");
    QTest::addColumn<bool>("starts");
    QTest::newRow("nothing runs: the first always starts") << 0.0 << 0 << false << 0 << true;
    QTest::newRow("idle 4 cores for 2 s") << 4.0 << 2000 << true << 1 << true;
    QTest::newRow("idle 1.6 cores for 2 s") << 1.6 << 2000 << true << 1 << true;
    QTest::newRow("idle 1.4 cores for 2 s") << 1.4 << 2000 << true << 1 << false;
    QTest::newRow("idle 8 cores, but only for 1.5 s") << 8.0 << 1500 << true << 1 << false;
    QTest::newRow("idle 8 cores, memory full") << 8.0 << 4000 << false << 1 << false;
    QTest::newRow("busy machine (other load)") << 0.2 << 10000 << true << 1 << false;
    QTest::newRow("at the most encoders there may be") << 12.0 << 4000 << true << 16 << false;
}

void TestEncoderAdmission::startAnotherOrWait()
{
    QFETCH(double, idleCores);
    QFETCH(int, heldMs);
    QFETCH(bool, memory);
    QFETCH(int, running);
    QFETCH(bool, starts);
    FakeMachine m;
    EncoderAdmission rule(m.reading());
    if (running > 0) {
        QVERIFY(rule.mayStart(0, true, m.nowMs)); // the first encoder
        for (int i = 1; i < running; ++i) {       // the others, each found room for
            m.idleCores = kCores;
            m.advance(2000);
            QVERIFY(rule.mayStart(i, true, m.nowMs));
        }
    }
    m.idleCores = idleCores;
    bool started = false;
    for (qint64 passed = 0; passed < heldMs && !started;) {
        m.advance(EncoderAdmission::kPollMs);
        passed += EncoderAdmission::kPollMs;
        started = rule.mayStart(running, memory, m.nowMs);
    }
    if (heldMs == 0)
        started = rule.mayStart(running, memory, m.nowMs);
    QCOMPARE(started, starts);
}

// After a second encoder starts, the idle time measured before it no longer
// counts: a third needs 2 s of idle cores with both running.
void TestEncoderAdmission::addedEncoderIsMeasuredAfresh()
{
    FakeMachine m;
    EncoderAdmission rule(m.reading());
    QVERIFY(rule.mayStart(0, true, m.nowMs));
    m.idleCores = 10;
    m.advance(2000);
    QVERIFY(rule.mayStart(1, true, m.nowMs));
    QCOMPARE(rule.carried(), 2);
    // The second encoder takes the machine: nothing idle any more.
    m.idleCores = 0.5;
    for (int i = 0; i < 10; ++i) {
        m.advance(EncoderAdmission::kPollMs);
        QVERIFY(!rule.mayStart(2, true, m.nowMs));
    }
    QCOMPARE(rule.carried(), 2);
    QVERIFY(rule.lastIdleCores() < 1.0);
    // Idle time from before the first encoder does not count either.
    FakeMachine idle;
    idle.idleCores = kCores;
    EncoderAdmission fresh(idle.reading());
    QVERIFY(!fresh.mayStart(1, true, idle.nowMs)); // an unrelated first question: a reading
    idle.advance(1500);
    QVERIFY(fresh.mayStart(0, true, idle.nowMs)); // the first encoder
    idle.idleCores = 1.0;
    idle.advance(1000);
    QVERIFY(!fresh.mayStart(1, true, idle.nowMs));
    idle.advance(1000);
    QVERIFY(!fresh.mayStart(1, true, idle.nowMs));

    // Short files one after another: the gaps between their encoders are idle
    // time of the run's own, and a later first encoder does not wipe them out.
    FakeMachine shortClips;
    EncoderAdmission clips(shortClips.reading());
    bool second = false;
    for (int file = 0; file < 6 && !second; ++file) {
        QVERIFY(clips.mayStart(0, true, shortClips.nowMs)); // the next file's encoder
        shortClips.idleCores = 1.0;                           // it encodes for 0.6 s
        shortClips.advance(600);
        second = clips.mayStart(1, true, shortClips.nowMs);
        shortClips.idleCores = kCores;                        // 0.4 s from one encoder to the next
        shortClips.advance(400);
    }
    QVERIFY(second);
}

// A file in the place of one that ended starts without a new measurement; an
// unreadable machine never gets more than one encoder.
void TestEncoderAdmission::freedPlaceIsTakenAtOnce()
{
    FakeMachine m;
    EncoderAdmission rule(m.reading());
    QVERIFY(rule.mayStart(0, true, m.nowMs));
    m.idleCores = 6;
    m.advance(2000);
    QVERIFY(rule.mayStart(1, true, m.nowMs));
    m.idleCores = 0;
    m.advance(100);
    QVERIFY(rule.mayStart(1, true, m.nowMs));  // one of the two ended
    QVERIFY(!rule.mayStart(1, false, m.nowMs)); // ... but not when the memory is short

    FakeMachine blind;
    blind.readable = false;
    EncoderAdmission unknown(blind.reading());
    QVERIFY(unknown.mayStart(0, true, blind.nowMs));
    blind.advance(10000);
    QVERIFY(!unknown.mayStart(1, true, blind.nowMs));
}

void TestEncoderAdmission::statIsRead_data()
{
    QTest::addColumn<QList<int>>("cores");
    QTest::addColumn<qint64>("idle");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("counted");
    // cpu0 is busy, cpu1 idle, cpu2 waits for I/O (counts as idle); guest time is inside user.
    QTest::newRow("every core") << QList<int>{} << qint64(100 + 900 + 500) << qint64(1000 + 1000 + 1000) << 3;
    QTest::newRow("the affinity's cores") << QList<int>{1, 2} << qint64(900 + 500) << qint64(1000 + 1000) << 2;
    QTest::newRow("one core") << QList<int>{0} << qint64(100) << qint64(1000) << 1;
    QTest::newRow("a core that is not there") << QList<int>{7} << qint64(0) << qint64(0) << 0;
}

void TestEncoderAdmission::statIsRead()
{
    QFETCH(QList<int>, cores);
    QFETCH(qint64, idle);
    QFETCH(qint64, total);
    QFETCH(int, counted);
    QTemporaryDir proc;
    QFile stat(proc.filePath("stat"));
    QVERIFY(stat.open(QIODevice::WriteOnly));
    stat.write("cpu  1900 0 100 1400 500 0 0 0 300 0\n"
               "cpu0 800 0 100 100 0 0 0 0 300 0\n"
               "cpu1 100 0 0 900 0 0 0 0 0 0\n"
               "cpu2 400 0 0 100 400 50 50 0 0 0\n"
               "intr 12345 0 0\nctxt 999\n");
    stat.close();
    const std::optional<IdleCpu::Sample> s = IdleCpu::procReading(proc.path(), cores)();
    if (counted == 0) {
        QVERIFY(!s);
        return;
    }
    QVERIFY(s);
    QCOMPARE(s->idleTicks, idle);
    QCOMPARE(s->totalTicks, total);
    QCOMPARE(s->cores, counted);
    QVERIFY(!IdleCpu::procReading(proc.filePath("missing"), cores)());
}

// The real counters advance, and the idle cores lie between none and all of ours.
void TestEncoderAdmission::realMachineIsRead()
{
    const QList<int> ours = IdleCpu::affinityCores();
    QVERIFY(!ours.isEmpty());
    const IdleCpu::Reading reading = IdleCpu::procReading();
    const std::optional<IdleCpu::Sample> a = reading();
    QVERIFY(a);
    QCOMPARE(a->cores, ours.size());
    QTest::qWait(200);
    const std::optional<IdleCpu::Sample> b = reading();
    QVERIFY(b);
    const std::optional<double> idle = IdleCpu::idleCores(*a, *b);
    QVERIFY(idle);
    QVERIFY2(*idle >= 0 && *idle <= ours.size() + 0.01, qPrintable(QString::number(*idle)));
}

QTEST_GUILESS_MAIN(TestEncoderAdmission)
#include "test_encoder_admission.moc"
