// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of reelvane-cli: the command, its options and files, and
// the checks of the option values. A usage error is reported as one line.

#include "Question.h"
#include "run/RunSettings.h"
#include <QString>
#include <QStringList>
#include <optional>

struct CliArguments {
    enum class Command { None, Help, Version, Probe, Convert, Check };
    Command command = Command::None;
    bool json = false;
    bool noMetadata = false;
    bool quiet = false;     // no progress lines and no notices: results and errors only
    QString output;
    QString profile;
    QString resolution;
    QString onConflict;
    QString onError;
    QString damaged;            // --damaged: ask, salvage, skip or stop
    QString filesFrom;          // a list of files, "-" for standard input; empty: none
    bool nullSeparated = false; // the list's names end in NUL bytes, not in line ends
    QString jobs;    // --jobs as given: a number or "auto"; empty: one at a time
    bool again = false;         // convert also sources that have a checked output
    bool thorough = false;      // check: decode every output again, read every clip whole
    QString layout;             // --layout as given: flat, per-card or mirror; empty: flat
    QStringList files;
    QString error;   // the usage error, empty when the line is fine

    // args: the arguments after the program name.
    static CliArguments parse(const QStringList &args);
};

namespace CliValues {

// "Pro", "HQ", "Normal" (any case) or an internal profile name: its index in profileNames.
std::optional<int> profileIndex(const QString &name, const QStringList &profileNames);
// WIDTHxHEIGHT, each an even number from 64 to 8192 (ResolutionText).
bool isValidResolution(const QString &text);
// The answers --on-conflict takes: cancel, duplicate (keep both), skip, replace.
std::optional<Choice> conflictChoice(const QString &word);
// The answers --on-error takes: stop, skip.
std::optional<Choice> errorChoice(const QString &word);
// --jobs: a number from 1 to kMaxJobs, or "auto" (any case), which is 0.
constexpr int kMaxJobs = RunSettings::kMostAtOnce;
std::optional<int> jobsCount(const QString &text);

}
