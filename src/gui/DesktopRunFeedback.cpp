// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopRunFeedback.h"

#include "run/RunSummaryText.h"

#include "JobList.h"
#include "WindowRun.h"
#include "LocalizedStrings.h"
#include "RunState.h"
#include "engine/SecondsRule.h"
#include "platform/DesktopServices.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

namespace {
double lengthOf(const FileInfo &record)
{
    return record.duration == NONE_TEXT ? 0.0 : SecondsRule::secondsOf(record.duration);
}
}

DesktopRunFeedback::DesktopRunFeedback(ConversionEngine &engine, JobList &jobs, RunState &state, QWidget *window,
                                       QLabel *runLabel, QObject *parent)
    : QObject(parent), m_engine(engine), m_jobs(jobs), m_state(state), m_window(window), m_runLabel(runLabel)
{
    QString desktopFile = QGuiApplication::desktopFileName();
    if (desktopFile.isEmpty())
        desktopFile = QStringLiteral("reelvane");
    m_services = new DesktopServices(desktopFile, this);
    windowIsActive = [this] { return m_window && m_window->isActiveWindow() && !m_window->isMinimized(); };
    if (m_runLabel)
        m_runLabel->hide();
    m_clock.start();

    connect(&engine, &ConversionEngine::runStarted, this, &DesktopRunFeedback::runStarted);
    connect(&engine, &ConversionEngine::jobPosition, this, &DesktopRunFeedback::jobPosition);
    connect(&engine, &ConversionEngine::jobEnded, this, [this](qint32 id) { jobEnded(id); });
    connect(&engine, &ConversionEngine::runSummaryReady, this, &DesktopRunFeedback::runSummaryReady);
    connect(&engine, &ConversionEngine::runEnded, this, &DesktopRunFeedback::runOver);
    connect(&engine, &ConversionEngine::rowsReloaded, this, &DesktopRunFeedback::updateSleepLock);
    connect(&jobs, &JobList::rowChanged, this, &DesktopRunFeedback::updateSleepLock);
    connect(&jobs, &JobList::removed, this, [this] {
        updateSleepLock();
        if (m_inRun)
            showProgress();
    });
}

void DesktopRunFeedback::follow(WindowRun &run)
{
    connect(&run, &WindowRun::runStarted, this, [this] {
        m_several = true;
        runStarted();
    });
    connect(&run, &WindowRun::progressChanged, this, &DesktopRunFeedback::showSnapshot);
    connect(&run, &WindowRun::runSummaryReady, this, &DesktopRunFeedback::runSummaryReady);
    connect(&run, &WindowRun::runEnded, this, [this] {
        runOver();
        m_several = false;
    });
    connect(&run, &WindowRun::rowsReloaded, this, &DesktopRunFeedback::updateSleepLock);
}

void DesktopRunFeedback::showSnapshot(const RunProgress::Snapshot &snapshot, int queued)
{
    if (!m_inRun)
        return;
    if (m_runLabel) {
        m_runLabel->setText(snapshot.fileCount > 0 ? RunProgress::runText(snapshot) : QString());
        m_runLabel->setVisible(snapshot.fileCount > 0);
    }
    m_services->setLauncherProgress(snapshot.fraction, qint64(queued));
}

void DesktopRunFeedback::runStarted()
{
    m_inRun = true;
    m_paused = false;
    m_progress.begin();
    for (int i = 0; i < m_jobs.size(); ++i)
        if (!m_jobs.at(i).progress.timeLeftText.isEmpty())
            setRowTimeLeft(m_jobs.at(i).record.id, QString());
    showProgress();
    updateSleepLock();
}

void DesktopRunFeedback::jobPosition(qint32 id, double seconds, double totalSeconds)
{
    if (!m_inRun)
        return;
    m_progress.position(id, seconds, totalSeconds, double(m_clock.nsecsElapsed()) / 1e9);
    showProgress();
}

void DesktopRunFeedback::jobEnded(qint32 id)
{
    if (!m_inRun)
        return;
    const int row = m_jobs.indexOfId(id);
    m_progress.jobEnded(id, row >= 0 ? lengthOf(m_jobs.at(row).record) : 0.0);
    setRowTimeLeft(id, QString());
    showProgress();
}

void DesktopRunFeedback::runSummaryReady(int converted, int skipped, int failed, int notConverted)
{
    // Nothing is left to estimate once the summary is on screen.
    if (m_runLabel)
        m_runLabel->hide();
    if (windowIsActive && windowIsActive())
        return;
    m_services->notify(getLocalString("IDS_TXT_NOTIFY_RUN_OVER"),
                       RunSummaryText::counts({converted, skipped, failed, notConverted}));
}

void DesktopRunFeedback::runOver()
{
    m_inRun = false;
    m_paused = false;
    for (int i = 0; i < m_jobs.size(); ++i)
        if (!m_jobs.at(i).progress.timeLeftText.isEmpty())
            setRowTimeLeft(m_jobs.at(i).record.id, QString());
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
    const bool paused = anyPaused && !anyConverting;
    if (paused != m_paused) {
        m_paused = paused;
        if (paused)
            m_progress.interrupt(); // the pause is no slowness
        if (m_inRun)
            showProgress();
    }
    // A paused row holds the queue: nothing converts until it is resumed.
    const bool converting = m_inRun && m_state.isConversionRunning && !paused;
    m_services->setSleepInhibited(converting, getLocalString("IDS_TXT_INHIBIT_REASON"));
}

QList<RunProgress::QueuedJob> DesktopRunFeedback::queuedJobs() const
{
    QList<RunProgress::QueuedJob> queue;
    for (qint32 id : m_state.conversionTaskList) {
        const int row = m_jobs.indexOfId(id);
        if (row >= 0)
            queue.append({id, lengthOf(m_jobs.at(row).record)});
    }
    return queue;
}

void DesktopRunFeedback::showProgress()
{
    if (m_several)
        return; // the run of several at once shows its own
    const QList<RunProgress::QueuedJob> queue = queuedJobs();
    RunProgress::Snapshot snapshot = m_progress.snapshot(queue);
    if (m_paused) {
        snapshot.runSecondsLeft.reset();
        snapshot.jobSecondsLeft.reset();
    }
    if (!queue.isEmpty())
        setRowTimeLeft(queue.first().id, snapshot.jobSecondsLeft ? RunProgress::jobText(*snapshot.jobSecondsLeft) : QString());
    if (m_runLabel) {
        m_runLabel->setText(snapshot.fileCount > 0 ? RunProgress::runText(snapshot) : QString());
        m_runLabel->setVisible(snapshot.fileCount > 0);
    }
    m_services->setLauncherProgress(snapshot.fraction, qint64(queue.size()));
}

void DesktopRunFeedback::setRowTimeLeft(qint32 id, const QString &text)
{
    const int row = m_jobs.indexOfId(id);
    if (row < 0 || m_jobs.at(row).progress.timeLeftText == text)
        return;
    m_jobs.modify(row, [&](JobRow &r) { r.progress.timeLeftText = text; });
}
