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
    // The signal mask is inherited across exec: a child started from a thread
    // that blocks SIGTERM and SIGINT (the run's slot threads leave them to the
    // main thread) would never hear a stop. Each child starts with none blocked.
    process.setChildProcessModifier([] {
        sigset_t all;
        ::sigfillset(&all);
        ::sigprocmask(SIG_UNBLOCK, &all, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

}
