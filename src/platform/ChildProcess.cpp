// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include "ChildKeeper.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

// The kernel's ioprio encoding (linux/ioprio.h): class in the top bits.
constexpr int kIoClassShift = 13;
constexpr int kIoWhoProcess = 1;
constexpr int kIoClassBestEffort = 2;

// In the child too: plain system calls, async-signal-safe. A refusal leaves
// the child at the priority it has, which is no reason not to convert.
void lowerPriority()
{
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, 0);
    if (current != -1 || errno == 0)
        ::setpriority(PRIO_PROCESS, 0, std::min(19, std::max(current, 0) + ChildProcess::kLowNice));
    ::syscall(SYS_ioprio_set, kIoWhoProcess, 0, (kIoClassBestEffort << kIoClassShift) | ChildProcess::kLowIoLevel);
}
}

namespace ChildProcess {

void prepare(QProcess &process, const QString &program, const QStringList &arguments, Priority priority)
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
    const bool low = priority == Priority::Low;
    process.setChildProcessModifier([us, low] {
        resetSignals();
        if (low)
            lowerPriority();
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

IoPriority ioPriorityOf(qint64 pid)
{
    const long value = ::syscall(SYS_ioprio_get, kIoWhoProcess, int(pid));
    if (value < 0)
        return {};
    return {int(value >> kIoClassShift), int(value & ((1 << kIoClassShift) - 1))};
}

std::optional<int> niceOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ...": the name may hold spaces and parentheses; the
    // fields after its last ')' are numbered from 3, and nice is field 19.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const int nice = fields.value(19 - 3).toInt(&ok);
    return ok ? std::optional<int>(nice) : std::nullopt;
}

}
