// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One conversion's log file: the encoder's command line, everything it printed
// on its diagnostic stream, the output check and the verdict. The logs live in
// the per-user state folder ($XDG_STATE_HOME/reelvane/logs, by default
// ~/.local/state/reelvane/logs); only the newest kMaxLogs files are kept.
// A log that cannot be written costs the conversion nothing.

#include <QFile>
#include <QString>
#include <QStringList>

class ConversionLog {
public:
    static constexpr int kMaxLogs = 50;

    // The folder the logs go to (not created here).
    static QString folder();

    // Opens a new log for the conversion of sourcePath and writes the command line.
    ConversionLog(const QString &sourcePath, const QString &program, const QStringList &arguments);

    // The file's path; empty when it could not be created.
    QString path() const { return m_file.isOpen() ? m_file.fileName() : QString(); }

    // The encoder's diagnostic output, as it came.
    void output(const QByteArray &bytes);
    // A line of our own ("exit status 0", "output check: ...", "verdict: ..."), always on a line of its own.
    void note(const QString &line);

    // Keeps the newest `keep` logs in the folder, removes the rest.
    static void prune(const QString &folder, int keep);

private:
    QFile m_file;
    bool m_atLineStart = true;
};
