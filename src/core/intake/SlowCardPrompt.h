// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question asked before a file on a removable volume is read.

#include <QString>

class Prompter;
struct RunState;

// About the file at path: 1000 Stop Adding (this file and the rest of the
// batch are left out), 1001 Add. A ticked box makes the answer reused for the
// rest of the batch (and for later drops).
qint64 popUpforSdCardDelay(Prompter &prompter, RunState &state, const QString &path);
