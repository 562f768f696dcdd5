// SPDX-License-Identifier: GPL-3.0-or-later
// Stopping the run (with and without asking), stopping a paused encoder, and
// the clean-up when the application ends.
#include "ConversionEngine.h"

#include "ConversionMonitor.h"
#include "JobList.h"
#include "OutputClaim.h"
#include "RunState.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace {
// At the end every unfinished output is deleted, so an encoder gains nothing by
// finishing its file in order: one that has not ended by itself is killed at
// once. Schedulers allow little (GNU parallel's default stop sequence kills us
// 350 ms after its first SIGTERM), and a 4K encoder's orderly end alone takes
// longer than that.
constexpr int kEndGraceMs = 0;
}

void ConversionEngine::stop()
{
    if (m_closed || m_stopping || m_state.conversionTaskList.isEmpty())
        return;
    const Choice code = m_prompts.stopConfirmation();
    if (m_closed)
        return;
    if (code == Choice::Ok)
        stopConversion();
}

void ConversionEngine::stopActiveEncoder()
{
    ConversionMonitor *m = activeMonitor();
    if (!m || m->isSuspended())
        return; // a paused encoder is ended by stopPausedTask
    // The converting encoder ends now rather than at its next report, so a run
    // started right after the stop can never meet it.
    resetToWaiting(m->jobId());
    m_state.convertingIndex = -1;
    m->endEncoder();
    deleteFile(m->partialPath());
}

void ConversionEngine::stopConversion()
{
    if (m_closed || m_stopping)
        return;
    RunState &s = m_state;
    // Taken before the stop: every job of the run not finished by now is not converted.
    const RunCounts counts = runCounts();
    m_stopping = true;
    s.stopped = true;
    ++m_serial; // continuations of the stopped run lapse
    stopActiveEncoder();
    stopPausedTask([this, counts] {
        RunState &st = m_state;
        st.conversionTaskList.clear();
        emit controlsEnabledChanged(true);
        st.isConversionRunning = false;
        m_stopping = false;
        emit rowsReloaded();
        const QList<qint32> converted = st.convertedFileList;
        afterWait([this, converted, counts] {
            // A stop says what the run did, as its end would have.
            stoppedSummary(counts);
            if (m_closed)
                return;
            for (int i = m_jobs.size() - 1; i >= 0; --i)
                if (converted.contains(m_jobs.at(i).record.id))
                    takeOutRow(i);
            for (qint32 id : converted)
                m_state.convertedFileList.removeAll(id);
            if (m_jobs.isEmpty())
                emit removeButtonEnabledChanged(false);
            refreshCounter();
            emit rowsReloaded();
            emit runEnded();
        });
    });
}

void ConversionEngine::endPausedEncoders()
{
    const QList<ConversionMonitor *> monitors = m_monitors;
    for (ConversionMonitor *m : monitors)
        if (m->isSuspended())
            m->endEncoder();
}

void ConversionEngine::stopPausedTask(std::function<void()> then)
{
    RunState &s = m_state;
    QList<qint32> paused;
    for (const JobRow &row : m_jobs.rows())
        if (row.record.status == STATPS)
            paused.append(row.record.id);
    endPausedEncoders();
    if (paused.isEmpty()) {
        then();
        return;
    }
    s.convertingIndex = -3;
    for (qint32 id : paused) {
        deleteFile(m_jobs.at(m_jobs.indexOfId(id)).record.path);
        m_resetPending.insert(id);
    }
    afterWait([this, paused, then = std::move(then)] {
        for (qint32 id : paused) {
            m_resetPending.remove(id);
            resetToWaiting(id);
        }
        then();
    });
}

void ConversionEngine::shutdown()
{
    if (m_closed)
        return;
    m_closed = true;
    ++m_serial;
    // Partial outputs of the rows whose conversion began and did not complete.
    QStringList partials;
    for (const JobRow &row : m_jobs.rows())
        if (row.record.status == STATPR || row.record.status == STATPS)
            partials.append(row.record.path);
    // Paused encoders are continued and ended, then the running one and any still finishing.
    endPausedEncoders();
    const QList<ConversionMonitor *> monitors = m_monitors;
    for (ConversionMonitor *m : monitors) {
        partials.removeAll(m->partialPath());
        // A full disk the encoder had already reported is why its job ended,
        // also when its monitor was still waiting for the rest of the output.
        if (!m_failures.contains(m->jobId()))
            if (const std::optional<JobFailure> diskFull = m->diskFullNotActedOn())
                recordFailure(m->jobId(), *diskFull);
        m->endEncoder();
    }
    // Wait for them, so that nothing is written after the partial files are gone.
    // Each monitor deletes its own partial (only while the name is still its own);
    // a row's partial without a monitor goes only if no other run holds it.
    for (ConversionMonitor *m : monitors) {
        m->waitForExit(kEndGraceMs);
        m->releasePartial();
    }
    for (const QString &path : std::as_const(partials))
        OutputClaim::removeIfStale(path);
    qCDebug(lcEngine) << "engine closed;" << monitors.size() << "encoders ended";
}
