// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversion engine: a run's queue and its per-job worker, pause and
// resume, stop, removal and the clean-up at the end. It works on the job list
// and the run state it is given, all on the thread that owns them (the
// user-interface thread); a job's "worker" is a continuation on the event loop
// and every wait is a timer. It talks to its window through the signals below
// and a small host, and asks its questions through a Prompter, so a terminal
// can run it just as the window does.
//
// Implementation files: ConversionQueue.cpp (start, next job, summary),
// ConversionWorker.cpp (admission, naming, launch), PauseResume.cpp,
// RowRemoval.cpp, StopAndQuit.cpp; the encoder's output is followed by
// ConversionMonitor.

#include "EngineHost.h"
#include "EnginePrompts.h"
#include "JobFailure.h"
#include "RunState.h"
#include "provenance/ProvenanceTags.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class JobList;
class ProfileChoices;
class Prompter;
class QProcess;
struct RunState;
class ConversionMonitor;
struct FileInfo;
class PriorOutputs;

class ConversionEngine : public QObject {
    Q_OBJECT
public:
    // How a job of the run ended; a job tried again counts once, by its last ending.
    enum class JobOutcome { Converted, Skipped, Failed, AlreadyConverted };
    Q_ENUM(JobOutcome)
    struct RunCounts {
        int converted = 0, skipped = 0, failed = 0, alreadyConverted = 0;
        int notConverted = 0; // jobs of the run left unfinished: the run ended early
    };

    ConversionEngine(JobList &jobs, RunState &state, const ProfileChoices &choices, Prompter &prompter,
                     EngineHost host, QObject *parent = nullptr);
    ~ConversionEngine() override;

    // The convert button: queues every waiting row and starts the run.
    void convert();
    // Starts the job at the head of the queue, or ends the run when nothing is left.
    void startConverting();
    // The end-of-run summary; removes the converted rows.
    void popUpForNoOfConvertedfiles();

    // The row button in the last column: removes a waiting or converted row,
    // asks the converting one to pause, resumes a paused one.
    void rowButtonClicked(int row);
    void setConvertingIndexForPause();
    // After rows went: convertingIndex names the row of the queue's head again.
    void changeConvertingIndex();

    // The stop button: asks, then stops the run.
    void stop();
    // Stops the run without asking.
    void stopConversion();
    // The remove button: takes out every ticked row, also converting and paused ones.
    void remove();
    // Every orderly end of the application: encoders ended, partial outputs deleted.
    void shutdown();

    // For the monitors, the command line and tests.
    JobList &jobs() { return m_jobs; }
    RunState &state() { return m_state; }
    EnginePrompts &prompts() { return m_prompts; }
    const EngineHost &host() const { return m_host; }
    bool isClosed() const { return m_closed; }
    bool isRunning() const;
    // Process ids of the encoders that still run (also suspended ones).
    QList<qint64> encoderPids() const;
    ConversionMonitor *runningTask() const;
    // The paused encoders: the monitors that are suspended, at most one in practice.
    QList<PausedEntry> pausedList() const;
    // Why the job was last not converted, if it failed since it last started.
    std::optional<JobFailure> failureOf(qint32 id) const;
    // For a job converted from a damaged source as far as it decodes: how much
    // of it; nothing for any other job.
    std::optional<SalvagedOutput> salvageOf(qint32 id) const;
    // The jobs of this run converted, skipped and failed, and those it left unfinished.
    RunCounts runCounts() const;

signals:
    // The convert, add-file and select-folder buttons and the profile combo box.
    void controlsEnabledChanged(bool enabled);
    void removeButtonEnabledChanged(bool enabled);
    void selectAllOff();
    void openFolderCheckOff();
    void openFolderRequested(const QString &folder);
    // The row count changed: the counter text in the run state is up to date.
    void counterChanged();
    // Every row may look different (the run flag changes what can be edited).
    void rowsReloaded();
    // The run is over: ended with its summary, or stopped.
    void runEnded();
    // A run began: the queue holds its jobs.
    void runStarted();
    // The job's encoder is being launched (again, after Try again).
    void encoderStarted(qint32 id);
    // The job's encoder was suspended (paused) or continued.
    void encoderPausedChanged(qint32 id, bool paused);
    // The converting job reached seconds of its totalSeconds of movie, frames of video (-1: not said).
    void jobPosition(qint32 id, double seconds, double totalSeconds, qint64 frames);
    // A converted output did not get its source's modification time (the
    // source went meanwhile, ...): problem names the file and why.
    void outputTimeNotKept(qint32 id, const QString &outputPath, const QString &problem);
    // A job left the run's queue for good (not for a retry).
    void jobEnded(qint32 id, ConversionEngine::JobOutcome outcome);
    // The end-of-run summary is about to be shown, with these counts (notConverted > 0: the run ended early).
    void runSummaryReady(int converted, int skipped, int failed, int notConverted);
    // The job's source has a checked output already (found by its fingerprint):
    // it left the run without being converted again.
    void jobAlreadyConverted(qint32 id, const QString &outputPath);
    // The job's encoder has ended well and its output is being checked: the
    // encoder no longer holds the machine, the job is not settled yet.
    void outputCheckStarted(qint32 id);

private:
    friend class ConversionMonitor;

