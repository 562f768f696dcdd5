// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One launched encoder and the reader of its diagnostic output. Output is
// taken in chunks of whole lines; a chunk is handled only when the previous
// one is done (a question asked inside a chunk keeps the next one waiting),
// and after a progress step the next chunk waits one second, unless it carries
// the encoder's final line or the encoder has exited. A job counts as
// converted only when the final line was seen, the encoder then exited with
// status 0 and the finished output passed its check (OutputVerifier); the
// partial file is given its final name only then. Once the engine ends an
// encoder (stop, removal, a failure), its monitor stops following it: nothing
// it prints later touches any row or the queue.
//
// While the encoder runs, the output folder is looked at twice a second: a
// folder deleted under it ends the encoder at once (nothing it writes can be
// kept), and one deleted and made again is told apart from an encoder error.
//
// A source that does not decode in full (the decoder reports errors) is no
// encoder failure: the engine's host says, or the user is asked, whether it
// is converted as far as it decodes, skipped, or the run stops. A salvaged
// output passes a check that allows it to be shorter, and its row says so.
//
// Its life is one State, changed only by moveTo():
//
//   Created -> Running <-> Suspended          (pause and resume)
//   Running/Suspended -> Finishing            (the encoder exited; its last output is handled)
//   Finishing -> Settling                     (its exit is judged: question, pause step)
//   Settling -> Verifying                     (final line and status 0: the output check runs)
//   any of these -> Detached                  (settled, or ended by the engine: output is dropped)
//   Detached -> Ended                         (the encoder has exited; ended() is emitted)

#include "platform/ChildProcess.h"
#include "provenance/ProvenanceTags.h"
#include "JobFailure.h"

#include "OutputClaim.h"
#include "OutputVerifier.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class ConversionEngine;
class ConversionLog;
class OutputVerifier;
struct ChunkMarkers;

class ConversionMonitor : public QObject {
    Q_OBJECT
public:
    enum class State { Created, Running, Suspended, Finishing, Settling, Verifying, Detached, Ended };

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
        std::optional<OutputVerifier::TrackPlan> tracks; // what the output check expects besides the video
        QString leftOut;         // "left out: ..." for the log; empty when everything was kept
        Provenance provenance;   // what the output's tags say of its source; recorded in the index once placed
        ChildProcess::Priority priority = ChildProcess::Priority::Low;
    };

    ConversionMonitor(ConversionEngine &engine, Launch launch, QObject *parent = nullptr);
    ~ConversionMonitor() override;

    void start();
    qint32 jobId() const { return m_launch.jobId; }
    qint64 pid() const;
    QProcess *process() const { return m_process; }
    const QString &partialPath() const { return m_launch.partialPath; }
    State state() const { return m_state; }
    QString logFile() const;

    // Still following its job (not ended by the engine, not settled).
    bool isFollowing() const;
    bool isSuspended() const { return m_state == State::Suspended; }
    bool isLive() const;
    bool hasEnded() const { return m_state == State::Ended; }

    // Just before the engine ends this encoder: a full disk it has reported
    // (also in output not handled yet) that no step has acted on, as the
    // failure its job ended of.
    std::optional<JobFailure> diskFullNotActedOn();

    // Continues a suspended encoder; its output is read again.
    void resume();
    // Ends the encoder (continued first if suspended) and stops following it.
    void endEncoder();
    // After a paused job was removed: when this encoder has exited, the queue goes on.
    void continueQueueAfterExit(quint64 serial) { m_continueQueueSerial = serial; }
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
    struct Exit {
        int code = -1;
        QProcess::ExitStatus status = QProcess::NormalExit;
    };
    // What the encoder's own lines said so far.
    struct Findings {
        bool finalLine = false;
        bool diskFull = false;
        QStringList problems; // its last error lines
        bool damaged = false;  // the decoder reported errors: the source is damaged
        double damagedAt = 0;  // position of the first of them, in seconds
        double lastPosition = 0;
        double inputKbps = 0;  // the source's bitrate, as the banner gives it
        QByteArray banner;     // the banner as it arrives, until the bitrate is known
        std::optional<double> damageArrivedAt; // damagePosition() when its first line arrived
    };
    enum class Damage { None, Salvaging };

    // The one place the state changes; a move the life above does not allow is logged.
    void moveTo(State next);
    static bool isAllowedMove(State from, State to);
    void onOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void pump();
    QByteArray takeChunk();
    void cutThrottleIfEnding();
    void takeFindings(const QString &text, const ChunkMarkers &markers);
    // Output as it arrives, before it waits for its turn: what must be read at once.
    void noteArrival(const QByteArray &bytes);
    void absorbPending();

    void handleChunk(const QString &text);
    void handleExit();
    void progressStep(double percentage, const QString &percentageText, const ChunkMarkers &markers);
    void pauseStep();
    // Stop or removal decided elsewhere: carries it out and returns true.
    bool endedByOthers();
    void stopHere();
    void removedHere();
    void completeOrFail();
    void verifyOutput();
    void outputChecked(bool ok, const QString &finding);
    void endOfFile();
    void recordInIndex(const QString &finalPath);
    // Gives the checked partial its final name; false if it could not be moved.
    bool moveToFinalName(QString *finalPath, QString *error);
    void failureStep(JobFailure failure);
    void diskFullStep();
    void folderGoneStep();
    // The source was found damaged: settles what is done with it. True when the
    // job goes on (salvage); otherwise the job or the run has been ended here.
    bool damagedStep();
    QString damagedWhere() const;
    // Where in the movie the decoder met the damage, in seconds: from how far
    // the encoder had read into the source and the source's bitrate (the
    // encoder's own position lags behind its decoder by its look-ahead).
    double damagePosition(const QString &text) const;
    void folderReplacedStep();
    // Where the output folder stands against the one the encoder was started in.
    enum class FolderFate { There, Gone, Replaced };
    FolderFate folderFate() const;
    // Runs the folder's step if it is gone or replaced; true if it did.
    bool folderStepIfLost();
    void watchFolder();
    void guardFailure(const char *why);
    bool outputFolderExists() const;
    QString outputFolder() const;
    JobFailure failureOf(FailureKind kind, const QString &finding = QString()) const;

    bool isQueueHead() const;
    int myRow() const;
    bool abandoned();
    void stepDone();
    void throttle();
    void finish();

    ConversionEngine &m_engine;
    Launch m_launch;
    QProcess *m_process = nullptr;
    State m_state = State::Created;
    // A step is under way (a throttle, a wait, a question, the output check);
    // its end calls stepDone(), and no other chunk is handled meanwhile.
    bool m_busy = false;
    bool m_converted = false;
    bool m_folderReplaced = false; // the output folder was deleted and made again under the encoder
    bool m_killedAtEnd = false; // waitForExit killed it: the log says so, not "crashed"
    QByteArray m_pending;
    QTimer m_throttle;
    QTimer m_pumpSoon;
    QTimer m_folderWatch;
    struct FolderIdentity {
        bool known = false;
        quint64 device = 0, inode = 0;
    } m_folderIdentity;
    std::optional<Exit> m_exit;
    Findings m_seen;
    Damage m_damage = Damage::None;
    double m_outputSeconds = 0; // the length the output check found
    std::optional<quint64> m_continueQueueSerial;
    OutputVerifier *m_verifier = nullptr;
    std::unique_ptr<ConversionLog> m_log;
};
