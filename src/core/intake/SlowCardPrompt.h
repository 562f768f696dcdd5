// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question asked before a file on a removable volume is read.

#include <QtGlobal>

class Prompter;
struct RunState;

// 1000 Cancel (stop adding), 1001 OK (add the file). A ticked box makes the
// answer reused for the rest of the batch (and for later drops).
qint64 popUpforSdCardDelay(Prompter &prompter, RunState &state);
