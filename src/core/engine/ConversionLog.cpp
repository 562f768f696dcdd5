// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversionLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcLog, "reelvane.engine.log")

namespace {
// An argument as a POSIX shell would need it, so the command line can be run again by hand.
QString shellQuoted(const QString &arg)
{
    static const QString safe = QStringLiteral("-_./:=+,%@");
    bool plain = !arg.isEmpty();
    for (const QChar c : arg)
        plain = plain && (c.isLetterOrNumber() || safe.contains(c));
    if (plain)
        return arg;
    QString quoted = arg;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}
}

QString ConversionLog::folder()
{
    // The XDG rule: $XDG_STATE_HOME if it is an absolute path, else ~/.local/state.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/reelvane/logs");
}

ConversionLog::ConversionLog(const QString &sourcePath, const QString &program, const QStringList &arguments)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir)) {
        qCWarning(lcLog) << "cannot create the log folder" << dir;
        return;
    }
    QString base = QFileInfo(sourcePath).completeBaseName().left(80);
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString stem = QStringLiteral("%1-%2-%3")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                             .arg(::getpid())
                             .arg(base);
    // Several conversions of one process can start in the same millisecond with
    // the same source name: the next free numbered name, never another's log.
    bool opened = false;
    for (int n = 1; n <= 100 && !opened; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".log") : QStringLiteral("%1-%2.log").arg(stem).arg(n);
        m_file.setFileName(dir + QLatin1Char('/') + name);
        opened = m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (!opened && !QFileInfo::exists(m_file.fileName()))
            break; // not a name taken: another reason, which a new name will not mend
    }
    if (!opened) {
        qCWarning(lcLog) << "cannot write the log" << m_file.fileName() << m_file.errorString();
        return;
    }
    QStringList words{shellQuoted(program)};
    for (const QString &a : arguments)
        words.append(shellQuoted(a));
    note(QStringLiteral("source: ") + sourcePath);
    note(QStringLiteral("command: ") + words.join(QLatin1Char(' ')));
    note(QStringLiteral("--- encoder output ---"));
    prune(dir, kMaxLogs);
}

void ConversionLog::output(const QByteArray &bytes)
{
    if (m_file.isOpen() && !bytes.isEmpty()) {
        m_file.write(bytes);
        m_file.flush();
        m_atLineStart = bytes.endsWith('\n');
    }
}

void ConversionLog::note(const QString &line)
{
    if (!m_file.isOpen())
        return;
    if (!m_atLineStart)
        m_file.write("\n");
    m_atLineStart = true;
    m_file.write((QStringLiteral("[%1] ").arg(stamp()) + line + QLatin1Char('\n')).toUtf8());
    m_file.flush();
}

void ConversionLog::prune(const QString &folder, int keep)
{
    // Names start with the time they were made: the newest sort last.
    QDir dir(folder);
    const QStringList logs = dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + keep < logs.size(); ++i)
        dir.remove(logs.at(i));
}
