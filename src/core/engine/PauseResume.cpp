// SPDX-License-Identifier: GPL-3.0-or-later
// The row button, pausing and resuming the converting job, and keeping
// convertingIndex on the queue's head when rows go.
#include "ConversionEngine.h"

#include "ConversionMonitor.h"
#include "JobList.h"
#include "LocalizedStrings.h"
#include "RunState.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

void ConversionEngine::rowButtonClicked(int row)
{
    if (m_closed || row < 0 || row >= m_jobs.size())
        return;
    const FileInfo &record = m_jobs.at(row).record;
    if (record.status == STATWT || record.status == STATCO) {
        removeRowByButton(row);
    } else if (record.status == STATPR) {
        // Only the job being converted can be paused.
        if (!m_state.conversionTaskList.isEmpty() && m_state.conversionTaskList.first() == record.id)
            setConvertingIndexForPause();
    } else if (record.status == STATPS) {
        resumeRow(row);
    }
}

void ConversionEngine::setConvertingIndexForPause()
{
    m_state.convertingIndex = -2;
}

void ConversionEngine::resumeRow(int row)
{
    const qint32 id = m_jobs.at(row).record.id;
    if (m_resumePending.contains(id) || m_resetPending.contains(id) || m_stopping)
        return; // already on its way
    m_jobs.modify(row, [](JobRow &r) { r.progress.changestat(QString()); });
    emit rowsReloaded();
    if (QFileInfo::exists(m_jobs.at(row).record.srcpath)) {
        m_resumePending.insert(id);
        afterWait([this, id] {
            m_resumePending.remove(id);
            const int r = m_jobs.indexOfId(id);
            if (r < 0 || m_jobs.at(r).record.status != STATPS || m_resetPending.contains(id) || m_stopping)
                return;
            m_jobs.modify(r, [](JobRow &jr) {
                jr.record.image = IMG_PAUSE;
                jr.record.status = STATPR;
            });
            setConvertingIndexForResume(id);
        });
        return;
    }
    // The source went away during the pause: the paused encoder ends, then the user decides.
    stopPausedTask([this, id] {
        const Choice code = m_prompts.sourceUnavailable();
        if (m_closed)
            return;
        if (code != Choice::TryAgain) {
            removeHead(id);
            noteOutcome(id, JobOutcome::Skipped);
        }
        startConverting();
    });
}

void ConversionEngine::setConvertingIndexForResume(qint32 id)
{
    RunState &s = m_state;
    if (!s.noOfconvertingFileList.contains(id))
        s.noOfconvertingFileList.append(id);
    if (ConversionMonitor *monitor = suspendedMonitorOf(id)) {
        s.convertingIndex = m_jobs.indexOfId(id);
        s.stopped = false;
        resumeFile(monitor);
        return;
    }
    // No suspended encoder belongs to this row: nothing to resume, so the row is
    // not left "Processing"; at the head of the queue it starts over.
    qCWarning(lcEngine) << "resume of job" << id << "found no paused encoder";
    resetToWaiting(id);
    if (!s.conversionTaskList.isEmpty() && s.conversionTaskList.first() == id && !activeMonitor())
        startConverting();
}

void ConversionEngine::resumeFile(ConversionMonitor *monitor)
{
    emit controlsEnabledChanged(false);
    m_state.isConversionRunning = true;
    m_runningTask = monitor;
    monitor->resume();
}

void ConversionEngine::changeConvertingIndex()
{
    RunState &s = m_state;
    if (s.conversionTaskList.isEmpty() || s.convertingIndex == -1)
        return;
    s.convertingId = s.conversionTaskList.first();
    s.convertingIndex = m_jobs.indexOfId(s.convertingId);
}
