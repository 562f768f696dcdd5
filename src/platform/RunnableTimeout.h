// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A timeout that counts only time in which a child process could run. A plain
// timer fires at once when the program wakes from a suspend (Ctrl+Z, SIGSTOP
// of the process group, a laptop lid) in which the child was frozen too; here
// the wait starts again from zero instead:
//  - a tick that comes far later than it was due means this program was not
//    running (stopped, or the machine asleep);
//  - the machine's sleep time grew (boot-time clock against monotonic clock);
//  - the watched child is stopped ('T' in /proc): that time does not count,
//    and when it runs again its wait starts over.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class RunnableTimeout : public QObject {
    Q_OBJECT
public:
    explicit RunnableTimeout(QObject *parent = nullptr);

    // Starts (or starts again) counting towards limitMs.
    void start(int limitMs);
    void stop();
    bool isActive() const { return m_tick.isActive(); }
    int limitMs() const { return m_limitMs; }
    // The child whose stopped time does not count; 0 for none.
    void watch(qint64 pid) { m_pid = pid; }

    // A tick later than this after it was due counts as a suspend of this program.
    // Long enough that a thread starved on a loaded machine (ticks a little
    // late, again and again) still reaches its limit.
    static constexpr int kLateTickMs = 2000;

signals:
    void expired();

private:
    void tick();
    bool childStopped() const;
    static qint64 sleptNs();

    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_countedMs = 0;
    qint64 m_sleptNs = 0;
    int m_limitMs = 0;
    qint64 m_pid = 0;
    bool m_childWasStopped = false;
};
