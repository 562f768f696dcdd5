// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// reelvane-cli run to its end, its JSON lines read; and ffmpeg run for a source.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace TestSupport {

struct CliResult {
    int exitCode = -1;
    QList<QJsonObject> events; // every line of standard output that is a JSON object
    QString errors;            // standard error
    // The events of one kind ("result", "accepted", "summary"), in order.
    QList<QJsonObject> of(const QString &event) const;
};

// reelvane-cli with these arguments, HOME and its settings in home; waits up to ms.
CliResult runCli(const QStringList &arguments, const QString &home, int ms = 240000);

// ffmpeg -hide_banner -loglevel error with these arguments; true when it succeeded.
bool runFfmpeg(const QStringList &arguments);

}
