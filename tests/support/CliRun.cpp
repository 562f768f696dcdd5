// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"

#include "TestSupport.h"

#include <QJsonDocument>
#include <QProcess>

namespace TestSupport {

// Runs command-line programs to their end so that a test can check the result. runCli starts the
// program at cliPath() with the environment of one home folder and turns its standard output into
// JSON events, kept in the order printed; of() then picks events by name. runFfmpeg boils a run
// down to success or failure.
QList<QJsonObject> CliResult::of(const QString &event) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &o : events)
        if (o.value(QStringLiteral("event")).toString() == event)
            found << o;
    return found;
}

CliResult runCli(const QStringList &arguments, const QString &home, int ms)
{
    QProcess p;
    p.setProcessEnvironment(cliEnvironment(home));
    p.start(cliPath(), arguments);
    CliResult r;
    // On a timeout exitCode stays -1 and events stays empty, whatever had been printed.
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        r.errors = QStringLiteral("reelvane-cli did not end within %1 ms").arg(ms);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        // fromJson gives a null document for text that is no JSON, such as the empty piece after
        // the last newline.
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            r.events << doc.object();
    }
    return r;
}

bool runFfmpeg(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                  QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}
