// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversionEngine.h"

#include "ConversionMonitor.h"
#include "JobList.h"
#include "LocalizedStrings.h"
#include "RunState.h"
#include "platform/FreeSpace.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

// Holds the engine's bookkeeping around its encoder monitors, job rows and queue. Lookups search
// the live monitors, so the paused and running encoders are derived from them and not listed
// separately. Failures and salvaged outputs are kept by job id, apart from the rows that display
// them. The helpers that change rows keep the shared run state in step with the job list.
Q_LOGGING_CATEGORY(lcEngine, "reelvane.engine")

namespace {
// The header and first frames of any output.
constexpr qint64 kMinOutputBytes = 64 * 1024;
}

ConversionEngine::ConversionEngine(JobList &jobs, RunState &state, const ProfileChoices &choices, Prompter &prompter,
                                   EngineHost host, QObject *parent)
    : QObject(parent), m_jobs(jobs), m_state(state), m_choices(choices), m_prompts(prompter, state),
      m_host(std::move(host))
{
}

ConversionEngine::~ConversionEngine()
{
    shutdown();
}

bool ConversionEngine::isRunning() const
{
    return m_state.isConversionRunning;
}

ConversionMonitor *ConversionEngine::runningTask() const
{
    return m_runningTask;
}

// Monitors that are no longer live are left out, so the list can be shorter than the list of
// monitors.
QList<qint64> ConversionEngine::encoderPids() const
{
    QList<qint64> pids;
    for (const ConversionMonitor *m : m_monitors)
        if (m->isLive())
            pids.append(m->pid());
    return pids;
}

// Runs the function one second later from the event loop without blocking. The engine is the
// timer's context, so destroying it cancels the call, and a closed engine skips it.
void ConversionEngine::afterWait(std::function<void()> fn)
{
    QTimer::singleShot(1000, this, [this, fn = std::move(fn)] {
        if (!m_closed)
            fn();
    });
}

// Returns the first monitor still following its encoder, which may be a suspended one; null when
// there is none.
ConversionMonitor *ConversionEngine::activeMonitor() const
{
    for (ConversionMonitor *m : m_monitors)
        if (m->isFollowing())
            return m;
    return nullptr;
}

ConversionMonitor *ConversionEngine::monitorOf(const QProcess *process) const
{
    // Without this check, a null argument would match a monitor that has no process.
    if (!process)
        return nullptr;
    for (ConversionMonitor *m : m_monitors)
        if (m->process() == process)
            return m;
    return nullptr;
}

// The job must be followed as well as suspended, which is stricter than the paused list, where
// suspension alone counts.
ConversionMonitor *ConversionEngine::suspendedMonitorOf(qint32 id) const
{
    for (ConversionMonitor *m : m_monitors)
        if (m->jobId() == id && m->isFollowing() && m->isSuspended())
            return m;
    return nullptr;
}

QList<PausedEntry> ConversionEngine::pausedList() const
{
    QList<PausedEntry> list;
    for (ConversionMonitor *m : m_monitors)
        if (m->isSuspended())
            list.append(PausedEntry{m->process(), m->pid(), m->jobId()});
    return list;
}

std::optional<JobFailure> ConversionEngine::failureOf(qint32 id) const
{
    const auto it = m_failures.constFind(id);
    if (it == m_failures.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<SalvagedOutput> ConversionEngine::salvageOf(qint32 id) const
{
    const auto it = m_salvaged.constFind(id);
    if (it == m_salvaged.constEnd())
        return std::nullopt;
    return *it;
}

void ConversionEngine::recordFailure(qint32 id, const JobFailure &failure)
{
    m_failures.insert(id, failure);
}

// Does nothing for a job without a recorded failure, so the failure must be recorded first, as
// failJob does.
void ConversionEngine::markFailed(qint32 id)
{
    const auto it = m_failures.constFind(id);
    if (it == m_failures.constEnd())
        return;
    // A copy, so the texts stay valid even if the failure map changes while the row is modified.
    const JobFailure failure = *it;
    m_jobs.modify(m_jobs.indexOfId(id), [&](JobRow &row) { row.progress.fail(failure.statusText(), failure.tooltip()); });
}

void ConversionEngine::failJob(qint32 id, const JobFailure &failure)
{
    recordFailure(id, failure);
    markFailed(id);
}

bool ConversionEngine::outputSpaceTooSmall(const QString &folder, const QString &sourcePath) const
{
    // A deliberately low bound, so that no file that would fit is refused: an
    // output's header and first frames, or a hundredth of its source (the
    // smallest profile at a small size kept 3 % of a 4K test clip, and the
    // copied audio alone is more than that). Below it, encoding would only end
    // in a full disk.
    const qint64 free = FreeSpace::bytesAvailable(folder);
    if (free < 0)
        return false; // unknown: the encoder's own report decides
    // A 1 GB source needs 10 MB free. Below 6,553,600 bytes a hundredth is less than 64 KiB and
    // the minimum applies, as it does for a missing source, whose size is 0.
    const qint64 needed = std::max<qint64>(kMinOutputBytes, QFileInfo(sourcePath).size() / 100);
    return free < needed;
}

// The monitor leaves the list at once, so lookups no longer find it. Its deletion waits for the
// event loop, which lets a call coming from the monitor itself return first.
void ConversionEngine::monitorEnded(ConversionMonitor *monitor)
{
    m_monitors.removeAll(monitor);
    monitor->deleteLater();
}

void ConversionEngine::deleteFile(const QString &path)
{
    // Only files: a folder of that name is never the encoder's output.
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // isFile() follows links, so a broken link or a link to a folder needs the second test.
    // Removing a link leaves its target alone.
    if (info.isFile() || info.isSymLink())
        QFile::remove(path);
}

// Resets both the saved record and the row's live progress, which hold status separately. A
// recorded failure or salvaged output of the job is not cleared here.
void ConversionEngine::resetToWaiting(qint32 id)
{
    m_jobs.modify(m_jobs.indexOfId(id), [](JobRow &row) {
        row.record.status = STATWT;
        row.record.image = IMG_CLOSE;
        row.record.progress = getLocalString("IDS_TXT_STATUS_WAITING");
        row.progress.changestat(QString());
        row.progress.progress = 0.0;
        row.progress.incrementStep(0);
    });
}

// Jobs are expected to end in queue order. If the id is not at the head, the queue stays unchanged
// and a warning is logged, so no other job is dropped.
void ConversionEngine::removeHead(qint32 id)
{
    if (!m_state.conversionTaskList.isEmpty() && m_state.conversionTaskList.first() == id)
        m_state.conversionTaskList.removeFirst();
    else
        qCWarning(lcEngine) << "job" << id << "ended but is not at the head of the queue";
}

void ConversionEngine::takeOutRow(int row)
{
    m_jobs.removeAt(row);
    // The converting row's index follows its row.
    qint64 &index = m_state.convertingIndex;
    // Negative values are markers, not rows, and stay as they are. With index 3, removing row 1
    // gives 2, removing row 3 gives -1, and removing row 5 changes nothing.
    if (index >= 0) {
        if (index == row)
            index = -1;
        else if (index > row)
            --index;
    }
}

// The texts are updated before the signal, so receivers read the new count. Taking out a row does
// not call this itself.
void ConversionEngine::refreshCounter()
{
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
}
