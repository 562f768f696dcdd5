// SPDX-License-Identifier: GPL-3.0-or-later
// How many encoders `auto` runs: a simulated machine (the summed pixel rate
// for each number of encoders at work) and a simulated batch take the place of
// real encoders; the rule's counts over time come out, and the batch's time
// against the best fixed number of encoders. The cores this process may use
// are read from fake /proc and cgroup trees.

#include "platform/UsableCores.h"
#include "run/SlotCount.h"
#include "run/ThroughputClimb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
constexpr qint64 kStepMs = 50;

// Summed pixel rate (Mpixel/s) of k encoders at work, at a time in ms.
using Curve = std::function<double(int k, qint64 ms)>;

struct Batch {
    QVector<double> mpixels; // each file's size
    int memoryCap = 99;      // the memory gate lets no more than this run at once
    bool shortFiles = false; // clips of a few seconds
};

struct Outcome {
    qint64 ms = 0;
    QVector<int> counts; // the wanted count after each change, the start first
    int most = 0;        // the most encoders at work at once
};

// Runs the batch: a fixed number of encoders (fixed > 0) or the rule. A new
// encoder does nothing for its first 200 ms (its start).
Outcome simulate(const Curve &curve, const Batch &batch, int cores, int fixed = 0)
{
    ThroughputClimb climb(cores, batch.mpixels.size(), batch.shortFiles);
    Outcome out;
    out.counts.append(fixed > 0 ? fixed : climb.wanted());
    struct Running { double left; qint64 startedMs; };
    QVector<Running> running;
    int next = 0;
    double done = 0;
    qint64 now = 0;
    qint64 lastPoll = -ThroughputClimb::kPollMs;
    int told = -1;
    for (; next < batch.mpixels.size() || !running.isEmpty(); now += kStepMs) {
        const int wanted = fixed > 0 ? fixed : climb.wanted();
        while (next < batch.mpixels.size() && running.size() < std::min(wanted, batch.memoryCap))
            running.append({batch.mpixels.at(next++), now});
        if (fixed == 0 && int(running.size()) != told) {
            told = int(running.size());
            climb.update(now, done, told, next < batch.mpixels.size());
        }
        out.most = std::max(out.most, int(running.size()));
        const double each = curve(int(running.size()), now) / running.size() * kStepMs / 1000.0;
        for (Running &r : running) {
            if (now - r.startedMs < 200)
                continue;
            const double step = std::min(r.left, each);
            r.left -= step;
            done += step * 1e6;
        }
        running.erase(std::remove_if(running.begin(), running.end(), [](const Running &r) { return r.left <= 0; }),
                      running.end());
        // As the scheduler does: asked as encoders start and end, and on its timer.
        if (fixed == 0 && (int(running.size()) != told || now - lastPoll >= ThroughputClimb::kPollMs)) {
            lastPoll = now;
            told = int(running.size());
            const int was = climb.wanted();
            climb.update(now, done, int(running.size()), next < batch.mpixels.size());
            if (climb.wanted() != was)
                out.counts.append(climb.wanted());
        }
        if (now > 10 * 3600 * 1000)
            break; // never: a batch that does not end is a failure below
    }
    out.ms = now;
    return out;
}

qint64 bestFixed(const Curve &curve, const Batch &batch, int cores, int *bestN = nullptr)
{
    qint64 best = -1;
    for (int n = 1; n <= 16; ++n) {
        const qint64 ms = simulate(curve, batch, cores, n).ms;
        if (best < 0 || ms < best) {
            best = ms;
            if (bestN)
                *bestN = n;
        }
    }
    return best;
}

// A machine of `cores` cores on which one encoder keeps `perEncoder` of them
// busy (x264's serial parts; a short clip's encoder spends much of its time
// starting): k encoders turn out `perCore` Mpixel/s for each core they keep
// busy, less 0.4 % for each core's worth they ask beyond the machine (so that
// a start of 4 on 15 cores, where 3 is best, loses the 1.8 % measured).
Curve machine(int cores, double perEncoder, double perCore = 12)
{
    return [=](int k, qint64) {
        const double asked = k * perEncoder;
        const double busy = std::min(asked, double(cores));
        return perCore * busy / (1 + 0.004 * std::max(0.0, asked - cores));
    };
}

// count files of about mpixels each (0.5 to 1.5 times, in a fixed order), so
// that the batch's end does not hinge on how many files one round takes.
Batch files(int count, double mpixels)
{
    Batch b;
    for (int i = 0; i < count; ++i)
        b.mpixels.append(mpixels * (0.5 + ((i * 37) % 100) / 100.0));
    b.shortFiles = mpixels < 1280.0 * 720 * 30 * ThroughputClimb::kShortSeconds / 1e6;
    return b;
}

