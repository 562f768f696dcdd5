// SPDX-License-Identifier: GPL-3.0-or-later
// The time left of one file, replayed from a real encode's progress lines: a
// 380 s clip (1280x720, H.264 veryfast) converted on a loaded 15-core machine
// in 685 s, its picture turning to noise at 300 s (the rate falls by a third
// from there), the machine's load moving the rate between 0.47x and 0.74x
// before that. One report a half second for the first 20 s, then one every 5 s.
#include "RunProgress.h"
#include "TimeLeftEstimate.h"

#include <QTest>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

struct Report {
    double now;
    double position;
};

const Report kRecorded[] = {
    {0.32, 0.00}, {0.80, 0.00}, {1.32, 0.00}, {1.87, 0.16}, {2.41, 0.43}, {2.93, 0.70},
    {3.44, 1.00}, {3.94, 1.33}, {4.50, 1.70}, {5.01, 2.03}, {5.54, 2.56}, {6.06, 2.96},
    {6.59, 3.43}, {7.09, 3.83}, {7.64, 4.36}, {8.12, 4.73}, {8.67, 5.13}, {9.22, 5.46},
    {9.91, 5.76}, {10.35, 6.06}, {10.89, 6.40}, {11.45, 6.73}, {11.97, 7.06}, {12.49, 7.46},
    {13.02, 7.86}, {13.60, 8.30}, {14.12, 8.73}, {14.66, 9.13}, {15.17, 9.46}, {15.70, 9.80},
    {16.24, 10.10}, {16.74, 10.50}, {17.26, 10.93}, {17.78, 11.33}, {18.27, 11.70}, {18.82, 12.16},
    {19.34, 12.46}, {19.88, 12.73}, {25.13, 16.40}, {30.41, 21.16}, {35.50, 23.76}, {40.76, 26.66},
    {46.05, 30.23}, {51.43, 33.40}, {56.75, 37.00}, {61.96, 41.23}, {67.21, 45.10}, {72.43, 48.16},
    {77.81, 51.43}, {83.14, 54.63}, {88.39, 57.66}, {93.59, 60.73}, {98.90, 63.90}, {104.29, 67.16},
    {109.51, 70.00}, {114.79, 73.20}, {120.05, 75.83}, {125.42, 78.43}, {130.75, 81.16}, {136.17, 83.70},
    {141.38, 86.03}, {146.78, 89.10}, {152.17, 91.73}, {157.47, 94.46}, {162.79, 97.53}, {168.09, 100.40},
    {173.32, 104.00}, {178.74, 107.20}, {183.95, 109.63}, {189.38, 112.33}, {194.83, 114.76}, {199.98, 117.20},
    {205.15, 119.96}, {210.42, 123.16}, {215.93, 125.80}, {221.31, 128.46}, {226.63, 131.33}, {231.83, 135.13},
    {237.05, 138.93}, {242.53, 142.00}, {247.84, 145.13}, {253.08, 148.60}, {258.47, 151.93}, {263.86, 155.70},
    {269.16, 159.43}, {274.53, 162.83}, {279.81, 167.40}, {285.04, 170.36}, {290.39, 173.73}, {296.21, 176.93},
    {301.66, 179.86}, {306.67, 182.50}, {312.12, 185.80}, {317.42, 188.66}, {322.79, 191.03}, {328.10, 193.70},
    {333.48, 196.33}, {338.79, 198.83}, {344.08, 201.60}, {349.33, 204.30}, {354.70, 207.40}, {360.06, 209.83},
    {365.37, 212.60}, {370.71, 215.73}, {375.97, 219.06}, {381.29, 222.46}, {386.53, 226.13}, {391.82, 229.66},
    {397.22, 233.43}, {402.43, 237.40}, {407.59, 241.66}, {412.82, 246.10}, {418.04, 249.60}, {423.09, 252.83},
    {428.38, 256.93}, {433.54, 261.13}, {438.62, 264.30}, {443.83, 267.73}, {449.12, 271.06}, {454.56, 274.33},
    {460.02, 277.66}, {465.03, 280.53}, {470.17, 283.10}, {475.53, 286.83}, {480.81, 290.20}, {486.06, 293.23},
    {491.17, 295.80}, {496.38, 298.43}, {501.74, 300.33}, {507.29, 302.63}, {512.74, 304.90}, {518.34, 307.40},
    {523.89, 309.80}, {528.99, 312.06}, {534.48, 313.96}, {539.71, 315.93}, {544.81, 318.16}, {549.96, 320.03},
    {555.07, 322.50}, {560.18, 324.76}, {565.48, 327.26}, {570.61, 329.16}, {575.64, 330.70}, {581.04, 332.60},
    {586.11, 334.20}, {591.49, 336.33}, {596.65, 339.00}, {601.95, 342.26}, {606.95, 344.13}, {612.40, 346.40},
    {617.76, 348.76}, {622.81, 350.80}, {628.09, 353.26}, {633.16, 355.63}, {638.19, 357.36}, {643.39, 358.83},
    {648.75, 361.36}, {654.13, 363.60}, {659.51, 365.73}, {664.55, 367.86}, {670.03, 370.80}, {675.09, 373.56},
    {680.37, 376.66}, {684.78, 379.90}
};
constexpr double kLength = 380.0;