    // Worker.
    void bgConvertWork(qint32 id, quint64 serial);
    // After the look for an earlier output: free space, output name, launch.
    void nameAndLaunch(qint32 id, quint64 serial, const Provenance &provenance);
    void alreadyConverted(qint32 id, const QString &outputPath);
    // Another live run (here or on another machine) is converting the same
    // source into partial: the job waits for it to end, then starts over, to
    // find the clip converted or the name free.
    void waitForOtherRun(qint32 id, quint64 serial, const QString &partial);
    // Where the job's output goes: the output folder, or a folder of its card below it.
    QString outputFolderFor(const FileInfo &record) const;
    // The line about the card the run's files came from, for the summary; empty when they came from no one card.
    QString cardSummaryLine() const;
    void launch(qint32 id, QString finalPath, bool replace, const QString &base, const QString &tag,
                const Provenance &provenance, bool waitedForOwnEncoder = false);
    // An encoder of ours, already ended, still finishing the partial at that path.
    ConversionMonitor *finishingMonitorOf(const QString &partialPath) const;
    // Runs then once that encoder has exited (or after a few seconds); the queue waits meanwhile.
    void waitForOwnEncoder(ConversionMonitor *monitor, std::function<void()> then);
    void encoderMissing(const QString &encoderPath, qint32 id);

    // Shared steps.
    void noteOutcome(qint32 id, JobOutcome outcome);
    void forgetOutcome(qint32 id);
    void resetToWaiting(qint32 id);
    // The reason a job failed, kept until it starts again; markFailed shows it in its row.
    void recordFailure(qint32 id, const JobFailure &failure);
    void markFailed(qint32 id);
    void noteSalvage(qint32 id, const SalvagedOutput &salvaged) { m_salvaged.insert(id, salvaged); }
    void failJob(qint32 id, const JobFailure &failure);
    // The output folder's free space is clearly below what the job will need.
    bool outputSpaceTooSmall(const QString &folder, const QString &sourcePath) const;
    void endRunFromMonitor();
    // The summary of a run the stop button ended, with the counts taken as it stopped.
    void stoppedSummary(const RunCounts &counts);
    // Shows the summary box and acts on its answer (open the folder).
    void showSummary(const RunCounts &counts);
    void takeOutRow(int row);
    void removeHead(qint32 id);
    void refreshCounter();
    void removeRowByButton(int row);
    void resumeRow(int row);
    void setConvertingIndexForResume(qint32 id);
    void resumeFile(ConversionMonitor *monitor);
    void stopPausedTask(std::function<void()> then);
    void stopActiveEncoder();
    void endPausedEncoders();

    // Runs fn after one second on the event loop, unless the engine has closed by then.
    void afterWait(std::function<void()> fn);
    quint64 serial() const { return m_serial; }

    // Monitors. The active one follows the queue's head (converting or suspended); at most one.
    ConversionMonitor *activeMonitor() const;
    ConversionMonitor *monitorOf(const QProcess *process) const;
    // The suspended encoder of a job.
    ConversionMonitor *suspendedMonitorOf(qint32 id) const;
    void monitorEnded(ConversionMonitor *monitor);
    static void deleteFile(const QString &path);

    JobList &m_jobs;
    RunState &m_state;
    const ProfileChoices &m_choices;
    EnginePrompts m_prompts;
    EngineHost m_host;

    QList<ConversionMonitor *> m_monitors;
    QPointer<ConversionMonitor> m_runningTask;
    bool m_closed = false;
    bool m_workerBusy = false;      // a worker is posted or asking its questions
    bool m_stopping = false;        // a stop is under way and has not unlocked the controls yet
    quint64 m_serial = 0;           // raised by every stop: continuations of the stopped run lapse
    QSet<qint32> m_resumePending;   // paused rows whose resume waits its second
    QSet<qint32> m_resetPending;    // paused rows being stopped, reset after their second
    QHash<qint32, JobFailure> m_failures;
    QHash<qint32, SalvagedOutput> m_salvaged;
    QList<qint32> m_convertedIds;   // since the last summary; unlike noOfConvertedFile, kept when a row goes
    QList<qint32> m_skippedIds;     // since the last summary, like noOfConvertedFile
    QList<qint32> m_failedIds;
    QList<qint32> m_alreadyIds;     // found converted before, since the last summary
    QPointer<PriorOutputs> m_priorSearch; // the head job's look for an earlier output
};
