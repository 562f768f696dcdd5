// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversion's questions: each builds its typed Question from IDS_ keys,
// asks the prompter and returns the choice. The questions that offer "for all
// files" remember a ticked answer in the run state.

#include "Prompter.h"
#include "run/RunSummaryText.h"

#include <QString>

struct RunState;

class EnginePrompts {
public:
    EnginePrompts(Prompter &prompter, RunState &state) : m_prompter(prompter), m_state(state) {}

    // Cancel, KeepBoth (Duplicate), Skip, Replace; offers "for all files".
    Choice popUpforReplaceSkipDuplicateCancel(const QString &outputPath);
    // Stop, Skip; offers "for all files". The extras carry the encoder's error
    // lines (details) and name the job's log (note).
    Choice popUpforConversionError(const QString &fileName, const Prompter::Extras &extras = {});
    // Salvage (convert what can be read), Skip, Stop; offers "for all files".
    // where: "decoding errors at 0:04".
    Choice popUpforDamagedSource(const QString &fileName, const QString &where);

    // Skip, TryAgain.
    Choice sourceUnavailable(const QString &sourcePath = QString());
    // Ok, TryAgain.
    Choice unexpectedRemove(const QString &sourcePath = QString());
    // Ok, OpenFolder; the message carries the run's counts (and says a run that ended early).
    Choice runSummary(const RunSummaryCounts &counts);
    // Cancel, Ok.
    // files: the names of the files being converted or paused, whose partial
    // outputs the stop deletes (empty: said without names).
    Choice stopConfirmation(const QStringList &files = {});
    // Notices with the single choice Ok.
    void memoryFull(const QString &sourcePath = QString());
    void outputFolderGone(const QString &folder);
    // folder: the folder that is missing (empty: none was chosen).
    void outputFolderUnavailable(const QString &folder = QString());
    void encoderMissing(const QString &encoderPath);

private:
    Choice askForAll(Question question, bool &flag, Choice &stored);
    Prompter &m_prompter;
    RunState &m_state;
};
