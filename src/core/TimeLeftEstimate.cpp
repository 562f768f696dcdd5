// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeLeftEstimate.h"

#include <QtGlobal>
#include <cmath>

// Estimates the time left of one file from its position reports. A report adds to the converting
// time, then to the samples, whose first and last entries give the rate; the rate gives a target
// that the shown value approaches. Until a rate exists, a report leaves the shown value as it was.
// The state belongs to a single file, so it must be reset before another one reports.
void TimeLeftEstimate::reset()
{
    *this = TimeLeftEstimate();
}

void TimeLeftEstimate::interrupt()
{
    m_interrupted = true;
}

std::optional<double> TimeLeftEstimate::rate() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const Sample &first = m_samples.first(), &last = m_samples.last();
    const double span = last.active - first.active;
    // Too short a span would turn small jumps in the reports into large swings of the rate.
    if (span < kFirstEstimateSeconds)
        return std::nullopt;
    const double advance = last.position - first.position;
    if (advance <= 0.0)
        return std::nullopt;
    return advance / span;
}

void TimeLeftEstimate::position(double seconds, double totalSeconds, double now)
{
    if (!std::isfinite(seconds) || !std::isfinite(now) || seconds < 0.0)
        return;
    double elapsed = 0.0;
    // The first report and the one after an interruption add no time; they only set the clock for
    // the next interval.
    if (m_haveReport && !m_interrupted)
        elapsed = qMax(0.0, now - m_lastNow);
    m_haveReport = true;
    m_interrupted = false;
    m_lastNow = now;
    m_active += elapsed;
    if (m_active < kWarmUpSeconds)
        return;

    if (!m_samples.isEmpty() && seconds < m_samples.last().position)
        m_samples.clear(); // the encoder went back (a new pass): measure again
    m_samples.append({m_active, seconds});
    // Keep one sample at or before the window's start, so the window is full.
    while (m_samples.size() > 2 && m_samples.at(1).active <= m_active - kRateWindowSeconds)
        m_samples.removeFirst();

    const std::optional<double> r = rate();
    if (!r)
        return;
    // With 600 s of movie left at a rate of 4, the target is 150 s.
    const double target = qMax(0.0, totalSeconds - seconds) / *r;
    if (!m_shown) {
        m_shown = target;
        return;
    }
    const double countdown = qMax(0.0, *m_shown - elapsed);
    const double follow = 1.0 - std::exp(-elapsed / kFollowSeconds);
    // A target at or below the countdown is followed at once, and any rise that was building up is
    // forgotten.
    if (target <= countdown || m_active < kSettleSeconds) {
        m_risingFor = 0.0;
        m_shown = countdown + follow * (target - countdown);
        return;
    }
    // At a countdown of 100 s the target must exceed 100 * 1.1 + 5 = 115 s. One report at or below
    // that restarts the hold time.
    if (target > countdown * (1.0 + kRiseMargin) + kRiseSlackSeconds)
        m_risingFor += elapsed;
    else
        m_risingFor = 0.0;
    m_shown = m_risingFor >= kRiseHoldSeconds ? countdown + follow * (target - countdown) : countdown;
}
