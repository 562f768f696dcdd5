// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopRunFeedback.h"

#include "run/RunSummaryText.h"

#include "JobList.h"
#include "WindowRun.h"
#include "LocalizedStrings.h"
#include "RunState.h"
#include "platform/DesktopServices.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

// Carries the state of the window's run over to the label and the desktop: signals from the run
// and the job list arrive here, and m_services gets the progress, the notification and the sleep
// lock. m_inRun, set when a run starts and cleared when it ends, gates both progress and lock, so
// a snapshot arriving after the end cannot bring the label back. The lock is worked out afresh
// from the rows each time, not tracked from change to change.
DesktopRunFeedback::DesktopRunFeedback(WindowRun &run, JobList &jobs, RunState &state, QWidget *window,
                                       QLabel *runLabel, QObject *parent)
    : QObject(parent), m_jobs(jobs), m_state(state), m_window(window), m_runLabel(runLabel)
{
    QString desktopFile = QGuiApplication::desktopFileName();
    if (desktopFile.isEmpty())
        desktopFile = QStringLiteral("reelvane");
    m_services = new DesktopServices(desktopFile, this);
    // m_window is a QPointer, so a window already destroyed counts as not active and the
    // notification is sent.
    windowIsActive = [this] { return m_window && m_window->isActiveWindow() && !m_window->isMinimized(); };
    if (m_runLabel)
        m_runLabel->hide();

    connect(&run, &WindowRun::runStarted, this, &DesktopRunFeedback::runStarted);
    connect(&run, &WindowRun::progressChanged, this, &DesktopRunFeedback::showSnapshot);
    connect(&run, &WindowRun::runSummaryReady, this, &DesktopRunFeedback::runSummaryReady);
    connect(&run, &WindowRun::runEnded, this, &DesktopRunFeedback::runOver);
    connect(&run, &WindowRun::rowsReloaded, this, &DesktopRunFeedback::updateSleepLock);
    connect(&jobs, &JobList::rowChanged, this, &DesktopRunFeedback::updateSleepLock);
    connect(&jobs, &JobList::removed, this, &DesktopRunFeedback::updateSleepLock);
}

void DesktopRunFeedback::showSnapshot(const RunProgress::Snapshot &snapshot, int queued)
{
    if (!m_inRun)
        return;
    if (m_runLabel) {
        // With a file count of 0 the label is emptied and hidden, but the launcher below still
        // gets its fraction and queue count.
        m_runLabel->setText(snapshot.fileCount > 0 ? RunProgress::runText(snapshot) : QString());
        m_runLabel->setVisible(snapshot.fileCount > 0);
    }
    m_services->setLauncherProgress(snapshot.fraction, qint64(queued));
}

void DesktopRunFeedback::runStarted()
{
    m_inRun = true;
    updateSleepLock();
}

void DesktopRunFeedback::runSummaryReady(int converted, int skipped, int failed, int notConverted)
{
    // Nothing is left to estimate once the summary is on screen.
    if (m_runLabel)
        m_runLabel->hide();
    // An empty windowIsActive counts as nobody looking, so the notification goes out.
    if (windowIsActive && windowIsActive())
        return;
    m_services->notify(getLocalString("IDS_TXT_NOTIFY_RUN_OVER"),
                       RunSummaryText::counts({converted, skipped, failed, notConverted}));
}

void DesktopRunFeedback::runOver()
{
    // Cleared before updateSleepLock, which then releases the lock whatever the rows and m_state
    // still say.
    m_inRun = false;
    if (m_runLabel)
        m_runLabel->hide();
    m_services->clearLauncherProgress();
    updateSleepLock();
}

void DesktopRunFeedback::updateSleepLock()
{
    // Paused: a row is paused and none converts (with several at once the others go on).
    bool anyPaused = false, anyConverting = false;
    for (const JobRow &row : m_jobs.rows()) {
        anyPaused = anyPaused || row.record.status == STATPS;
        anyConverting = anyConverting || row.record.status == STATPR;
    }
    // One row paused and another converting keeps the lock; pausing the last converting row
    // releases it. With no row in either state, as may happen between two files, a running
    // conversion keeps it.
    const bool converting = m_inRun && m_state.isConversionRunning && !(anyPaused && !anyConverting);
    m_services->setSleepInhibited(converting, getLocalString("IDS_TXT_INHIBIT_REASON"));
}
