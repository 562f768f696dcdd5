// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's conversion run: the rows of the job table driven by the core's
// RunScheduler with "Conversions at once" encoders (Auto, or a number; a paused
// row keeps its place), each converting row with its own bar, time left and
// pause/resume; Stop ends them all after one question; the summary counts this
// run's files. Between runs it takes rows out (their button, the remove button).

#include "RunProgress.h"
#include "engine/EnginePrompts.h"
#include "run/MainThreadPrompter.h"
#include "run/RunScheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class JobList;
class Prompter;
struct RunState;

class WindowRun : public QObject {
    Q_OBJECT
public:
    // What the run needs of the window.
    struct Host {
        // The text of the output-folder field: checked when a run starts, opened by the summary.
        std::function<QString()> outputFolderFieldText = [] { return QString(); };
        // The "open the output folder when finished" check box.
        std::function<bool()> openFolderWhenFinished = [] { return false; };
        // The settings of a run that starts now (the chosen folder, metadata, layout, ...).
        std::function<RunSettings()> runSettings = [] { return RunSettings{}; };
    };

    WindowRun(JobList &jobs, RunState &state, Prompter &prompter, Host host, QObject *parent = nullptr);
    ~WindowRun() override;

    bool isRunning() const { return m_scheduler != nullptr; }
    // Starts every waiting row, with the host's settings.
    void convert();
    // The row's button: pauses a converting row, resumes a paused one, removes a waiting or converted one.
    void rowButtonClicked(int row);
    // The stop button: asks once, then every converting and paused row ends (partials deleted).
    void stop();
    // The stop button's question (also asked when the window closes mid-run): true for OK.
    bool confirmStop();
    // Takes out every ticked row; a converting or paused one ends first (asked by the caller).
    void remove();
    // The application ends: every encoder ends and its partial output goes, now.
    void shutdown();
    // The scheduler of the run under way (tests), or null.
    RunScheduler *scheduler() const { return m_scheduler.get(); }

signals:
    void controlsEnabledChanged(bool enabled);
    void removeButtonEnabledChanged(bool enabled);
    void selectAllOff();
    void openFolderCheckOff();
    void openFolderRequested(const QString &folder);
    void counterChanged();
    void rowsReloaded();
    void runStarted();
    void runEnded();
    void runSummaryReady(int converted, int skipped, int failed, int notConverted);
    // The run's progress over all its rows: snapshot.fileNumber counts the files begun.
    void progressChanged(const RunProgress::Snapshot &snapshot, int queued);

private:
    void rowUpdated(int id, const JobRow &row);
    void settled(int id, const ConversionResult &result);
    void position(int id, double seconds, double total);
    void finished();
    void takeOutRow(int row);
    void rowsTakenOut();
    void refreshCounter();
    void showProgress();
    double lengthOf(qint32 id) const;

    JobList &m_jobs;
    RunState &m_state;
    Prompter &m_prompter;
    Host m_host;
    EnginePrompts m_prompts;
    std::unique_ptr<MainThreadPrompter> m_front;
    NoQuestionHold m_hold;
    std::unique_ptr<RunScheduler> m_scheduler;
    QList<qint32> m_ids;                  // the run's jobs, in order
    QHash<qint32, RunProgress> m_rowProgress; // per running job: its speed and time left
    QHash<qint32, double> m_position;     // movie seconds done of each running job
    QSet<qint32> m_ended;                 // jobs of the run that are over
    QHash<qint32, ConversionResult> m_outcomes;
    QSet<qint32> m_removed;               // rows taken out during the run
    double m_endedSeconds = 0.0;
    QElapsedTimer m_clock;
    bool m_closed = false;
};
