// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the fake encoder the way the application starts its encoders, prints
// the child's pid, optionally suspends it ("stopped" argument), then waits to
// be killed: the test checks that the child does not outlive it.

#include "platform/ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <unistd.h>

// "-y": the output (/dev/null) exists, and without it the encoder would refuse
// to overwrite it and exit at once instead of running.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QProcess encoder;
    ChildProcess::prepare(encoder, args.value(1), {QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("in.MP4"), QStringLiteral("/dev/null")});
    encoder.start();
    if (!encoder.waitForStarted(5000))
        return 1;
    if (args.contains(QStringLiteral("stopped")))
        ::kill(pid_t(encoder.processId()), SIGSTOP);
    std::printf("%lld\n", static_cast<long long>(encoder.processId()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
