// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunProgress.h"

#include "LocalizedStrings.h"

#include <cmath>

// Turns the position reports of the converting jobs into a smoothed speed, and that speed into the
// progress and remaining time of a run. Reports update the run's speed and the current job's own
// estimate side by side; a finished job moves its length into the done total. A snapshot combines
// these totals with the queue the caller passes in, which must no longer hold the ended jobs. The
// text functions only format such results and keep no state.
void RunProgress::begin()
{
    *this = RunProgress();
}

void RunProgress::position(qint32 id, double seconds, double totalSeconds, double now)
{
    if (!std::isfinite(seconds) || seconds < 0.0)
        return;
    // A new job drops the last sample, because positions of two files cannot be compared. The
    // smoothed speed is kept, so the run's estimate carries over to the next file.
    if (id != m_currentId) {
        m_currentId = id;
        m_haveSample = false;
        m_job.reset();
    }
    m_job.position(seconds, totalSeconds, now);
    m_currentPosition = seconds;
    m_currentTotal = totalSeconds;
    if (m_haveSample) {
        const double interval = now - m_sampleTime;
        const double advance = seconds - m_samplePosition;
        // A step backwards or a clock that did not advance is not measured, but the report still
        // becomes the new sample below.
        if (interval > 0.0 && advance >= 0.0) {
            const double measured = advance / interval;
            // The first measurement weighs 1, so the average does not start from zero. Later, a 5
            // s interval weighs 1 - exp(-5/15), about 0.28: a speed of 2 and a measurement of 4
            // give about 2.57.
            const double weight = m_measured > 0.0 ? 1.0 - std::exp(-interval / kSmoothingSeconds) : 1.0;
            m_speed += weight * (measured - m_speed);
            m_measured += interval;
        }
    }
    m_haveSample = true;
    m_sampleTime = now;
    m_samplePosition = seconds;
}

void RunProgress::jobEnded(qint32 id, double totalSeconds)
{
    ++m_ended;
    m_doneSeconds += qMax(0.0, totalSeconds);
    // A job other than the reporting one may end without disturbing the current sample.
    if (id == m_currentId) {
        m_currentId = 0;
        m_currentPosition = 0.0;
        m_haveSample = false;
        m_job.reset();
    }
}

void RunProgress::interrupt()
{
    m_haveSample = false;
    m_job.interrupt();
}

std::optional<double> RunProgress::speed() const
{
    if (m_measured < kMinMeasuredSeconds || m_speed <= 0.0)
        return std::nullopt;
    return m_speed;
}

RunProgress::Snapshot RunProgress::snapshot(const QList<QueuedJob> &queue) const
{
    Snapshot s;
    s.fileCount = m_ended + int(queue.size());
    // With nothing queued, the number stays at the count instead of running one past it.
    s.fileNumber = qMin(m_ended + 1, s.fileCount);
    double queued = 0.0;
    for (const QueuedJob &job : queue)
        queued += qMax(0.0, job.totalSeconds);
    // Id 0 stands for no reporting job, so a queued job with id 0 is not taken for it.
    const bool headReported = !queue.isEmpty() && queue.first().id == m_currentId && m_currentId != 0;
    const double headDone = headReported ? qBound(0.0, m_currentPosition, qMax(0.0, queue.first().totalSeconds)) : 0.0;
    const double whole = m_doneSeconds + queued;
    // With 100 s done, jobs of 200 s and 100 s queued and the first at 50 s, this is 150 / 400 =
    // 0.375. At speed 2 the run then has 250 / 2 = 125 s left.
    s.fraction = whole > 0.0 ? (m_doneSeconds + headDone) / whole : 0.0;
    if (const std::optional<double> v = speed())
        s.runSecondsLeft = (queued - headDone) / *v;
    if (headReported && m_job.secondsLeft())
        s.jobSecondsLeft = queue.first().totalSeconds > 0.0 ? *m_job.secondsLeft() : 0.0; // length unknown: nothing to count
    return s;
}

QString RunProgress::clockText(double seconds)
{
    // Rounds up, so 129.2 s reads "2:10" and "0:00" appears only when nothing is left.
    const qint64 total = qint64(std::ceil(qMax(0.0, seconds)));
    const qint64 h = total / 3600, m = (total % 3600) / 60, sec = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
}

QString RunProgress::jobText(double secondsLeft)
{
    return getLocalString("IDS_TXT_TIME_LEFT").arg(clockText(secondsLeft));
}

QString RunProgress::runText(const Snapshot &s)
{
    if (!s.runSecondsLeft)
        return getLocalString("IDS_TXT_RUN_FILE_OF").arg(s.fileNumber).arg(s.fileCount);
    const qint64 minutes = qint64(std::llround(*s.runSecondsLeft / 60.0));
    // Tests the seconds, not the rounded minutes: 45 s would round to 1 minute. From 59.5 minutes
    // on, rounding gives 60 and the hours text takes over.
    if (*s.runSecondsLeft < 60.0)
        return getLocalString("IDS_TXT_RUN_LESS_THAN_MINUTE").arg(s.fileNumber).arg(s.fileCount);
    if (minutes < 60)
        return getLocalString("IDS_TXT_RUN_ABOUT_MINUTES").arg(s.fileNumber).arg(s.fileCount).arg(minutes);
    return getLocalString("IDS_TXT_RUN_ABOUT_HOURS")
        .arg(s.fileNumber)
        .arg(s.fileCount)
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
