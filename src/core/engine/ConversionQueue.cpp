// SPDX-License-Identifier: GPL-3.0-or-later
// A run: which rows are queued, the next job, and the summary at the end.
#include "ConversionEngine.h"

#include "ConversionMonitor.h"
#include "JobList.h"
#include "OutputClaim.h"
#include "RunState.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

// Takes a run from its start to its summary. convert() gathers the ids of waiting rows into
// m_state, and startConverting() picks the head of conversionTaskList and hands it to
// bgConvertWork() through the event loop. The worker's paths remove a settled job from the head
// and call startConverting() again, until an empty list with nothing paused brings up the summary.
// m_closed is read again after the summary prompt, because the engine may be closed while it is
// open.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)

void ConversionEngine::convert()
{
    if (m_closed || m_state.isConversionRunning)
        return;
    RunState &s = m_state;
    // A remembered answer holds for one run: while checkStatusForFileConflict is set,
    // nameAndLaunch() reuses resultStoredForConflict instead of asking.
    s.checkStatusForFileConflict = false;
    s.checkStatusForConversionError = false;
    s.checkStatusForDamagedSource = false;
    const QString folder = m_host.outputFolderFieldText();
    if (folder.isEmpty() || !QFileInfo::exists(folder)) {
        m_prompts.outputFolderUnavailable(folder);
        return;
    }
    // Partials left by runs that crashed; those of live runs stay.
    OutputClaim::removeStaleIn(m_host.outputFolderPath());
    for (const JobRow &row : m_jobs.rows()) {
        if (row.record.status != STATWT)
            continue;
        // Converted before: left out unless the user asked for it again.
        if (!row.record.convertedBefore.isEmpty() && !row.record.convertAgain)
            continue;
        s.conversionTaskList.append(row.record.id);
        // The task list shrinks as jobs settle; this one keeps its ids until the summary, so an id
        // still in it is not added twice.
        if (!s.noOfconvertingFileList.contains(row.record.id))
            s.noOfconvertingFileList.append(row.record.id);
    }
    s.stopped = false;
    // The summary counts this run's files only: what an earlier, stopped run did was said then.
    m_convertedIds.clear();
    m_skippedIds.clear();
    m_failedIds.clear();
    emit controlsEnabledChanged(false);
    // Set before startConverting(), which clears it again at once when no row was queued and none
    // is paused.
    s.isConversionRunning = true;
    emit runStarted();
    emit rowsReloaded();
    startConverting();
}

void ConversionEngine::startConverting()
{
    if (m_closed)
        return;
    RunState &s = m_state;
    if (s.conversionTaskList.isEmpty() && pausedList().isEmpty()) {
        emit controlsEnabledChanged(true);
        s.isConversionRunning = false;
        emit rowsReloaded();
        popUpForNoOfConvertedfiles();
        if (!m_closed)
            emit runEnded();
        return;
    }
    if (s.conversionTaskList.isEmpty())
        return; // only paused jobs are left: the run waits for their resume or a stop
    // One job at a time: m_workerBusy covers the stretch from scheduling to launch,
    // activeMonitor() the encoding after it.
    if (m_workerBusy || activeMonitor()) {
        qCWarning(lcEngine) << "a job is still being started or converted; not starting another";
        return;
    }
    s.convertingId = s.conversionTaskList.first();
    const int k = m_jobs.indexOfId(s.convertingId);
    if (k < 0) {
        s.convertingIndex = -1;
        return;
    }
    s.convertingIndex = k;
    s.error = false;
    m_workerBusy = true;
    // Copied now because the queue can change before the timer fires; bgConvertWork() compares
    // both with the current state and drops a worker of an older serial.
    const qint32 id = s.convertingId;
    const quint64 serial = m_serial;
    QTimer::singleShot(0, this, [this, id, serial] { bgConvertWork(id, serial); });
}

void ConversionEngine::popUpForNoOfConvertedfiles()
{
    RunState &s = m_state;
    if (s.noOfconvertingFileList.isEmpty())
        return;
    // Counted and shown before the id lists below are emptied.
    showSummary(runCounts());
    if (m_closed)
        return;
    s.stopped = true;
    s.noOfConvertedFile = 0;
    m_convertedIds.clear();
    m_skippedIds.clear();
    m_failedIds.clear();
    m_alreadyIds.clear();
    s.noOfconvertingFileList.clear();
    s.conversionTaskList.clear();
    endPausedEncoders();
    // Backwards, so that taking out a row leaves the indices still to visit unchanged: with rows 1
    // and 2 finished, 2 goes first and 1 still names the same row.
    for (int i = m_jobs.size() - 1; i >= 0; --i) {
        if (!s.convertedFileList.contains(m_jobs.at(i).record.id))
            continue;
        m_jobs.modify(i, [](JobRow &row) { row.progress.changestat(QString()); });
        takeOutRow(i);
    }
    s.convertedFileList.clear();
    if (m_jobs.isEmpty())
        emit removeButtonEnabledChanged(false);
    refreshCounter();
    emit rowsReloaded();
}

void ConversionEngine::showSummary(const RunCounts &counts)
{
    const RunState &s = m_state;
    const bool convertedAny = s.noOfConvertedFile > 0 || !s.convertedFileList.isEmpty() || counts.converted > 0;
    emit runSummaryReady(counts.converted, counts.skipped, counts.failed, counts.notConverted);
    const Choice code = m_prompts.runSummary({counts.converted, counts.skipped, counts.failed, counts.notConverted,
                                              counts.alreadyConverted, cardSummaryLine()});
    if (m_closed)
        return;
    const QString folder = m_host.outputFolderFieldText();
    // The button opens the folder even if nothing was converted; the setting does so only after at
    // least one conversion.
    if (code == Choice::OpenFolder) {
        emit openFolderCheckOff();
        emit openFolderRequested(folder);
    } else if (convertedAny && m_host.openFolderWhenFinished()) {
        emit openFolderRequested(folder);
    }
}

// Clears only the outcome ids; unlike popUpForNoOfConvertedfiles(), it leaves the rows and the
// queue lists as they are.
void ConversionEngine::stoppedSummary(const RunCounts &counts)
{
    if (m_closed)
        return;
    showSummary(counts);
    m_convertedIds.clear();
    m_skippedIds.clear();
    m_failedIds.clear();
    m_alreadyIds.clear();
}

// Ends the run even with jobs still queued, as after a missing encoder or a full disk. runEnded
// comes last, when isConversionRunning is already false and convert() would accept a new run.
void ConversionEngine::endRunFromMonitor()
{
    if (m_closed)
        return;
    popUpForNoOfConvertedfiles();
    if (m_closed)
        return;
    m_state.conversionTaskList.clear(); // the run is over even when the summary had nothing to say
    emit controlsEnabledChanged(true);
    m_state.isConversionRunning = false;
    emit rowsReloaded();
    emit runEnded();
}
