// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunnableTimeout.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <ctime>

// Adds up the time between the ticks of a repeating timer and emits expired() when the sum reaches
// the limit. start() resets the sum and the clock readings that tick() compares with. Each tick
// looks for a suspend first and for a stopped child second, and adds its elapsed time only when
// neither applies.
Q_LOGGING_CATEGORY(lcRunnableTimeout, "reelvane.platform.timeout")

RunnableTimeout::RunnableTimeout(QObject *parent)
    : QObject(parent)
{
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &RunnableTimeout::tick);
}

void RunnableTimeout::start(int limitMs)
{
    m_limitMs = std::max(1, limitMs);
    m_countedMs = 0;
    m_childWasStopped = false;
    // The gap between the two clocks already holds all sleep since boot, so only its growth from
    // here on counts.
    m_sleptNs = sleptNs();
    m_sinceTick.start();
    // An eighth of the limit, within bounds: 400 ms gives ticks of 50 ms, 30000 ms gives 250 ms.
    m_tick.start(std::clamp(m_limitMs / 8, 10, 250));
}

void RunnableTimeout::stop()
{
    m_tick.stop();
}

qint64 RunnableTimeout::sleptNs()
{
    // CLOCK_MONOTONIC stands still while the machine sleeps, CLOCK_BOOTTIME does not.
    timespec boot {}, mono {};
    if (::clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || ::clock_gettime(CLOCK_MONOTONIC, &mono) != 0)
        return 0;
    // The nanosecond part may be negative and the sum still holds: 5 s 100 ns less 3 s 900 ns is
    // 1999999200.
    return (qint64(boot.tv_sec) - qint64(mono.tv_sec)) * 1000000000LL + (boot.tv_nsec - mono.tv_nsec);
}

bool RunnableTimeout::childStopped() const
{
    if (m_pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the name may hold blanks and parentheses; the state follows the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    // 't' is a stop under a tracer, such as a debugger.
    return state == 'T' || state == 't';
}

void RunnableTimeout::tick()
{
    // Restarted before any early return, so that a skipped tick's time is not added to the next
    // one.
    const qint64 elapsed = m_sinceTick.restart();
    const qint64 slept = sleptNs();
    const bool machineSlept = slept - m_sleptNs > qint64(kLateTickMs) * 1000000LL;
    m_sleptNs = slept;
    if (elapsed > m_tick.interval() + kLateTickMs || machineSlept) {
        qCInfo(lcRunnableTimeout) << "woke after" << elapsed << "ms" << (machineSlept ? "(machine slept)" : "")
                                  << "- the wait starts again";
        m_countedMs = 0;
        return;
    }
    if (childStopped()) {
        m_childWasStopped = true;
        return;
    }
    if (m_childWasStopped) {
        m_childWasStopped = false;
        m_countedMs = 0;
        return;
    }
    m_countedMs += elapsed;
    if (m_countedMs >= m_limitMs) {
        // Stopped before the signal, so that a slot may call start() again.
        m_tick.stop();
        emit expired();
    }
}
