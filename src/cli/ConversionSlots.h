#pragma once
// The scheduler of `convert`, on the main thread: hands the examined files one
// at a time to conversion slots (each an engine on its own thread), at most N
// encoders at once, keeps the result lines in the order the files were given,
// shows every running file's progress on standard error, and with `auto`
// starts an encoder only when the memory available holds it.
//
// Files come in while the intake still examines later ones (addJob, then
// endOfJobs). A file whose encoder has ended well while its output is checked
// no longer counts against N: the next file's encoder starts meanwhile, in
// another slot, so the check costs the run no time. A file waits while another
// file of the same output name is in flight, so a name taken by this run is
// met exactly as it would be one file after another.

#include "ConversionSlot.h"
#include "SlotCount.h"
#include "SlotProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QVector>
#include <memory>

class QThread;
class TerminalPrompter;

class ConversionSlots : public QObject {
    Q_OBJECT
public:
    struct Job {
        int fileIndex = 0;   // the caller's index of the file
        QString label;       // "[i/n] name"
        JobRow row;
        bool labelFinal = true; // false while the count of files is not known (setLabel)
    };
    struct Setup {
        int jobs = 1;        // 0: auto
        QString outputFolder;
        bool keepMetadata = true;
        DamagedSources damagedSources = DamagedSources::Ask;
    };

    ConversionSlots(Setup setup, TerminalPrompter &prompter, QObject *parent = nullptr);
    ~ConversionSlots() override;

    // The next file, in the order given; it starts as soon as there is room.
    void addJob(Job job);
    // No more files come. With auto the number of encoders at once is chosen
    // (and said on standard error) here, from the whole batch; until then one runs.
    void endOfJobs();
    // A file's label, for its progress line (its counter became known).
    void setLabel(int fileIndex, const QString &label);
    // A signal: every encoder ends and its partial output goes (a file whose output is
    // being checked keeps its check, for at most a moment); then finished.
    void interrupt();

    // The questions of the slots and of the intake go through this, one at a time.
    SharedPrompter &sharedPrompter() { return *m_shared; }
    // A question is on the terminal: nothing may be printed into it.
    bool questionOpen() const { return m_progress->isHeld(); }
    // Lines for standard output, printed above the progress lines.
    void printAbove(const QStringList &lines);

signals:
    // A file's result, in the order of the jobs given; code and output as the slot's settled().
    // Whoever prints it holds it while a question is open (questionOpen).
    void fileSettled(int fileIndex, SlotOutcome outcome, const QString &detail, const QString &code,
                     const QString &output);
    // A running file's progress, at most about once a second per file (for the JSON events).
    void fileProgress(int fileIndex, qint64 percent, double seconds, double totalSeconds);
    // Every slot has ended. reason, code: why files not converted were not (empty: no reason of the run's own).
    void finished(const QString &reason, const QString &code);

private:
    // Encoding: its encoder runs (or it is being named, or asked about);
    // Checking: its encoder ended well and its output is being checked.
    enum class State { Waiting, Encoding, Checking, Done };
    struct Entry {
        Job job;
        SlotCount::Encode encode;
        QString nameKey; // the output name's base: files of one base do not overlap
        State state = State::Waiting;
        SlotOutcome outcome = SlotOutcome::NotConverted;
        QString detail;
        QString code;
        QString output;
        QElapsedTimer sinceProgressEvent;
        bool started = false; // its encoder was launched
        int slot = -1;
        qint64 pid = 0;
    };

    void startMore();
    int encodingCount() const;
    bool nameInFlight(const Entry &entry) const;
    bool memoryAllows(const Entry &entry) const;
    int freeSlot();
    void onStarted(int slot, int fileIndex);
    void onPosition(int slot, int fileIndex, qint64 percent, double seconds, double total, qint64 pid);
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

    Setup m_setup;
    int m_limit = 1;         // encoders at once
    QVector<Entry> m_entries;
    TerminalPrompter &m_prompter;
    std::unique_ptr<SlotProgress> m_progress;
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
    bool m_waitingForMemory = false;
    int m_shutDown = 0;
    QString m_reason;
    QString m_reasonCode;
};
