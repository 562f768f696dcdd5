// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include "ChildKeeper.h"

#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Static initialisation runs on the thread that runs main(), the one thread
// whose end is the end of the process.
const pthread_t g_mainThread = ::pthread_self();

bool onMainThread()
{
    return ::pthread_equal(::pthread_self(), g_mainThread) != 0;
}

// In the child, between fork and exec: async-signal-safe calls only. A mask
// and ignored signals survive exec; an encoder that inherits a blocked SIGTERM
// can only be ended by SIGKILL, one that inherits an ignored SIGPIPE writes on
// into a pipe nobody reads.
void resetSignals()
{
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    for (int number = 1; number < NSIG; ++number)
        if (number != SIGKILL && number != SIGSTOP)
            ::sigaction(number, &standard, nullptr); // the C library's own signals refuse, harmlessly
}
}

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
    const pid_t us = ::getpid();
    process.setChildProcessModifier([us] {
        resetSignals();
        // The parent of PR_SET_PDEATHSIG is the forking thread, not the
        // process: only a child of the main thread may have it, else the end
        // of a worker thread would kill its encoder. Those the keeper ends.
        // SIGKILL rather than SIGTERM: a suspended (paused) encoder acts on no
        // other signal until it is continued, and would outlive us stopped for ever.
        if (onMainThread()) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != us) // we died before the line above
                ::_exit(127);
        }
    });
    // Started from any other thread: the keeper ends the child if we die first.
    QObject::connect(&process, &QProcess::started, &process, [&process] {
        if (!onMainThread())
            ChildKeeper::watch(process.processId());
    });
}

}
