// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>

namespace ChildProcess {

void prepare(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // Never the terminal: ffmpeg takes a "q" typed there as "stop now", ends
    // with status 0 and a normal final line, and a shortened file would pass
    // for a finished one.
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    process.setStandardInputFile(QProcess::nullDevice());
    // Runs in the child between fork and exec: async-signal-safe calls only.
    // SIGKILL rather than SIGTERM: a suspended (paused) encoder acts on no other
    // signal until it is continued, and would outlive us stopped for ever.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

}
