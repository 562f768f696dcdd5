// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command that cannot begin (a usage error, an unreadable file list, a
// refused output folder, no encoder): the error line on standard error, and
// with --json the command's summary line on standard output as well, with a
// code and the reason, so that a script reading only standard output learns
// why nothing was done.

#include "CliArguments.h"

#include <QString>

namespace PreRunFailure {

// Prints the summary for args's command (when args.json) with fileCount files
// not started; returns exitStatus. The error line itself is the caller's.
int summary(const CliArguments &args, int fileCount, int exitStatus, const QString &code, const QString &reason);

}
