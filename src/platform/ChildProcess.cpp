#include "ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>

namespace ChildProcess {

void prepare(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Runs in the child between fork and exec: async-signal-safe calls only.
    // SIGKILL rather than SIGTERM: a suspended (paused) encoder acts on no other
    // signal until it is continued, and would outlive us stopped for ever.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

}
