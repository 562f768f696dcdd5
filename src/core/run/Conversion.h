// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One file's conversion, from its look for an earlier output to its checked,
// placed and recorded output: prior output, free space, name and claim,
// launch, following the encoder (pause, resume, a full disk, the folder gone,
// a damaged or vanished source), output check, final name, index record.
// It is made by the RunScheduler for one file, lives on one of the run's
// threads, and tells what becomes of its file only through the typed signals
// below (queued to the scheduler); it never calls back into a list or a
// window. Its questions go to the run's SharedPrompter.
//
//   Waiting -> Preparing -> Encoding <-> Paused
//   Encoding -> Checking (the encoder ended well; its output is checked)
//   any -> Done (finished() has told the result)

#include "JobList.h"
#include "ProfileChoices.h"
#include "RunSettings.h"
#include "RunState.h"
#include "SlotPrompter.h"
#include "engine/JobFailure.h"

#include <QObject>
#include <optional>

class ConversionEngine;

// How a file of a run ended. NotConverted carries no text of its own when the
// run's reason for stopping says it (filled in by the scheduler).
enum class ConversionOutcome { Converted, Skipped, Failed, Interrupted, NotConverted, AlreadyConverted, Salvaged };

struct ConversionProgress {
    double seconds = 0;      // movie seconds encoded so far
    double totalSeconds = 0; // the source's length
    qint64 frames = -1;      // video frames encoded so far; -1: not said
    qint64 percent = 0;      // as its row shows it
    qint64 encoderPid = 0;
};

struct ConversionResult {
    ConversionOutcome outcome = ConversionOutcome::NotConverted;
    QString detail; // the text of the file's result line
    QString code;   // the stable code of the outcome; empty for a plain conversion
    QString output; // the converted file, or the one found converted before
    std::optional<JobFailure> failure;      // why it was not converted, where it failed
    std::optional<SalvagedOutput> salvaged; // converted as far as its damaged source decoded
    // Failed as a damaged source that the user chose to skip (the question's
    // Skip, or the setting): the window counts it as skipped.
    bool skippedByChoice = false;
};

// Why no later file of the run may start: an answer (Cancel, Stop), a full
// disk, the output folder gone. reason is said of the files not converted.
struct RunStop {
    QString reason;
    QString code;
};

class Conversion : public QObject {
    Q_OBJECT
public:
    enum class State { Waiting, Preparing, Encoding, Paused, Checking, Done };
    Q_ENUM(State)

    // id: the caller's name for the file (the window's record id, the terminal's file index).
    Conversion(int id, const JobRow &row, const RunSettings &settings, SharedPrompter &questions,
               QObject *parent = nullptr);
    ~Conversion() override;

    int id() const { return m_id; }
    State state() const { return m_state; }

    // Each of these on the conversion's own thread.
    void start();
    // The encoder is suspended at its next report / continued.
    void pause();
    void resume();
    // The run was stopped (another file's answer, the stop button, the file's
    // row removed): the encoder ends and the partial output goes; the file
    // counts as not converted, unless it had failed of its own already (a full
    // disk its encoder reported too).
    void abandon();
    // The last step: the encoder ends and its partial output goes (a file cut
    // short by a signal counts as interrupted); then ended().
    void shutdown(bool bySignal);

signals:
    void stateChanged(int id, Conversion::State state);
    void progressed(int id, const ConversionProgress &progress);
    // How the file's row looks now (status, bar, picture), after every change.
    void rowChanged(int id, const JobRow &row);
    // The file's result, once; also when the run stops it.
    void finished(int id, const ConversionResult &result);
    // An answer or a failure ends the whole run; sent before the file's own result.
    void runStopRequested(int id, const RunStop &stop);
    // Nothing of it runs any more (after finished(), or after shutdown()): it may be deleted.
    void ended(int id);

private:
    void moveTo(State next);
    void onRowChanged(int row);
    void onJobEnded(int outcome);
    void answered(const Question &question, Choice choice);
    void engineRunEnded();
    void folderGone(const QString &folder);
    void requestStop(const QString &reasonKey, const QString &code);
    void settle(ConversionOutcome outcome, QString detail, QString code = QString(), const QString &output = QString());
    void settleConverted(const QString &path);
    void stopEngine();
    QString failedText(const char *fallbackKey) const;
    QString failedCode(const QString &fallback) const;

    const int m_id;
    const RunSettings m_settings;
    SharedPrompter &m_questions;
    SlotPrompter m_prompter;
    // The file's one-row list and run state, as the engine below works on them.
    JobList m_jobs;
    RunState m_runState;
    ProfileChoices m_choices;
    ConversionEngine *m_engine = nullptr;

    State m_state = State::Waiting;
    bool m_launched = false; // its encoder was started
    bool m_settled = false;
    bool m_closing = false;  // its last steps run: what the engine says then says nothing of the file
    bool m_over = false;     // ended() was sent
    std::optional<Choice> m_damagedAnswer;
    bool m_skippedByChoice = false;
};

Q_DECLARE_METATYPE(JobRow)
Q_DECLARE_METATYPE(ConversionProgress)
Q_DECLARE_METATYPE(ConversionResult)
Q_DECLARE_METATYPE(RunStop)
