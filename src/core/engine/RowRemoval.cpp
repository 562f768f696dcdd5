// SPDX-License-Identifier: GPL-3.0-or-later
// Taking rows out: one row by its button, or every ticked row by the remove button.
#include "ConversionEngine.h"

#include "ConversionMonitor.h"
#include "JobList.h"
#include "RunState.h"

#include <QFileInfo>

// Takes rows out of the job list while keeping the run's id lists, counters and outcome records in
// step with it. Both paths copy the id and status before the row goes, since the index may no
// longer lead to that job afterwards, and emit the reload only once the lists are updated.
// Removing the ticked rows also ends suspended encoders and can set the queue going again.
void ConversionEngine::removeRowByButton(int row)
{
    RunState &s = m_state;
    const qint32 id = m_jobs.at(row).record.id;
    const QString status = m_jobs.at(row).record.status;
    if (status == STATWT || (status == STATCO && s.isConversionRunning))
        s.noOfconvertingFileList.removeAll(id);
    if (status == STATCO && s.isConversionRunning)
        --s.noOfConvertedFile;
    takeOutRow(row);
    s.conversionTaskList.removeAll(id);
    forgetOutcome(id);
    changeConvertingIndex();
    if (m_jobs.isEmpty()) {
        emit removeButtonEnabledChanged(false);
        emit selectAllOff();
    }
    refreshCounter();
    emit rowsReloaded();
}

void ConversionEngine::remove()
{
    if (m_closed)
        return;
    RunState &s = m_state;
    bool pausedHeadRemoved = false;
    ConversionMonitor *pausedRun = nullptr;
    // Goes from the last row to the first, so that taking one out leaves the indexes still to be
    // visited valid: with row 3 gone, rows 2 to 0 have not moved.
    for (int i = m_jobs.size() - 1; i >= 0; --i) {
        if (m_jobs.at(i).check != 1)
            continue;
        const FileInfo record = m_jobs.at(i).record;
        const qint32 id = record.id;
        if (record.status == STATPS) {
            deleteFile(record.path);
            if (ConversionMonitor *m = suspendedMonitorOf(id)) {
                m->endEncoder();
                pausedRun = m;
            }
            // Tested before the id leaves conversionTaskList below; after that the first entry
            // would be another job.
            if (!s.conversionTaskList.isEmpty() && s.conversionTaskList.first() == id)
                pausedHeadRemoved = true;
            m_resumePending.remove(id);
        }
        if (record.status == STATCO && s.isConversionRunning)
            --s.noOfConvertedFile;
        s.noOfconvertingFileList.removeAll(id);
        takeOutRow(i);
        s.conversionTaskList.removeAll(id);
        forgetOutcome(id);
    }
    if (m_jobs.isEmpty())
        emit selectAllOff();
    // A suspended encoder whose row is gone is never kept alive.
    const QList<ConversionMonitor *> monitors = m_monitors;
    for (ConversionMonitor *m : monitors)
        if (m->isSuspended() && m_jobs.indexOfId(m->jobId()) < 0)
            m->endEncoder();
    changeConvertingIndex();
    emit rowsReloaded();
    if (m_jobs.isEmpty())
        emit removeButtonEnabledChanged(false);
    refreshCounter();
    // The queue waited for the paused job; once its encoder has gone it goes on.
    if (pausedHeadRemoved) {
        // An encoder told to end may still be running, so the queue then goes on only after its
        // exit. With no monitor found, or one that has already ended, there is nothing to wait
        // for.
        if (pausedRun && !pausedRun->hasEnded())
            pausedRun->continueQueueAfterExit(m_serial);
        else
            startConverting();
    }
}
