#pragma once
// The terminal the command line talks to: standard output for results,
// standard error for questions and errors, and whether each is a terminal.

#include <QString>

namespace Console {

bool stdoutIsTerminal();
bool stdinIsTerminal();

void out(const QString &text);   // as it stands, flushed
void err(const QString &text);
void outLine(const QString &text);
void errLine(const QString &text);

// "reelvane-cli: <text>" on standard error.
void error(const QString &text);

// The encoder is started with our standard input. It must never read the
// terminal (its keys would end a conversion early) nor a pipe given to us:
// standard input becomes /dev/null, and a terminal stays reachable for the
// questions through the descriptor returned here (-1 when it is no terminal).
int detachStandardInput();

}
