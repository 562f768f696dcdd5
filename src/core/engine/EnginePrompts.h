// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's message boxes: each builds its request from IDS_ keys, asks the
// prompter and returns the button code (1000 for the first button). The two
// apply-to-all questions remember a ticked answer in the run state.

#include "Prompter.h"
#include "run/RunSummaryText.h"

#include <QString>

class Prompter;
struct RunState;

class EnginePrompts {
public:
    EnginePrompts(Prompter &prompter, RunState &state) : m_prompter(prompter), m_state(state) {}

    // Cancel 1000, Duplicate 1001, Skip 1002, Replace 1003; with the apply-to-all box.
    qint64 popUpforReplaceSkipDuplicateCancel(const QString &outputPath);
    // Stop 1000, Skip 1001; with the apply-to-all box. The extras carry the
    // encoder's error lines (details) and name the job's log (note).
    qint64 popUpforConversionError(const QString &fileName, const Prompter::Extras &extras = {});

    // Convert what can be read 1000, Skip 1001, Stop 1002; with the apply-to-all box.
    // where: "decoding errors at 0:04".
    qint64 popUpforDamagedSource(const QString &fileName, const QString &where);

    // Skip 1000, Try again 1001.
    qint64 sourceUnavailable();
    // OK 1000, Try again 1001.
    qint64 unexpectedRemove();
    // OK 1000, Open folder 1001; the message carries the run's counts (and says a run that ended early).
    qint64 runSummary(const RunSummaryCounts &counts);
    // Cancel 1000, OK 1001.
    qint64 stopConfirmation();
    // Notices with the single button OK.
    void memoryFull();
    void outputFolderGone(const QString &folder);
    void outputFolderUnavailable();
    void encoderMissing(const QString &encoderPath);

private:
    qint64 askWithCheckBox(const QString &message, const QStringList &buttons, bool &flag, qint64 &stored,
                           const Prompter::Extras &extras = {});
    Prompter &m_prompter;
    RunState &m_state;
};
