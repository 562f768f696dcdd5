// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run model of the window and of `reelvane-cli convert`, on the main
// thread: hands the files of a run one at a time to conversion slots (each an
// engine on its own thread), at most N encoders at once, and with `auto` as
// many as the machine's idle cores and its memory take (EncoderAdmission). Jobs are named
// by the caller's index (the window's record id), never by a row; what
// becomes of each travels as the typed events below.
//
// Files come in while the intake still examines later ones (addJob, then
// endOfJobs). A file whose encoder has ended well while its output is checked
// no longer counts against N: the next file's encoder starts meanwhile, in
// another slot, so the check costs the run no time; nor does a paused file.
// A file waits while another file of the same output name is in flight, so a
// name taken by this run is met exactly as it would be one file after another.
// Questions of the slots go to the front-end one at a time.

#include "ConversionSlot.h"
#include "EncoderAdmission.h"
#include "SlotCount.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <memory>

class QThread;

class RunScheduler : public QObject {
    Q_OBJECT
public:
    struct Setup {
        int jobs = 1;        // 0: auto
        QString outputFolder;
        bool keepMetadata = true;
        bool noticeTimeNotKept = true; // see ConversionSlot::Setup
        QString layout = QStringLiteral("flat"); // see ConversionSlot::Setup
        DamagedSources damagedSources = DamagedSources::Ask;
        // One file after another: a paused file keeps its place, so nothing else starts meanwhile.
        bool pausedHoldsPlace = false;
    };
    enum class JobState { Waiting, Encoding, Paused, Checking, Done };
    // This run's files by how they ended so far.
    struct Counts {
        int converted = 0, skipped = 0, failed = 0, interrupted = 0, notConverted = 0, alreadyConverted = 0;
        int salvaged = 0; // converted as far as a damaged source decoded
    };

    RunScheduler(Setup setup, AbortablePrompter &front, QuestionHold &hold, QObject *parent = nullptr);
    ~RunScheduler() override;

    // The next file, in the order given; it starts as soon as there is room.
    void addJob(int fileIndex, const JobRow &row);
    // No more files come.
    void endOfJobs();

    // The file's encoder is suspended (it no longer counts against N) or continued.
    void pause(int fileIndex);
    void resume(int fileIndex);
    // The file leaves the run (its row was removed): a waiting one never starts,
    // a running or paused one ends and its partial output goes. Not converted.
    void abandon(int fileIndex);
    // No file starts any more and the running ones end (their partials go):
    // the stop button, after its question. reason, code: said of the files not converted.
    void stop(const QString &reason, const QString &code);
    // A signal: every encoder ends and its partial output goes (a file whose output is
    // being checked keeps its check, for at most a moment); then finished.
    void interrupt();

    // The questions of the slots (and of the intake) go through this, one at a time.
    SharedPrompter &sharedPrompter() { return *m_shared; }
    // Encoders at once (with auto: the most there may ever be; the admission decides each start).
    int limit() const { return m_limit; }
    JobState stateOf(int fileIndex) const;
    Counts counts() const;
    bool isFinished() const { return m_finished; }

signals:
    // With auto, as the first encoder starts: the cores whose idle time is read
    // (those this process may run on; 0: unreadable) and the memory available (bytes, -1 unknown).
    void autoStarted(int cores, qint64 memAvailable);
    // With auto: the machine had idle cores to spare, and encoders at once became count.
    void encoderAdded(int count, double idleCores);
    // The next file waits until the memory available holds its encoder (said once per wait).
    void waitingForMemory(int fileIndex);
    // The file's encoder runs in that slot.
    void jobStarted(int slot, int fileIndex);
    // A running file's position: percent as its row shows it, seconds of its length.
    void jobPosition(int slot, int fileIndex, qint64 percent, double seconds, double totalSeconds);
    // The file's row as its slot's engine shows it, after every change.
    void jobRowUpdated(int fileIndex, const JobRow &row);
    void jobPausedChanged(int fileIndex, bool paused);
    // The file's encoder ended well and its output is being checked.
    void jobChecking(int slot, int fileIndex);
    // The slot's line is over: its file is being checked, has settled, or the slot is idle.
    void slotLineEnded(int slot);
    // A file's outcome, as soon as it is known; code and output as ConversionSlot::settled.
    void jobSettled(int fileIndex, SlotOutcome outcome, const QString &detail, const QString &code,
                    const QString &output);
    // A file's result, in the order of the jobs given (a file never started gets the run's reason).
    void fileSettled(int fileIndex, SlotOutcome outcome, const QString &detail, const QString &code,
                     const QString &output);
    // Every slot has ended. reason, code: why files not converted were not (empty: no reason of the run's own).
    void finished(const QString &reason, const QString &code);

private:
    struct Entry {
        int fileIndex = 0;
        JobRow row;
        SlotCount::Encode encode;
        QString nameKey; // the output name's base: files of one base do not overlap
        JobState state = JobState::Waiting;
        SlotOutcome outcome = SlotOutcome::NotConverted;
        QString detail;
        QString code;
        QString output;
        bool started = false; // its encoder was launched
        int slot = -1;
        qint64 pid = 0;
    };

    void startMore();
    int encodingCount() const;
    bool nameInFlight(const Entry &entry) const;
    bool memoryAllows(const Entry &entry) const;
    // With auto: whether the machine takes another encoder now; otherwise memory.
    bool admits(bool memory);
    bool slotAvailable() const;
    int freeSlot();
    void onStarted(int slot, int fileIndex);
    void onPosition(int slot, int fileIndex, qint64 percent, double seconds, double total, qint64 pid);
    void onPausedChanged(int slot, int fileIndex, bool paused);
    void onEncoderDone(int slot, int fileIndex);
    void onSettled(int slot, int fileIndex, int outcome, const QString &detail, const QString &code,
                   const QString &output);
    void onStop(const QString &reason, const QString &code);
    void onIdle(int slot);
    void onShutDown(int slot);
    // The slot's file ends (a signal cuts it short) and then the slot; each slot once.
    void shutdownSlot(int slot);
    // Every slot not ended yet ends.
    void endSlots();
    // Reports the results that are due: every settled entry whose predecessors are reported.
    void reportInOrder(bool final);
    Entry *entryOf(int fileIndex);
    const Entry *entryOf(int fileIndex) const;

    Setup m_setup;
    int m_limit = 1;         // encoders at once (with auto: the most there may ever be)
    std::unique_ptr<EncoderAdmission> m_admission; // auto only
    QElapsedTimer m_clock;   // the admission's time
    QTimer m_admissionPoll;  // asks the admission again while files wait
    bool m_autoAnnounced = false;
    QVector<Entry> m_entries;
    std::unique_ptr<SharedPrompter> m_shared;
    QVector<ConversionSlot *> m_slots;
    QVector<QThread *> m_threads;
    QVector<bool> m_busy;
    QVector<bool> m_shutRequested;
    int m_next = 0;          // the next entry to start
    int m_reported = 0;      // entries reported so far, in order
    bool m_jobsEnded = false;
    bool m_stopping = false; // no file starts any more
    bool m_bySignal = false;
    bool m_ending = false;
    bool m_finished = false;
    bool m_waitingForMemory = false;
    int m_shutDown = 0;
    QString m_reason;
    QString m_reasonCode;
};
