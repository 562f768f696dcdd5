// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a long run shows outside its rows: the run's overall progress under
// the table, the launcher entry's progress, a lock against idle sleep while
// encoders work, and a desktop notification with the counts when the run ends
// and the window is not in front. Follows the window's run; every desktop
// service may be missing.

#include "RunProgress.h"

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
    DesktopRunFeedback(WindowRun &run, JobList &jobs, RunState &state, QWidget *window, QLabel *runLabel,
                       QObject *parent = nullptr);

    DesktopServices &services() { return *m_services; }
    // Whether the user is looking at the window; the notification is for when not.
    std::function<bool()> windowIsActive;

private:
    void runStarted();
    void runSummaryReady(int converted, int skipped, int failed, int notConverted);
    void runOver();
    // Inhibits sleep while a run converts, releases it when paused or over.
    void updateSleepLock();
    void showSnapshot(const RunProgress::Snapshot &snapshot, int queued);

    JobList &m_jobs;
    RunState &m_state;
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_runLabel;
    DesktopServices *m_services;
    bool m_inRun = false;
};
