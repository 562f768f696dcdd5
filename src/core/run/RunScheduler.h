// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run model of the window and of `reelvane-cli convert`, on the main
// thread, and the one owner of a run's state: which files enter (addJob), in
// which order they start, how many encoders run at once (at most N, or with
// `auto` as many as make the run faster and its memory takes:
// ThroughputClimb), the run's counts, its reason for stopping, the "for all
// files" answers (SharedPrompter) and the whole run's speed. Each file is one
// Conversion, made when its turn comes and living on a thread of the run
// ("lane"), which tells its stages back as typed events. Files are named by
// the caller's id (the window's record id, the terminal's file index).
//
// Files come in while the intake still examines later ones (addJob, then
// endOfJobs). A file whose encoder has ended well while its output is checked
// no longer counts against N: the next file's encoder starts meanwhile, on
// another lane, so the check costs the run no time. A paused file keeps its
// place: resuming never runs more encoders than N. A file waits while another
// file of the same output name is in flight, so a name taken by this run is
// met exactly as it would be one file after another. Questions of the
// conversions go to the front-end one at a time.

#include "Conversion.h"
#include "RunSpeed.h"
#include "RunSettings.h"
#include "SlotCount.h"
#include "ThroughputClimb.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <memory>

class QThread;

class RunScheduler : public QObject {
    Q_OBJECT
public:
    // This run's files by how they ended so far.
    struct Counts {
        int converted = 0, skipped = 0, failed = 0, interrupted = 0, notConverted = 0, alreadyConverted = 0;
        int salvaged = 0; // converted as far as a damaged source decoded
    };
    // Where the run stands in movie seconds, from the scheduler's own speed
    // over all running encoders together.
    struct Standing {
        double doneSeconds = 0;  // of the files still in the run (removed ones left out)
        double totalSeconds = 0;
        std::optional<double> secondsLeft; // once the speed is known, while nothing is paused alone
        int filesEnded = 0, filesRunning = 0, files = 0;
    };

    RunScheduler(RunSettings settings, AbortablePrompter &front, QuestionHold &hold, QObject *parent = nullptr);
    ~RunScheduler() override;

    // The next file, in the order given; it starts as soon as there is room.
    void addJob(int id, const JobRow &row);
    // No more files come.
    void endOfJobs();

    // The file's encoder is suspended (it keeps its place) or continued.
    void pause(int id);
    void resume(int id);
    // The file leaves the run (its row was removed): a waiting one never starts,
    // a running or paused one ends and its partial output goes. Not converted.
    void abandon(int id);
    // No file starts any more and the running ones end (their partials go):
    // the stop button, after its question.
    void stop(const RunStop &why);
    // A signal: every encoder ends and its partial output goes (a file whose output is
    // being checked keeps its check, for at most a moment); then finished.
    void interrupt();

    // The questions of the conversions (and of the intake) go through this, one at a time.
    SharedPrompter &sharedPrompter() { return *m_shared; }
    const RunSettings &settings() const { return m_settings; }
    // Encoders at once (with auto: the most there may ever be; the admission decides each start).
    int limit() const { return m_limit; }
    // Waiting for a file not in the run (never added, or abandoned before it started: Done).
    Conversion::State stateOf(int id) const;
    Counts counts() const;
    Standing standing() const;
    bool isFinished() const { return m_finished; }

signals:
    // With auto, as the first encoder starts: the encoders it starts with, the
    // cores this process may use (affinity and CPU quota) and the memory
    // available (bytes, -1 unknown).
    void autoStarted(int count, int cores, qint64 memAvailable);
    // With auto: encoders at once became count, because the last ones added
    // made the run faster (more) or did not or the machine got busier (fewer);
    // mpixelsPerSecond: the run's throughput measured before the change.
    void autoCountChanged(int count, bool more, double mpixelsPerSecond);
    // The next file waits until the memory available holds its encoder (said once per wait).
    void waitingForMemory(int id);
    // The file's encoder runs on that lane.
    void jobStarted(int lane, int id);
    void jobProgress(int lane, int id, const ConversionProgress &progress);
    // How the file's row looks now, after every change.
    void jobRowUpdated(int id, const JobRow &row);
    void jobPausedChanged(int id, bool paused);
    // The file's encoder ended well and its output is being checked.
    void jobChecking(int lane, int id);
    // The lane's line is over: its file is being checked, has settled, or the lane is idle.
    void laneLineEnded(int lane);
    // A file's outcome, as soon as it is known.
    void jobSettled(int id, const ConversionResult &result);
    // A file's result, in the order of the jobs given (a file never started gets the run's reason).
    void fileSettled(int id, const ConversionResult &result);
    // Every conversion has ended. why: the run's reason for the files not converted (empty: none of its own).
    void finished(const RunStop &why);

private:
    struct Entry {
        int id = 0;
        JobRow row;
        SlotCount::Encode encode;
        QString nameKey; // the output name's base: files of one base do not overlap
        double totalSeconds = 0;
        double seconds = 0; // how far its encoder has come
        qint64 frames = 0;  // the frames its encoder has said it encoded
        Conversion::State state = Conversion::State::Waiting;
        ConversionResult result;
        bool started = false; // its encoder was launched
        int lane = -1;
        qint64 pid = 0;
    };
    struct Lane {
        QThread *thread = nullptr;
        Conversion *conversion = nullptr; // null: idle
        int entry = -1;
    };

    void startMore();
    bool holdsPlace(const Entry &e) const;
    int encodingCount() const;
    bool nameInFlight(const Entry &entry) const;
    bool memoryAllows(const Entry &entry) const;
    // The admission rule: whether another encoder starts now. With auto the
    // run's throughput decides (ThroughputClimb) behind the memory gate, with a
    // number the memory gate does not apply; either way at most m_limit hold a place.
    bool admits(bool memory);
    // With auto: the climb is told where the run stands (on every start, end and poll).
    void tellClimb();
    bool laneAvailable() const;
    int freeLane();
    void launch(Entry &entry, int lane);
    void onStateChanged(int id, Conversion::State state);
    void onProgress(int id, const ConversionProgress &progress);
    void onFinished(int id, const ConversionResult &result);
    void onStop(const RunStop &why);
    void onEnded(int id);
    // Every conversion still under way ends (a signal cuts it short); then finished.
    void endLanes();
    void shutdownLane(int lane);
    void finishWhenIdle();
    // Reports the results that are due: every settled entry whose predecessors are reported.
    void reportInOrder(bool final);
    void sampleSpeed();
    Entry *entryOf(int id);
    const Entry *entryOf(int id) const;

    RunSettings m_settings;
    int m_limit = 1;         // encoders at once (with auto: the most there may ever be)
    std::unique_ptr<ThroughputClimb> m_climb; // auto only, made as the first file starts
    double m_pixelsDone = 0;   // pixels all encoders of the run have encoded (for auto)
    int m_cores = 1;           // the cores this process may use (affinity and CPU quota)
    QElapsedTimer m_clock;   // the admission's time and the speed's
    QTimer m_admissionPoll;  // asks the admission again while files wait
    QVector<Entry> m_entries;
    std::unique_ptr<SharedPrompter> m_shared;
    QVector<Lane> m_lanes;
    RunSpeed m_speed;        // movie seconds per second over all encoders together
    int m_next = 0;          // the next entry to start
    int m_reported = 0;      // entries reported so far, in order
    bool m_jobsEnded = false;
    bool m_stopping = false; // no file starts any more
    bool m_bySignal = false;
    bool m_ending = false;
    bool m_finishQueued = false;
    bool m_finished = false;
    bool m_waitingForMemory = false;
    RunStop m_why;
};
