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

// Where the questions can be read: standard input when it is a terminal, else -1.
// (Encoders never see it: they are started with /dev/null as their input.)
int terminalInput();

}
