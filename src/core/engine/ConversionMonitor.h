#pragma once
// One launched encoder and the reader of its diagnostic output. Output is
// taken in chunks of whole lines; a chunk is handled only when the previous
// one is done (a question asked inside a chunk keeps the next one waiting),
// and after a progress step the next chunk waits one second, unless it carries
// the encoder's final line or the encoder has exited. A job counts as
// converted only when the final line was seen and the encoder then exited
// with status 0; the partial file is renamed to its final name only then.
// Once the engine ends an encoder (stop, removal, a failure), its monitor
// stops following it: nothing it prints later touches any row or the queue.

#include "OutputClaim.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

class ConversionEngine;
struct ChunkMarkers;

class ConversionMonitor : public QObject {
    Q_OBJECT
public:
    struct Launch {
        qint32 jobId = 0;
        double totalSeconds = 0.0;
        QString sourcePath;
        QString partialPath;     // what the encoder writes (its last argument)
        QString finalPath;       // the name decided before the launch
        bool replace = false;    // the user chose Replace for the final name
        QString basePath, tag, resolution; // to find a free name if the final one was taken meanwhile
        QString program;
        QStringList arguments;
        PartialClaim claim;      // this run's lock on the partial, held until it is renamed or deleted
        QString timeSourcePath;  // the output gets this file's modification time; empty: none
    };

    ConversionMonitor(ConversionEngine &engine, Launch launch, QObject *parent = nullptr);
    ~ConversionMonitor() override;

    void start();
    qint32 jobId() const { return m_launch.jobId; }
    qint64 pid() const;
    QProcess *process() const { return m_process; }
    const QString &partialPath() const { return m_launch.partialPath; }

    // Still following its job (not ended by the engine, not finished).
    bool isFollowing() const { return !m_detached; }
    bool isSuspended() const { return m_suspended; }
    bool isLive() const;
    bool hasEnded() const { return m_endedSignalled; }

    // Continues a suspended encoder; its output is read again.
    void resume();
    // Ends the encoder (continued first if suspended) and stops following it.
    void endEncoder();
    // After a paused job was removed: when this encoder has exited, the queue goes on.
    void continueQueueAfterExit(quint64 serial);
    // Its paused row was removed: its exit consumes pausedFileIsDeleted.
    void setRemovedWhilePaused() { m_removedWhilePaused = true; }
    // Blocks up to ms for the encoder to exit; kills it if it does not.
    void waitForExit(int ms);
    // Once the encoder has exited: an unfinished partial is deleted (only while
    // the name is still ours) and the lock goes.
    void releasePartial();

signals:
    // The encoder has exited and everything about it is settled.
    void ended(ConversionMonitor *monitor);
    // The encoder could not be started at all.
    void failedToStart(ConversionMonitor *monitor);

private:
    void onOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void pump();
    QByteArray takeChunk();
    void cutThrottleIfEnding();

    void handleChunk(const QString &text);
    void handleExit();
    void progressStep(double percentage, const QString &percentageText, const ChunkMarkers &markers);
    void pauseStep();
    // Stop or removal decided elsewhere: carries it out and returns true.
    bool endedByOthers();
    void stopHere();
    void removedHere();
    void completeOrFail();
    void endOfFile();
    void failureStep();
    void diskFullStep();
    void guardFailure(const char *why);

    bool isQueueHead() const;
    int myRow() const;
    bool abandoned();
    void stepDone();
    void throttle();
    void finishDetached();

    ConversionEngine &m_engine;
    Launch m_launch;
    QProcess *m_process = nullptr;
    QByteArray m_pending;
    QTimer m_throttle;
    bool m_busy = false;
    bool m_throttling = false;
    bool m_suspended = false;
    bool m_detached = false;
    bool m_started = false;
    bool m_exited = false;
    bool m_exitHandled = false;
    bool m_finalLineSeen = false;
    bool m_completed = false;
    bool m_endedSignalled = false;
    bool m_pumpPosted = false;
    bool m_continueQueue = false;
    bool m_removedWhilePaused = false;
    quint64 m_continueSerial = 0;
    int m_exitCode = -1;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
};