struct Shown {
    double now;
    double truth;               // the time the encode really still took
    std::optional<double> left; // the estimate shown after this report
};

// Replays the reports; from `slowFrom` on (wall seconds), the movie advances at
// `slowFactor` of the recorded pace and the reports come that much later.
QVector<Shown> replay(double slowFrom = 1e9, double slowFactor = 1.0, double pauseAt = 1e9, double pauseSeconds = 0.0)
{
    QVector<Report> reports;
    for (const Report &r : kRecorded) {
        Report s = r;
        if (r.now > slowFrom)
            s.now = slowFrom + (r.now - slowFrom) / slowFactor;
        reports.append(s);
    }
    TimeLeftEstimate estimate;
    QVector<Shown> shown;
    bool paused = false;
    for (Report r : reports) {
        if (r.now > pauseAt && !paused) {
            estimate.interrupt();
            paused = true;
        }
        const double wall = paused ? r.now + pauseSeconds : r.now;
        estimate.position(r.position, kLength, wall);
        shown.append({wall, reports.last().now - r.now, estimate.secondsLeft()});
    }
    return shown;
}

}

// The clock as a row shows it, in whole seconds.
qint64 clock(double seconds)
{
    return qint64(std::ceil(qMax(0.0, seconds)));
}

// Movie seconds per second over the recorded reports in [from, to] (wall seconds).
double recordedRate(double from, double to)
{
    const Report *a = nullptr, *b = nullptr;
    for (const Report &r : kRecorded) {
        if (!a && r.now >= from)
            a = &r;
        if (r.now <= to)
            b = &r;
    }
    return a && b && b->now > a->now ? (b->position - a->position) / (b->now - a->now) : 0.0;
}

class TimeLeftTest : public QObject {
    Q_OBJECT
private slots:
    // Settled within the first minute: shown by 10 s, then near the time the
    // encode really took (which holds a slowdown no estimate can know ahead: a
    // third slower from 500 s on), and no jump either way from one report to the next.
    void settlesAndDoesNotJump()
    {
        const QVector<Shown> s = replay();
        QVERIFY(std::any_of(s.begin(), s.end(), [](const Shown &x) { return x.now <= 10.0 && x.left; }));
        for (int i = 0; i < s.size(); ++i) {
            const Shown &x = s.at(i);
            if (x.now >= 60.0) {
                QVERIFY2(x.left, qPrintable(QString::number(x.now)));
                QVERIFY2(std::abs(*x.left - x.truth) <= 0.4 * x.truth + 30.0,
                         qPrintable(QStringLiteral("at %1 s: %2 s left shown, %3 s true").arg(x.now).arg(*x.left).arg(x.truth)));
            }
            if (i == 0 || !x.left || !s.at(i - 1).left)
                continue;
            const double before = *s.at(i - 1).left, passed = x.now - s.at(i - 1).now;
            const double step = qMax(5.0, 0.15 * before);
            QVERIFY2(*x.left - before <= step && before - *x.left <= passed + step,
                     qPrintable(QStringLiteral("at %1 s: %2 s left after %3 s").arg(x.now).arg(*x.left).arg(before)));
        }
    }

