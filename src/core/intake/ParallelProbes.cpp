// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParallelProbes.h"

#include "intake/MediaProbe.h"

#include <QThread>
#include <QTimer>

// Runs encoder probes side by side under the caller's keys and keeps each outcome until it is
// collected. An entry leaves the table in settle() if a delivery was already waiting, else in
// collect(). clear() raises the generation, which makes answers of the earlier round fall away.
// start() does not check the limit itself: callers ask hasRoom() first.
ParallelProbes::ParallelProbes(QObject *parent)
    : QObject(parent), m_limit(defaultLimit())
{
}

ParallelProbes::~ParallelProbes()
{
    clear();
}

int ParallelProbes::defaultLimit()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("REELVANE_PROBE_JOBS", &ok);
    if (ok && fromEnv > 0)
        return fromEnv;
    return qBound(1, QThread::idealThreadCount(), 16);
}

void ParallelProbes::start(int key, const QString &encoder, const QString &sourcePath)
{
    if (m_entries.contains(key))
        return;
    auto *probe = new MediaProbe(this);
    m_entries.insert(key, Entry{probe, false, {}, {}});
    ++m_running;
    const quint64 generation = m_generation;
    const auto settleOnce = [this, key, generation](const Outcome &outcome) {
        // A key may be used again after clear(): a late answer for the old key 0 must not settle
        // the new one.
        if (generation == m_generation)
            settle(key, outcome);
    };
    connect(probe, &MediaProbe::finished, this, [settleOnce](const QString &text) {
        settleOnce({Outcome::Finished, text, {}, {}});
    });
    connect(probe, &MediaProbe::failedToStart, this, [this, settleOnce](const QString &program, const QString &reason) {
        // Set before settling, so that slots of roomFreed() already see the failure.
        m_encoderFailed = true;
        settleOnce({Outcome::FailedToStart, {}, program, reason});
    });
    connect(probe, &MediaProbe::timedOut, this, [settleOnce] { settleOnce({Outcome::TimedOut, {}, {}, {}}); });
    probe->start(encoder, sourcePath);
}

void ParallelProbes::settle(int key, const Outcome &outcome)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end() || it->settled)
        return;
    it->settled = true;
    it->outcome = outcome;
    // Deleted later: this runs inside the probe's own signal.
    if (it->probe)
        it->probe->deleteLater();
    it->probe = nullptr;
    --m_running;
    // Moved out first, because erasing the entry destroys it.
    Delivery deliver = std::move(it->deliver);
    if (deliver)
        m_entries.erase(it);
    // A slot of roomFreed() may start probes or call clear(): the iterator is not used after the
    // signal, and the delivery is dropped if the round has changed.
    const quint64 generation = m_generation;
    emit roomFreed();
    if (deliver && generation == m_generation)
        deliver(outcome);
}

void ParallelProbes::collect(int key, Delivery deliver)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    if (!it->settled) {
        it->deliver = std::move(deliver);
        return;
    }
    const Outcome outcome = it->outcome;
    m_entries.erase(it);
    const quint64 generation = m_generation;
    // From the event loop, as an answer that arrives later would be.
    QTimer::singleShot(0, this, [this, generation, outcome, deliver = std::move(deliver)] {
        if (generation == m_generation)
            deliver(outcome);
    });
}

void ParallelProbes::clear()
{
    // Raised first, so nothing that arrives during the aborts can settle an entry. Each abort may
    // block for up to 500 ms while its encoder dies.
    ++m_generation;
    for (Entry &entry : m_entries) {
        if (MediaProbe *probe = entry.probe) {
            probe->abort();
            probe->deleteLater();
        }
    }
    m_entries.clear();
    m_running = 0;
    m_encoderFailed = false;
}
