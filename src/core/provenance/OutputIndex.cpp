// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputIndex.h"

#include "ProvenanceTags.h"
#include "SourceFingerprint.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <atomic>

Q_LOGGING_CATEGORY(lcIndex, "reelvane.index")

namespace {

bool exec(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    qCWarning(lcIndex) << "index:" << statement << q.lastError().text();
    return false;
}

OutputIndex::Output outputFrom(const QSqlQuery &q)
{
    OutputIndex::Output o;
    o.path = q.value(0).toString();
    o.size = q.value(1).toLongLong();
    o.mtimeMs = q.value(2).toLongLong();
    o.fingerprint = q.value(3).toString();
    o.resolution = q.value(4).toString();
    o.seconds = q.value(5).toDouble();
    o.ok = q.value(6).toInt() != 0;
    return o;
}

const char *const kColumns = "path, size, mtime_ms, fingerprint, resolution, seconds, ok";

}

OutputIndex::Output OutputIndex::outputOf(const QString &path, const Stamp &stamp, const Provenance &tags)
{
    Output entry;
    entry.path = path;
    entry.size = stamp.size;
    entry.mtimeMs = stamp.mtimeMs;
    entry.fingerprint = tags.fingerprint;
    entry.resolution = tags.resolution;
    entry.seconds = tags.sourceSeconds;
    return entry;
}

OutputIndex::Stamp OutputIndex::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

QString OutputIndex::location()
{
    const QString overridden = qEnvironmentVariable("REELVANE_INDEX");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/reelvane/index.sqlite");
}

namespace {
// The name of this thread's connection. A thread id is handed to the next
// thread once its own has ended, and a connection made by the ended thread
// cannot be used by the next one; so every thread gets a name never used
// before, and a QThread's connection is closed as the thread finishes.
QString connectionOfThisThread()
{
    static std::atomic<quint64> threads{0};
    thread_local const QString name = [] {
        const QString made = QStringLiteral("reelvane-index-%1").arg(++threads);
        if (QThread *thread = QThread::currentThread())
            QObject::connect(thread, &QThread::finished, thread, [made] {
                if (!QSqlDatabase::contains(made))
                    return;
                QSqlDatabase::database(made, false).close();
                QSqlDatabase::removeDatabase(made);
            }, Qt::DirectConnection);
        return made;
    }();
    return name;
}
}

OutputIndex::OutputIndex()
{
    const QString name = connectionOfThisThread();
    if (QSqlDatabase::contains(name)) {
        if (QSqlDatabase::database(name, false).isOpen())
            m_connection = name;
        return;
    }
    const QString file = location();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    // Another run may be writing: wait for it rather than fail.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        qCWarning(lcIndex) << "index not available:" << file << db.lastError().text();
        return;
    }
    exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    const bool made =
        exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS outputs (path TEXT PRIMARY KEY, size INTEGER, "
                                "mtime_ms INTEGER, fingerprint TEXT NOT NULL, resolution TEXT, seconds REAL, "
                                "ok INTEGER NOT NULL)"))
        && exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS outputs_by_fingerprint ON outputs (fingerprint)"))
        && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS sources (path TEXT PRIMARY KEY, size INTEGER, "
                                   "mtime_ms INTEGER, fingerprint TEXT NOT NULL)"));
    if (!made) {
        db.close();
        return;
    }
    m_connection = name;
}

std::optional<OutputIndex::Output> OutputIndex::output(const QString &path) const
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT %1 FROM outputs WHERE path = ?").arg(QLatin1String(kColumns)));
    q.addBindValue(path);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return outputFrom(q);
}

QList<OutputIndex::Output> OutputIndex::outputsOf(const QString &fingerprint) const
{
    QList<Output> found;
    if (!isOpen() || fingerprint.isEmpty())
        return found;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT %1 FROM outputs WHERE fingerprint = ? ORDER BY path").arg(QLatin1String(kColumns)));
    q.addBindValue(fingerprint);
    if (!q.exec())
        return found;
    while (q.next())
        found.append(outputFrom(q));
    return found;
}

void OutputIndex::put(const Output &e)
{
    if (!isOpen())
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO outputs (%1) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(QLatin1String(kColumns)));
    q.addBindValue(e.path);
    q.addBindValue(e.size);
    q.addBindValue(e.mtimeMs);
    q.addBindValue(e.fingerprint);
    q.addBindValue(e.resolution);
    q.addBindValue(e.seconds);
    q.addBindValue(e.ok ? 1 : 0);
    if (!q.exec())
        qCWarning(lcIndex) << "index: output not recorded:" << e.path << q.lastError().text();
}

QString OutputIndex::sourceFingerprint(const QString &sourcePath)
{
    const Stamp now = stampOf(sourcePath);
    if (!now.exists())
        return {};
    if (isOpen()) {
        QSqlQuery q(QSqlDatabase::database(m_connection));
        q.prepare(QStringLiteral("SELECT size, mtime_ms, fingerprint FROM sources WHERE path = ?"));
        q.addBindValue(sourcePath);
        if (q.exec() && q.next() && q.value(0).toLongLong() == now.size && q.value(1).toLongLong() == now.mtimeMs)
            return q.value(2).toString();
    }
    const QString fingerprint = SourceFingerprint::of(sourcePath);
    if (fingerprint.isEmpty() || !isOpen())
        return fingerprint;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO sources (path, size, mtime_ms, fingerprint) VALUES (?, ?, ?, ?)"));
    q.addBindValue(sourcePath);
    q.addBindValue(now.size);
    q.addBindValue(now.mtimeMs);
    q.addBindValue(fingerprint);
    q.exec();
    return fingerprint;
}
