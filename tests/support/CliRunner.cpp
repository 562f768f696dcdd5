// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRunner.h"

#include "TestSupport.h"

#include <QProcess>

namespace TestSupport {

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
    CliRunner r = *this;
    r.m_program = path;
    return r;
}

CliRunner CliRunner::in(const QString &workingDirectory) const
{
    CliRunner r = *this;
    r.m_workingDirectory = workingDirectory;
    return r;
}

CliRunner CliRunner::input(const QByteArray &bytes) const
{
    CliRunner r = *this;
    r.m_input = bytes;
    return r;
}

CliRunner CliRunner::stdoutTo(const QString &file) const
{
    CliRunner r = *this;
    r.m_stdoutFile = file;
    return r;
}

CliRunner CliRunner::bound(int ms) const
{
    CliRunner r = *this;
    r.m_boundMs = ms;
    return r;
}

CliResult CliRunner::run(const QStringList &args) const
{
    return runProgram(m_program.isEmpty() ? cliPath() : m_program, args);
}

CliResult CliRunner::runShell(const QString &shellLine, const QStringList &args) const
{
    return runProgram(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), shellLine, m_program.isEmpty() ? cliPath() : m_program} + args);
}

CliResult CliRunner::runProgram(const QString &program, const QStringList &args) const
{
    QProcess p;
    p.setProcessEnvironment(m_env);
    if (!m_workingDirectory.isEmpty())
        p.setWorkingDirectory(m_workingDirectory);
    if (!m_stdoutFile.isEmpty())
        p.setStandardOutputFile(m_stdoutFile);
    p.start(program, args);
    if (!m_input.isEmpty())
        p.write(m_input);
    p.closeWriteChannel();
    CliResult r;
    if (!p.waitForFinished(m_boundMs)) {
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