// 4K, 1440p, 2 x 1080p, 2 x 720p, 20 s at 30 fps each.
Batch mixed()
{
    Batch b;
    for (double px : {3840.0 * 2160, 2560.0 * 1440, 1920.0 * 1080, 1920.0 * 1080, 1280.0 * 720, 1280.0 * 720})
        b.mpixels.append(px * 30 * 20 / 1e6);
    return b;
}
}

Q_DECLARE_METATYPE(Curve)
Q_DECLARE_METATYPE(Batch)

class TestThroughputClimb : public QObject {
    Q_OBJECT
private slots:
    void startsWide_data();
    void startsWide();
    void endsNearTheBestFixedNumber_data();
    void endsNearTheBestFixedNumber();
    void memoryGateHoldsTheClimb();
    void loadArrivingTakesOneBack();
    void memoryEstimateFollowsTheCores_data();
    void memoryEstimateFollowsTheCores();
    void quotaAndAffinityAreRead_data();
    void quotaAndAffinityAreRead();
};

void TestThroughputClimb::startsWide_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("shortFiles");
    QTest::addColumn<int>("start");
    QTest::newRow("one core") << 1 << 40 << false << 1;
    QTest::newRow("two cores") << 2 << 40 << false << 2;
    QTest::newRow("four cores") << 4 << 40 << false << 2;
    QTest::newRow("fifteen cores") << 15 << 40 << false << 4;
    QTest::newRow("sixty-four cores") << 64 << 40 << false << 16;
    QTest::newRow("one file") << 15 << 1 << false << 1;
    QTest::newRow("three files") << 32 << 3 << false << 3;
    QTest::newRow("short clips, fifteen cores") << 15 << 40 << true << 8;
    QTest::newRow("short clips, one core") << 1 << 40 << true << 1;
    QTest::newRow("short clips, four cores") << 4 << 40 << true << 2;
}

void TestThroughputClimb::startsWide()
{
    QFETCH(int, cores);
    QFETCH(int, files);
    QFETCH(bool, shortFiles);
    QFETCH(int, start);
    QCOMPARE(ThroughputClimb(cores, files, shortFiles).wanted(), start);
}

// The batch's time with the rule against the best fixed number of encoders.
void TestThroughputClimb::endsNearTheBestFixedNumber_data()
{
    QTest::addColumn<Curve>("curve");
    QTest::addColumn<Batch>("batch");
    QTest::addColumn<int>("cores");
    QTest::addColumn<double>("within"); // the rule's time / the best fixed one's, at most
    // One core: more encoders only fight over it.
    QTest::newRow("one core") << machine(1, 1) << files(20, 2000) << 1 << 1.01;
    // Measured: on 4 cores one encoder keeps 3.3 busy, two at once are about 20 % faster.
    QTest::newRow("two cores") << machine(2, 1.7) << files(20, 2000) << 2 << 1.02;
    QTest::newRow("four cores") << machine(4, 3.3) << files(20, 6000) << 4 << 1.02;
    QTest::newRow("fifteen cores") << machine(15, 5) << files(40, 6000) << 15 << 1.02;
    // The mixed batch: six files, one of them 4K, whose end decides the batch's
    // (here it hinges on how the model shares the machine among the encoders, so
    // only "never slower than one at a time" is asked of it; bench/auto_jobs.sh
    // measures it on real encoders).
    QTest::newRow("mixed batch, four cores") << machine(4, 3.3) << mixed() << 4 << 99.0;
    QTest::newRow("mixed batch, fifteen cores") << machine(15, 5) << mixed() << 15 << 99.0;
    // 1-s 720p clips: an encoder spends much of its time starting, so many at once
    // pay. The whole card takes 8 s: the wide start does most of the work.
    QTest::newRow("forty short clips") << machine(15, 1.5) << files(40, 27.6) << 15 << 1.10;
    QTest::newRow("many long 720p files") << machine(15, 1.5) << files(80, 1000) << 15 << 1.02;
}

void TestThroughputClimb::endsNearTheBestFixedNumber()
{
    QFETCH(Curve, curve);
    QFETCH(Batch, batch);
    QFETCH(int, cores);
    QFETCH(double, within);
    int bestN = 0;
    const qint64 best = bestFixed(curve, batch, cores, &bestN);
    const Outcome rule = simulate(curve, batch, cores);
    qInfo() << "best fixed" << bestN << best << "ms; the rule" << rule.ms << "ms, counts" << rule.counts;
    QVERIFY2(rule.ms <= best * within,
             qPrintable(QStringLiteral("%1 ms against %2 ms at %3").arg(rule.ms).arg(best).arg(bestN)));
    // Never slower than one at a time.
    QVERIFY(rule.ms <= simulate(curve, batch, cores, 1).ms);
}

