// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRunner.h"

#include "TestSupport.h"

#include <QJsonDocument>
#include <QProcess>

namespace TestSupport {

// Runs a program under settings collected beforehand and turns what it printed into a CliResult.
// The setters work on copies of the runner; run and runShell then pass through startProgram, which
// applies the settings, and finish, which waits and collects. A caller that must act meanwhile
// calls start and finish itself. The events are parsed from the raw bytes on each call.
QList<QJsonObject> CliResult::events() const
{
    QList<QJsonObject> found;
    for (const QByteArray &line : outBytes.split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            found << doc.object();
    }
    return found;
}

QList<QJsonObject> CliResult::of(const QString &event) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &o : events())
        if (o.value(QStringLiteral("event")).toString() == event)
            found << o;
    return found;
}

CliRunner CliRunner::with(const QString &name, const QString &value) const
{
    CliRunner r = *this;
    r.m_env.insert(name, value);
    return r;
}

CliRunner CliRunner::without(const QString &name) const
{
    CliRunner r = *this;
    r.m_env.remove(name);
    return r;
}

CliRunner CliRunner::program(const QString &path) const
{
    return changed(&CliRunner::m_program, path);
}

CliRunner CliRunner::in(const QString &workingDirectory) const
{
    return changed(&CliRunner::m_workingDirectory, workingDirectory);
}

CliRunner CliRunner::input(const QByteArray &bytes) const
{
    return changed(&CliRunner::m_input, bytes);
}

CliRunner CliRunner::stdoutTo(const QString &file) const
{
    return changed(&CliRunner::m_stdoutFile, file);
}

CliRunner CliRunner::bound(int ms) const
{
    return changed(&CliRunner::m_boundMs, ms);
}

CliResult CliRunner::run(const QStringList &args) const
{
    QProcess p;
    start(p, args);
    return finish(p, m_boundMs);
}

CliResult CliRunner::runShell(const QString &shellLine, const QStringList &args) const
{
    QProcess p;
    // After -c and its command line, sh takes the next argument as $0 and the rest as "$@". The
    // program therefore has to stand before args: the line "$0" "$@" runs it with exactly those
    // arguments.
    startProgram(p, QStringLiteral("/bin/sh"),
                 QStringList{QStringLiteral("-c"), shellLine, m_program.isEmpty() ? cliPath() : m_program} + args);
    return finish(p, m_boundMs);
}

void CliRunner::start(QProcess &process, const QStringList &args) const
{
    startProgram(process, m_program.isEmpty() ? cliPath() : m_program, args);
}

void CliRunner::startProgram(QProcess &p, const QString &program, const QStringList &args) const
{
    p.setProcessEnvironment(m_env);
    if (!m_workingDirectory.isEmpty())
        p.setWorkingDirectory(m_workingDirectory);
    if (!m_stdoutFile.isEmpty())
        p.setStandardOutputFile(m_stdoutFile);
    p.start(program, args);
    if (!m_input.isEmpty())
        p.write(m_input);
    // Closing takes effect once the pending input is written. The program then sees end of file;
    // without this, one that reads its input to the end would wait until the bound.
    p.closeWriteChannel();
}

CliResult CliRunner::finish(QProcess &p, int boundMs)
{
    CliResult r;
    // At the bound the result goes back with its defaults: finished false, code -1 and no output.
    if (!p.waitForFinished(boundMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.finished = true;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.outBytes = p.readAllStandardOutput();
    r.out = QString::fromUtf8(r.outBytes);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}
