// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

#include "LocalizedStrings.h"

#include <QByteArray>

#include <cerrno>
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
    // As GNU tools word it; the reason in the C library's words.
    error(getLocalString("IDS_CLI_ERR_WRITE").arg(QString::fromLocal8Bit(std::strerror(number))));
    return true;
}

int terminalInput()
{
    return ::isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
}

}
