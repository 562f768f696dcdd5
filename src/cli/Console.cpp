// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

#include "LocalizedStrings.h"
#include "platform/StandardStreams.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Console {

bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

namespace {
// Output state of this process's two streams, used on the main thread only.
bool quietMode = false;
int firstOutputError = 0;

void put(FILE *stream, const QString &text)
{
    // Standard output was closed at start (and now holds /dev/null): the
    // results reach nobody, which is said as such at the end.
    if (stream == stdout && StandardStreams::outputWasClosed()) {
        if (firstOutputError == 0)
            firstOutputError = EBADF;
        return;
    }
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    const bool flushed = std::fflush(stream) == 0;
    if (stream == stdout && (written != size_t(bytes.size()) || !flushed) && firstOutputError == 0)
        firstOutputError = errno != 0 ? errno : EIO;
}
}

void out(const QString &text) { put(stdout, text); }
void err(const QString &text) { put(stderr, text); }
void outLine(const QString &text) { put(stdout, text + QLatin1Char('\n')); }
void errLine(const QString &text) { put(stderr, text + QLatin1Char('\n')); }

void error(const QString &text)
{
    errLine(QStringLiteral("reelvane-cli: ") + text);
}

void setQuiet(bool quiet) { quietMode = quiet; }
bool quiet() { return quietMode; }

void progress(const QString &text)
{
    if (!quietMode)
        err(text);
}

void progressLine(const QString &text)
{
    if (!quietMode)
        errLine(text);
}

void notice(const QString &text)
{
    if (!quietMode)
        error(text);
}

int outputError()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (firstOutputError == 0)
            firstOutputError = errno != 0 ? errno : EIO;
    }
    return firstOutputError;
}

bool reportOutputError()
{
    const int number = outputError();
    if (number == 0)
        return false;
    // The reader went away (| head): nothing to say, as with most tools.
    if (number == EPIPE)
        return true;
    // As GNU tools word it; the reason in the C library's words, except for
    // the closed descriptor, whose C-library words ("Bad file descriptor")
    // do not say which one.
    const QString reason = number == EBADF && StandardStreams::outputWasClosed()
        ? getLocalString("IDS_CLI_ERR_STDOUT_CLOSED")
        : QString::fromLocal8Bit(std::strerror(number));
    error(getLocalString("IDS_CLI_ERR_WRITE").arg(reason));
    return true;
}

int finalStatus(int status, int outputFailure)
{
    if (!reportOutputError())
        return status;
    if (outputError() == EPIPE && status == 0) {
        // The status of a writer whose reader left, as the shell reports it
        // for every tool that keeps SIGPIPE's default: death by SIGPIPE (141).
        std::fflush(nullptr);
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
        return 128 + SIGPIPE; // not reached
    }
    return status == 0 ? outputFailure : status;
}

int terminalInput()
{
    return ::isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
}

}
