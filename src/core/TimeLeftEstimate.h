// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time left of the file being converted, as a person wants to read it: an
// estimate that counts down steadily, settles within the first minute and goes
// up only when the encoder has really become slower.
//
// - The first kWarmUpSeconds of a file are not measured: the encoder's start
//   (its look-ahead filling, the first frames decoded) runs at another pace.
// - The rate is seconds of movie per second of converting over the last
//   kRateWindowSeconds (all of it measured so far, early on), so a slow or
//   fast moment moves it little.
// - The estimate shown counts down by the time that passes and moves towards
//   the rate's estimate with a time constant of kFollowSeconds. In the first
//   kSettleSeconds it does so either way; after that, a higher estimate is
//   followed only once it has been more than kRiseMargin (and kRiseSlackSeconds)
//   above the countdown for kRiseHoldSeconds on end: the rate really fell.
// - A pause is no slowness: the time between interrupt() and the next report
//   counts neither for the rate nor for the countdown.

#include <QVector>
#include <optional>

class TimeLeftEstimate {
public:
    static constexpr double kWarmUpSeconds = 1.0;
    static constexpr double kFirstEstimateSeconds = 1.0; // measured after the warm-up
    static constexpr double kSettleSeconds = 60.0;       // converting time in which it may rise freely
    static constexpr double kRateWindowSeconds = 60.0;
    static constexpr double kFollowSeconds = 10.0;
    static constexpr double kRiseMargin = 0.10;
    static constexpr double kRiseSlackSeconds = 5.0;
    static constexpr double kRiseHoldSeconds = 10.0;

    // A new file: nothing known.
    void reset();
    // The encoder was paused: the next report starts a new interval.
    void interrupt();
    // A report: position and length in movie seconds, now in wall-clock seconds.
    void position(double seconds, double totalSeconds, double now);

    // The time left as of the last report, once there is an estimate.
    std::optional<double> secondsLeft() const { return m_shown; }
    // Seconds of movie per second of converting, once measured.
    std::optional<double> rate() const;

private:
    struct Sample {
        double active = 0.0; // converting time, pauses left out
        double position = 0.0;
    };

    bool m_haveReport = false;
    bool m_interrupted = false;
    double m_lastNow = 0.0;
    double m_active = 0.0;
    QVector<Sample> m_samples; // after the warm-up, oldest first
    std::optional<double> m_shown;
    double m_risingFor = 0.0;
};
