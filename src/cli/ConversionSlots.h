#pragma once
// The scheduler of `convert --jobs N|auto`, on the main thread: hands the
// examined files one at a time to N conversion slots (each an engine on its
// own thread), keeps the result lines in the order the files were given,
// shows every running file's progress on standard error, and with `auto`
// starts an encoder only when the memory available holds it.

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
    };
    struct Setup {
        int jobs = 1;        // 0: auto
        QString outputFolder;
        bool keepMetadata = true;
    };

    ConversionSlots(QList<Job> jobs, Setup setup, TerminalPrompter &prompter, QObject *parent = nullptr);
    ~ConversionSlots() override;

    // The number of slots; with auto it is chosen (and said on standard error) here.
    int slotCount() const { return int(m_slots.size()); }
    void start();
    // A signal: every encoder ends and its partial output goes; then finished.
    void interrupt();

signals:
    // A file's result, in the order of the jobs given; code and output as the slot's settled().
    void fileSettled(int fileIndex, SlotOutcome outcome, const QString &detail, const QString &code,
                     const QString &output);
    // A running file's progress, at most about once a second per file (for the JSON events).
    void fileProgress(int fileIndex, qint64 percent, double seconds, double totalSeconds);
    // Every slot has ended. reason, code: why files not converted were not (empty: no reason of the run's own).
    void finished(const QString &reason, const QString &code);

private:
    enum class State { Waiting, Running, Done };
    struct Entry {
        Job job;
        SlotCount::Encode encode;
        State state = State::Waiting;
        SlotOutcome outcome = SlotOutcome::NotConverted;
        QString detail;
        QString code;
        QString output;
        QElapsedTimer sinceProgressEvent;
        bool reported = false;
        bool started = false; // its encoder was launched
        int slot = -1;
        qint64 pid = 0;
    };

    void startMore();
    bool memoryAllows(const Entry &entry) const;
    void onStarted(int slot, int fileIndex);
    void onPosition(int slot, int fileIndex, qint64 percent, double seconds, double total, qint64 pid);
    void onSettled(int slot, int fileIndex, int outcome, const QString &detail, const QString &code,
                   const QString &output);
    void onStop(const QString &reason, const QString &code);
    void onIdle(int slot);
    void onShutDown(int slot);
    void endSlots();
    // Reports the results that are due: every settled entry whose predecessors are reported.
    void reportInOrder(bool final);
    Entry *entryOf(int fileIndex);

    Setup m_setup;
    QVector<Entry> m_entries;
    TerminalPrompter &m_prompter;
    std::unique_ptr<SlotProgress> m_progress;
    std::unique_ptr<SharedPrompter> m_shared;
    QVector<ConversionSlot *> m_slots;
    QVector<QThread *> m_threads;
    QVector<bool> m_busy;
    int m_next = 0;          // the next entry to start
    int m_reported = 0;      // entries reported so far, in order
    bool m_stopping = false; // no file starts any more
    bool m_bySignal = false;
    bool m_ending = false;
    bool m_waitingForMemory = false;
    int m_shutDown = 0;
    QString m_reason;
    QString m_reasonCode;
};
