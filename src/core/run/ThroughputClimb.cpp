// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThroughputClimb.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcClimb, "reelvane.run.auto")

int ThroughputClimb::startCount(int cores, int files, bool shortFiles)
{
    const int wide = cores <= 1 ? 1 : std::max(2, int(std::lround(cores / (shortFiles ? 2.0 : 4.0))));
    return std::max(1, std::min(files, wide));
}

ThroughputClimb::ThroughputClimb(int cores, int files, bool shortFiles)
    : ThroughputClimb(cores, files, shortFiles, Settings{})
{
}

ThroughputClimb::ThroughputClimb(int cores, int files, bool shortFiles, Settings settings)
    : m_settings(settings), m_cores(std::max(1, cores)),
      m_wanted(std::min(settings.most, startCount(std::max(1, cores), std::max(1, files), shortFiles))),
      m_retryMs(settings.retryMs)
{
    if (m_cores == 1)
        m_settings.most = 1; // one core: another encoder can only take turns with the first
    if (shortFiles) {
        // Short clips are over in a second or two each: their rate shows sooner, and
        // the batch may be over before a climb at the usual pace has got anywhere.
        m_settings.settleMs = std::min<qint64>(m_settings.settleMs, 500);
        m_settings.windowMs = std::min<qint64>(m_settings.windowMs, 1000);
    }
}

void ThroughputClimb::change(int wanted, qint64 nowMs)
{
    m_wanted = std::clamp(wanted, 1, m_settings.most);
    m_changedMs = nowMs;
    m_windowStartMs = -1;
}

ThroughputClimb::Step ThroughputClimb::update(qint64 nowMs, double pixelsDone, int running, bool filesWaiting)
{
    if (m_changedMs < 0)
        m_changedMs = nowMs; // the run's start: the start count settles first
    // The time since the last call ran with the encoders of that call: a
    // place left empty counts for its share of the count (one of eight
    // between two files costs an eighth of that time), more encoders than
    // wanted (one taken back still finishing) for all of it.
    if (m_windowStartMs >= 0 && m_lastTickMs >= 0 && m_lastRunning != m_wanted) {
        const qint64 dt = nowMs - m_lastTickMs;
        m_offMs += m_lastRunning > m_wanted ? dt : dt * (m_wanted - m_lastRunning) / m_wanted;
    }
    m_lastTickMs = nowMs;
    m_lastRunning = running;

    // A count is measured only while it has that many encoders at work: not
    // at the batch's end, nor while the memory gate holds the next file back,
    // nor while one taken back still finishes its file. Short gaps between one
    // file's encoder and the next one's belong to the count and stay in its window.
    if (m_windowStartMs >= 0 && m_offMs * 4 > m_settings.windowMs)
        m_windowStartMs = -1;
    if (m_windowStartMs < 0) {
        if (running == m_wanted && nowMs - m_changedMs >= m_settings.settleMs) {
            m_windowStartMs = nowMs;
            m_windowStartPixels = pixelsDone;
            m_offMs = 0;
        }
        return Step::Hold;
    }
    if (nowMs - m_windowStartMs < m_settings.windowMs)
        return Step::Hold;
    const double rate = (pixelsDone - m_windowStartPixels) * 1000.0 / double(nowMs - m_windowStartMs);
    m_lastRate = rate;
    // The next window follows at once (a change of count restarts it).
    m_windowStartMs = nowMs;
    m_windowStartPixels = pixelsDone;
    m_offMs = 0;
    return decide(rate, nowMs, filesWaiting);
}

ThroughputClimb::Step ThroughputClimb::decide(double rate, qint64 nowMs, bool filesWaiting)
{
    const bool mayAdd = filesWaiting && m_wanted < m_settings.most;
    if (m_trying) {
        const int from = m_wanted - m_step; // the count m_before was measured at
        if (!m_before || rate > *m_before * (1 + m_settings.rise * m_step)) {
            // The start, or the last ones added paid: more, while there is work for them.
            if (m_tryFromHold)
                m_retryMs = m_settings.retryMs;
            m_tryFromHold = false;
            if (mayAdd) {
                const bool inStep = m_before && from > 0
                                    && rate >= *m_before * (1 + m_settings.inStep * m_step / double(from));
                m_step = std::min(inStep ? 2 : 1, m_settings.most - m_wanted);
                qCInfo(lcClimb) << m_wanted << "encoders:" << rate / 1e6 << "Mpixel/s, adding" << m_step;
                m_before = rate;
                change(m_wanted + m_step, nowMs);
                return Step::Add;
            }
            m_trying = false;
            m_holdRate = rate;
            m_lastTryMs = nowMs;
            return Step::Hold;
        }
        // The last ones added did not pay: they go when their files are done.
        if (m_before && m_step == 1 && m_tryFromHold)
            m_retryMs *= 2;
        qCInfo(lcClimb) << m_wanted << "encoders:" << rate / 1e6 << "Mpixel/s, not more than"
                        << *m_before / 1e6 << "with" << from << ": back to" << from;
        m_trying = false;
        m_holdRate = m_before;
        m_lastTryMs = nowMs;
        change(from, nowMs);
        return Step::TakeBack;
    }
    if (!m_holdRate) {
        m_holdRate = rate;
        return Step::Hold;
    }
    if (rate < *m_holdRate * (1 - m_settings.fall) && m_wanted > 1) {
        // Other work took the machine: one encoder fewer loses little and leaves it room.
        qCInfo(lcClimb) << m_wanted << "encoders:" << rate / 1e6 << "Mpixel/s, down from" << *m_holdRate / 1e6
                        << ": taking one back";
        m_holdRate.reset();
        m_lastTryMs = nowMs;
        change(m_wanted - 1, nowMs);
        return Step::TakeBack;
    }
    // The count's rate follows slow changes (another mix of files).
    m_holdRate = 0.5 * *m_holdRate + 0.5 * rate;
    if (mayAdd && nowMs - m_lastTryMs >= m_retryMs) {
        m_trying = true;
        m_tryFromHold = true;
        m_step = 1;
        m_before = rate;
        change(m_wanted + 1, nowMs);
        return Step::Add;
    }
    return Step::Hold;
}
