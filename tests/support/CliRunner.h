// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs reelvane-cli (or another program) to its end, the way the command-line
// tests do: a given environment, standard input written and then closed (no
// terminal to ask), a bound after which the program is killed, and what it
// wrote and how it ended.
//
// The with/without/... calls return a changed copy, so a setting made for one
// run cannot reach the next, whatever check fails in between.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

namespace TestSupport {

struct CliResult {
    int code = -1;       // the exit status; -1 after a crash, or when the bound ran out
    bool finished = false; // false: killed at the bound
    QString out;         // standard output as UTF-8 text
    QByteArray outBytes; // standard output byte for byte
    QString err;

    // Every line of standard output that is a JSON object, in order.
    QList<QJsonObject> events() const;
    // The events of one kind ("result", "accepted", "summary"), in order.
    QList<QJsonObject> of(const QString &event) const;
};

class CliRunner {
public:
    CliRunner() = default;
    // The built reelvane-cli with this environment (see cliEnvironment).
    explicit CliRunner(QProcessEnvironment environment) : m_env(std::move(environment)) {}

    CliRunner with(const QString &name, const QString &value) const;
    CliRunner without(const QString &name) const;
    CliRunner program(const QString &path) const;      // instead of reelvane-cli
    CliRunner in(const QString &workingDirectory) const;
    CliRunner input(const QByteArray &bytes) const;    // standard input; empty by default
    CliRunner stdoutTo(const QString &file) const;     // standard output into a file (out stays empty)
    CliRunner bound(int ms) const;                     // 180 s unless told

    CliResult run(const QStringList &args) const;
    // Through /bin/sh -c shellLine, "$0" being the program and "$@" args:
    // for arguments that QProcess cannot pass (bytes that are no UTF-8).
    CliResult runShell(const QString &shellLine, const QStringList &args = {}) const;

    // For a program that runs while the test does something else: started
    // with this runner's environment, folder and input; collect it with finish.
    void start(QProcess &process, const QStringList &args) const;
    // Waits for a started program, up to the bound (then kills it), and collects what it wrote.
    static CliResult finish(QProcess &process, int boundMs = 180000);

    const QProcessEnvironment &environment() const { return m_env; }

private:
    template <typename T>
    CliRunner changed(T CliRunner::*field, const T &value) const
    {
        CliRunner r = *this;
        r.*field = value;
        return r;
    }
    void startProgram(QProcess &process, const QString &program, const QStringList &args) const;

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QString m_program;
    QString m_workingDirectory;
    QByteArray m_input;
    QString m_stdoutFile;
    int m_boundMs = 180000;
};

}