    // After the first minute the clock goes up only while the encoder has really
    // become slower: its last 30 s at least 5 % slower than the pace the shown
    // estimate took for granted.
    void risesOnlyWhenTheRateFalls()
    {
        const QVector<Shown> s = replay();
        int rises = 0, reports = 0;
        for (int i = 1; i < s.size(); ++i) {
            const Shown &x = s.at(i);
            if (x.now < 60.0 || !x.left || !s.at(i - 1).left)
                continue;
            ++reports;
            if (clock(*x.left) <= clock(*s.at(i - 1).left))
                continue;
            ++rises;
            const double assumed = (kLength - kRecorded[i - 1].position) / *s.at(i - 1).left;
            const double recent = recordedRate(x.now - 30.0, x.now);
            QVERIFY2(recent <= 0.95 * assumed, qPrintable(QStringLiteral("rose at %1 s at %2x, %3x assumed")
                                                             .arg(x.now).arg(recent).arg(assumed)));
        }
        // Load on this machine slowed the encoder several times: each rise above
        // was one of those; never most of the redraws.
        QVERIFY2(rises * 5 <= reports, qPrintable(QStringLiteral("%1 rises in %2 reports").arg(rises).arg(reports)));
    }

    // A rate that halves (the recording from 300 s on at half its pace) is
    // followed: within 90 s the estimate is near what the new pace gives.
    void followsARealFall()
    {
        const double fall = 300.0;
        const QVector<Shown> s = replay(fall, 0.5);
        for (int i = 0; i < s.size(); ++i) {
            const Shown &x = s.at(i);
            if (x.now < fall + 90.0 || x.truth < 60.0)
                continue;
            // The pace of the last minute, in the slowed replay.
            int j = i;
            while (j > 0 && s.at(j - 1).now >= x.now - 60.0)
                --j;
            const double pace = (kRecorded[i].position - kRecorded[j].position) / (x.now - s.at(j).now);
            const double byPace = (kLength - kRecorded[i].position) / pace;
            QVERIFY2(x.left && std::abs(*x.left - byPace) <= 0.2 * byPace + 10.0,
                     qPrintable(QStringLiteral("at %1 s: %2 s left shown, %3 s at the pace of the last minute")
                                    .arg(x.now).arg(x.left.value_or(-1)).arg(byPace)));
        }
    }

    // A pause of five minutes counts neither as slowness nor as time passed
    // (counted, it would make the estimate 300 s off).
    void pauseCountsForNothing()
    {
        const QVector<Shown> plain = replay();
        const QVector<Shown> paused = replay(1e9, 1.0, 200.0, 300.0);
        QCOMPARE(paused.size(), plain.size());
        for (int i = 0; i < plain.size(); ++i) {
            QCOMPARE(paused.at(i).left.has_value(), plain.at(i).left.has_value());
            // Only the report interval the pause fell into goes unmeasured.
            if (plain.at(i).left)
                QVERIFY2(std::abs(*paused.at(i).left - *plain.at(i).left) <= 0.05 * *plain.at(i).left + 10.0,
                         qPrintable(QStringLiteral("at %1 s: %2 s against %3 s").arg(plain.at(i).now)
                                        .arg(*paused.at(i).left).arg(*plain.at(i).left)));
        }
    }

    // The window's rows take the file's time left from here.
    void runProgressShowsTheFilesOwnEstimate()
    {
        RunProgress run;
        run.begin();
        TimeLeftEstimate own;
        for (const Report &r : kRecorded) {
            run.position(7, r.position, kLength, r.now);
            own.position(r.position, kLength, r.now);
            const RunProgress::Snapshot snap = run.snapshot({{7, kLength}});
            QCOMPARE(snap.jobSecondsLeft.has_value(), own.secondsLeft().has_value());
            if (own.secondsLeft())
                QCOMPARE(*snap.jobSecondsLeft, *own.secondsLeft());
        }
        // Another file starts from nothing.
        run.jobEnded(7, kLength);
        run.position(8, 1.0, kLength, 700.0);
        QVERIFY(!run.snapshot({{8, kLength}}).jobSecondsLeft);
    }
};

QTEST_GUILESS_MAIN(TimeLeftTest)
#include "test_time_left.moc"
