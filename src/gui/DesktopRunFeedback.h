// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a long run shows outside its rows: the time left in the converting
// row, the run's overall progress under the table, the launcher entry's
// progress, a lock against idle sleep while encoders work, and a desktop
// notification with the counts when the run ends and the window is not in
// front. Listens to the engine; every desktop service may be missing.

#include "RunProgress.h"
#include "engine/ConversionEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class DesktopServices;
class WindowRun;
class JobList;
class QLabel;
class QWidget;
struct RunState;

class DesktopRunFeedback : public QObject {
    Q_OBJECT
public:
    DesktopRunFeedback(ConversionEngine &engine, JobList &jobs, RunState &state, QWidget *window, QLabel *runLabel,
                       QObject *parent = nullptr);

    DesktopServices &services() { return *m_services; }
    // Also shows the runs of several files at once.
    void follow(WindowRun &run);
    // Whether the user is looking at the window; the notification is for when not.
    std::function<bool()> windowIsActive;

private:
    void runStarted();
    void jobPosition(qint32 id, double seconds, double totalSeconds);
    void jobEnded(qint32 id);
    void runSummaryReady(int converted, int skipped, int failed, int notConverted);
    void runOver();
    // Inhibits sleep while a run converts, releases it when paused or over.
    void updateSleepLock();
    void showProgress();
    void showSnapshot(const RunProgress::Snapshot &snapshot, int queued);
    QList<RunProgress::QueuedJob> queuedJobs() const;
    void setRowTimeLeft(qint32 id, const QString &text);

    ConversionEngine &m_engine;
    JobList &m_jobs;
    RunState &m_state;
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_runLabel;
    DesktopServices *m_services;
    RunProgress m_progress;
    QElapsedTimer m_clock;
    bool m_inRun = false;
    bool m_paused = false;
    bool m_several = false; // the run under way is a WindowRun's: it gives the progress itself
};
