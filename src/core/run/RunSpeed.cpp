// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunSpeed.h"

void RunSpeed::sample(double encodedSeconds, double now)
{
    if (m_sampled && now - m_lastSample < kSampleSeconds)
        return;
    m_sampled = true;
    m_lastSample = now;
    m_progress.position(1, encodedSeconds, 0, now);
}

void RunSpeed::interrupt()
{
    m_progress.interrupt();
    // With the flag cleared, the next sample passes at once, even 0.2 s after the last one;
    // otherwise the spacing check in sample() could drop it.
    m_sampled = false;
}

std::optional<double> RunSpeed::secondsLeft(double movieSecondsLeft) const
{
    const std::optional<double> v = speed();
    if (!v)
        return std::nullopt;
    return movieSecondsLeft / *v;
}
