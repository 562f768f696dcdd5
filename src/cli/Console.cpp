#include "Console.h"

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

namespace Console {

bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

namespace {
void put(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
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

int terminalInput()
{
    return ::isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
}

}
