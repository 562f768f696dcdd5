#include "ConversionEngine.h"

#include "ConversionMonitor.h"
#include "JobList.h"
#include "LocalizedStrings.h"
#include "RunState.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcEngine, "reelvane.engine")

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

QList<qint64> ConversionEngine::encoderPids() const
{
    QList<qint64> pids;
    for (const ConversionMonitor *m : m_monitors)
        if (m->isLive())
            pids.append(m->pid());
    return pids;
}

void ConversionEngine::afterWait(std::function<void()> fn)
{
    QTimer::singleShot(1000, this, [this, fn = std::move(fn)] {
        if (!m_closed)
            fn();
    });
}

ConversionMonitor *ConversionEngine::activeMonitor() const
{
    for (ConversionMonitor *m : m_monitors)
        if (m->isFollowing())
            return m;
    return nullptr;
}

ConversionMonitor *ConversionEngine::monitorOf(const QProcess *process) const
{
    if (!process)
        return nullptr;
    for (ConversionMonitor *m : m_monitors)
        if (m->process() == process)
            return m;
    return nullptr;
}

ConversionMonitor *ConversionEngine::suspendedMonitorOf(qint32 id) const
{
    for (ConversionMonitor *m : m_monitors)
        if (m->jobId() == id && m->isFollowing() && m->isSuspended())
            return m;
    return nullptr;
}

void ConversionEngine::dropPausedEntriesOf(const QProcess *process)
{
    QList<PausedEntry> &list = m_state.pausedList;
    for (int k = list.size() - 1; k >= 0; --k) {
        const ConversionMonitor *m = monitorOf(list.at(k).task);
        if (list.at(k).task == process || !m || !m->isFollowing() || !m->isSuspended())
            list.removeAt(k);
    }
}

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
    if (info.isFile() || info.isSymLink())
        QFile::remove(path);
}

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
    if (index >= 0) {
        if (index == row)
            index = -1;
        else if (index > row)
            --index;
    }
}

void ConversionEngine::refreshCounter()
{
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
}
