// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speed of a whole run: movie seconds per second of wall time over all
// its encoders together, smoothed as RunProgress smooths one file's. The
// encoders report one after another, a moment apart: a sample taken at each
// report would measure one encoder's step over another's moment, so the
// speed is measured over kSampleSeconds or more of all of them.

#include "RunProgress.h"

#include <optional>

class RunSpeed {
public:
    static constexpr double kSampleSeconds = 1.0;

    // encodedSeconds: the movie seconds all encoders of the run have done so far; now: wall seconds.
    void sample(double encodedSeconds, double now);
    // A pause: the wait until the next sample is no slowness.
    void interrupt();
    std::optional<double> speed() const { return m_progress.speed(); }
    // The time the rest takes at this speed; nothing while the speed is unknown.
    std::optional<double> secondsLeft(double movieSecondsLeft) const;

private:
    RunProgress m_progress;
    bool m_sampled = false;
    double m_lastSample = 0;
};
