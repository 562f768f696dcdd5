// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One encoder of a run of several files at once: a conversion engine of its
// own, with its own one-row job list and run state, living on its own thread,
// that converts the one file it is handed and tells the scheduler how that
// file ended, from the engine's typed outcome of the job. Everything here
// runs on the slot's thread; the signals cross to the scheduler queued.

#include "JobList.h"
#include "engine/DamagedSources.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "SlotPrompter.h"

#include <QObject>

class ConversionEngine;

// How a file of a slot ended; NotConverted carries no text of its own (the
// run's reason for stopping is filled in by the scheduler).
enum class SlotOutcome { Converted, Skipped, Failed, Interrupted, NotConverted, AlreadyConverted, Salvaged };

class ConversionSlot : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString outputFolder;
        bool keepMetadata = true;
        // A converted output that kept the time of its conversion is said as a notice through the prompter.
        bool noticeTimeNotKept = true;
        QString layout = QStringLiteral("flat");
        DamagedSources damagedSources = DamagedSources::Ask;
    };
    ConversionSlot(int number, Setup setup, SharedPrompter &shared);
    ~ConversionSlot() override;

    // The file's row as the intake made it (profile and resolution chosen).
    void convert(int fileIndex, const JobRow &row);
    // The converting file's encoder is suspended at its next report / continued.
    void pause();
    void resume();
    // The run was stopped (another slot's answer, the stop button, the file's
    // row removed): this file's encoder ends and its partial output goes; the
    // file counts as not converted, unless it had failed of its own already (a
    // full disk its encoder reported too).
    void abandon();
    // The last step on this thread: the encoder ends, its partial output goes
    // (a file cut short by a signal counts as interrupted).
    void shutdown(bool bySignal);

signals:
    void started(int slot, int fileIndex);
    void position(int slot, int fileIndex, qint64 percent, double seconds, double totalSeconds, qint64 encoderPid);
    // The file's row as the slot's engine shows it (status, bar, picture), after every change.
    void rowUpdated(int slot, int fileIndex, const JobRow &row);
    // The file's encoder was suspended (paused) or continued.
    void pausedChanged(int slot, int fileIndex, bool paused);
    // The file's encoder ended well; its output is being checked before it is named.
    void encoderDone(int slot, int fileIndex);
    // code: the stable code of the outcome (empty for a plain conversion); output: the converted file.
    void settled(int slot, int fileIndex, int outcome, const QString &detail, const QString &code,
                 const QString &output);
    // An answer stopped the run (cancel, stop, a full disk): no file is to start any more.
    void runStopRequested(const QString &reason, const QString &code);
    void idle(int slot);
    void shutDown(int slot);

private:
    void rowChanged(int row);
    void jobEnded(qint32 id, int outcome);
    void answered(PromptKind q, qint64 code);
    void runEnded();
    void folderGone(const QString &folder);
    void stopForFolderGone();
    void settle(SlotOutcome outcome, QString detail, QString code = QString(), const QString &output = QString());
    // The file is converted (in full, or as far as its damaged source decoded).
    void settleConverted(const QString &path);
    void endEngine();
    void stopEngine();
    QString failedText(const char *fallbackKey) const;
    QString failedCode(const QString &fallback) const;

    const int m_number;
    const Setup m_setup;
    SharedPrompter &m_shared;
    SlotPrompter m_prompter;
    JobList *m_jobs;
    RunState m_state;
    ProfileChoices m_choices;
    ConversionEngine *m_engine = nullptr;

    int m_file = -1;       // the file being converted, -1 when idle
    qint32 m_id = 0;
    bool m_started = false;
    bool m_paused = false;
    bool m_settled = false;
    qint64 m_damagedAnswer = 0; // the answer to the damaged-source question of this file, 0 if none
    bool m_closing = false;
};

Q_DECLARE_METATYPE(JobRow)