// Memory lets only two run: the rule does not climb on counts it never gets.
void TestThroughputClimb::memoryGateHoldsTheClimb()
{
    Batch batch = files(30, 600);
    batch.memoryCap = 2;
    const Outcome rule = simulate(machine(15, 1.5), batch, 15);
    QCOMPARE(rule.most, 2);
    QCOMPARE(rule.counts.size(), 1); // the start count only: nothing measured to climb on
}

// A busy loop per core arrives a minute in: the encoders' rate halves, and
// one encoder is given back; the rule never goes below one.
void TestThroughputClimb::loadArrivingTakesOneBack()
{
    const Curve base = machine(15, 4);
    const Curve loaded = [base](int k, qint64 ms) { return ms < 60000 ? base(k, ms) : base(k, ms) * 0.45; };
    const Outcome rule = simulate(loaded, files(100, 900), 15);
    QVERIFY2(rule.counts.size() >= 3, "it climbs, then gives back");
    const int highest = *std::max_element(rule.counts.begin(), rule.counts.end());
    QVERIFY(rule.counts.constLast() < highest);
    QVERIFY(*std::min_element(rule.counts.begin(), rule.counts.end()) >= 1);
}

// A 4K encode's peak as measured (MB) at each core count: the estimate
// holds it, and does not reserve the 16-core figure on a small machine.
void TestThroughputClimb::memoryEstimateFollowsTheCores_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("measuredMB");
    QTest::newRow("16 cores") << 16 << 2822;
    QTest::newRow("15 cores") << 15 << 2613;
    QTest::newRow("4 cores") << 4 << 1262;
    QTest::newRow("2 cores") << 2 << 1001;
}

void TestThroughputClimb::memoryEstimateFollowsTheCores()
{
    QFETCH(int, cores);
    QFETCH(int, measuredMB);
    const SlotCount::Encode uhd{3840LL * 2160, 3840LL * 2160, cores};
    const double estimateMB = SlotCount::memoryEstimate(uhd) / 1e6;
    QVERIFY2(estimateMB >= measuredMB, qPrintable(QString::number(estimateMB)));
    QVERIFY2(estimateMB <= measuredMB * 1.25, qPrintable(QString::number(estimateMB)));
}

void TestThroughputClimb::quotaAndAffinityAreRead_data()
{
    QTest::addColumn<QString>("procCgroup");
    QTest::addColumn<QStringList>("files"); // path=contents under the cgroup root
    QTest::addColumn<int>("quota");
    QTest::newRow("v2, no quota") << "0::/user.slice/app.scope\n"
                                  << QStringList{"user.slice/app.scope/cpu.max=max 100000"} << 0;
    QTest::newRow("v2, 1.5 cores") << "0::/user.slice/app.scope\n"
                                   << QStringList{"user.slice/app.scope/cpu.max=150000 100000"} << 2;
    QTest::newRow("v2, parent's quota lower") << "0::/a/b\n"
                                              << QStringList{"a/b/cpu.max=400000 100000", "a/cpu.max=200000 100000"}
                                              << 2;
    QTest::newRow("v1, 3 cores") << "4:cpu,cpuacct:/docker/x\n"
                                 << QStringList{"cpu,cpuacct/docker/x/cpu.cfs_quota_us=300000",
                                                "cpu,cpuacct/docker/x/cpu.cfs_period_us=100000"}
                                 << 3;
    QTest::newRow("v1, none (-1)") << "4:cpu,cpuacct:/\n"
                                   << QStringList{"cpu,cpuacct/cpu.cfs_quota_us=-1", "cpu,cpuacct/cpu.cfs_period_us=100000"}
                                   << 0;
    QTest::newRow("a path leading outside reads nothing there")
        << "0::/../../outside\n" << QStringList{"../outside/cpu.max=100000 100000"} << 0;
}

void TestThroughputClimb::quotaAndAffinityAreRead()
{
    QFETCH(QString, procCgroup);
    QFETCH(QStringList, files);
    QFETCH(int, quota);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [](const QString &path, const QByteArray &text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const UsableCores::Roots roots{dir.filePath("proc"), dir.filePath("sys/fs/cgroup")};
    write(roots.proc + "/self/cgroup", procCgroup.toUtf8());
    for (const QString &entry : files) {
        const int eq = entry.indexOf('=');
        write(roots.cgroup + '/' + entry.left(eq), entry.mid(eq + 1).toUtf8() + '\n');
    }
    QCOMPARE(UsableCores::quotaCores(roots), quota);
    const int affinity = UsableCores::affinityCores();
    QVERIFY(affinity >= 1);
    QCOMPARE(UsableCores::now(roots), quota > 0 ? std::min(quota, affinity) : affinity);
}

QTEST_GUILESS_MAIN(TestThroughputClimb)
#include "test_throughput_climb.moc"
