// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many encoders `--jobs auto` (the window's Auto) runs at once: a wide
// start, then a climb on throughput.
//
// Why this rule: x264 is the limiting stage of a conversion and does not keep
// every core busy on its own (its serial parts), so idle cores say nothing
// about whether one more encoder would still help; measured on 4 cores, one
// encoder kept 3.3 of them busy while three at once went 19-24 % faster. What
// does tell is the run's own throughput: the pixels per second that all its
// encoders turn out together (pixels, so that a 4K file following a 720p one
// does not read as a change of speed). So:
//
//  1. Start min(files, max(2, round(cores / 4))) encoders at once (one on a
//     single core): measured, that came within 2 % of the best fixed number on
//     15, 4 and 2 cores. A batch of short files (a card of clips of a few
//     seconds each) starts at half the cores: it may be over before a climb
//     has measured anything, and its encoders spend much of their time
//     starting, so many at once pay (measured: eight or more on 15 cores).
//  2. After each change of the count, let it settle, then measure the summed
//     pixel rate over a window. Add more while the rate rose by more than
//     `rise` per encoder added over the count before; when it did not, take
//     the last ones back (they finish their files, no new one starts) and
//     hold. Where the rate grew nearly in step with the count (short clips,
//     whose encoders spend much of their time starting), two are added at a
//     time, so that a card of short clips is not over before the climb is.
//  3. Holding, try one more again now and then (the machine's load may have
//     gone; each try that did not pay doubles the time to the next, since an
//     encoder taken back still finishes its file), and take one back when the
//     rate falls well below what the count gave before (load arrived: an
//     encoder more only fights over the cores).
//
// The memory gate of SlotCount stays in front of every start; the caller asks
// it. The rule is pure: the caller passes its clock and the pixels encoded so
// far, so that tests can drive it with a simulated machine.

#include <QtGlobal>
#include <optional>

class ThroughputClimb {
public:
    struct Settings {
        double rise = 0.05;      // another encoder stays when the rate rose by more than this share
        double fall = 0.25;      // holding: a rate this much below the count's own takes one back
        double inStep = 0.75;    // a rise of this share of a linear one counts as in step with the count
        qint64 settleMs = 1000;  // after the count changed, not measured (the new encoder's start)
        qint64 windowMs = 2000;  // the rate of a count is taken over this long
        qint64 retryMs = 30000;  // holding: one more is tried again after this long (doubling after each miss)
        int most = 16;           // never more at once
    };
    enum class Step { Hold, Add, TakeBack };

    // A file this short (movie seconds) counts as a short clip.
    static constexpr double kShortSeconds = 10;

    // The count the run starts with; shortFiles: most files of the batch are short clips.
    static int startCount(int cores, int files, bool shortFiles = false);

    ThroughputClimb(int cores, int files, bool shortFiles = false);
    ThroughputClimb(int cores, int files, bool shortFiles, Settings settings);

    // Called as encoders start and end and on a short timer (kPollMs):
    // nowMs, the caller's monotonic clock; pixelsDone, the pixels all
    // encoders of the run have encoded so far (a sum that never goes down);
    // running, the encoders encoding now (a paused one does not count);
    // filesWaiting, whether a file waits for a place. Returns what changed.
    Step update(qint64 nowMs, double pixelsDone, int running, bool filesWaiting);

    // The encoders wanted at once now.
    int wanted() const { return m_wanted; }
    // The rate of the last window measured, pixels per second; 0 before the first.
    double lastRate() const { return m_lastRate; }
    int cores() const { return m_cores; }

    static constexpr int kPollMs = 250;

private:
    void change(int wanted, qint64 nowMs);
    Step decide(double rate, qint64 nowMs, bool filesWaiting);

    Settings m_settings;
    int m_cores = 1;
    int m_wanted = 1;
    bool m_trying = true;               // the count was just raised (or is the start): measuring it
    std::optional<double> m_before;     // the rate of the count before the one being tried
    int m_step = 1;                     // encoders added by the last Add
    bool m_tryFromHold = false;         // the count being tried is a try from holding
    std::optional<double> m_holdRate;   // holding: the rate this count gives
    qint64 m_changedMs = -1;            // the count last changed (-1: not yet started)
    qint64 m_lastTryMs = 0;
    qint64 m_retryMs = 0;               // holding: the time from m_lastTryMs to the next try
    qint64 m_windowStartMs = -1;        // -1: no window open
    double m_windowStartPixels = 0;
    qint64 m_offMs = 0;                 // time in the window with fewer encoders than wanted
    qint64 m_lastTickMs = -1;
    int m_lastRunning = 0;
    double m_lastRate = 0;
};
