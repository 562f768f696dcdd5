// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal the command line talks to: standard output for results,
// standard error for questions and errors, and whether each is a terminal.

#include <QString>

namespace Console {

bool stdinIsTerminal();

void out(const QString &text);   // as it stands, flushed
void err(const QString &text);
void outLine(const QString &text);
void errLine(const QString &text);

// "reelvane-cli: <text>" on standard error.
void error(const QString &text);

// With --quiet the progress lines and the notices (what the run chose or
// waits for, the answer taken for a question nobody could be asked) are not
// printed; results, questions on a terminal and errors still are.
void setQuiet(bool quiet);
bool quiet();
// Progress drawing on standard error: nothing when quiet.
void progress(const QString &text);
void progressLine(const QString &text);
// "reelvane-cli: <text>" on standard error, unless quiet.
void notice(const QString &text);

// Whether a write to standard output has failed so far (a full disk, a
// closed pipe); the error number of the first failure, 0 when none did.
// Checks the pending output too, so call it once everything is written.
int outputError();
// When standard output could not be written: the "write error" line on
// standard error (none for a reader that went away, EPIPE), and true. The
// caller then exits with a failure status.
bool reportOutputError();
// The exit status of a command that ended with status: unchanged when its
// output was written; outputFailure when it could not be (a status already
// telling a failure stays); and for a reader that went away from a command
// that succeeded, the end by SIGPIPE that the shell reports as 141.
int finalStatus(int status, int outputFailure = 1);

// Where the questions can be read: standard input when it is a terminal, else -1.
// (Encoders never see it: they are started with /dev/null as their input.)
int terminalInput();

}
