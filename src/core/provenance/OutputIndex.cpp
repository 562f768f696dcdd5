// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputIndex.h"

#include "OutputPlace.h"
#include "ProvenanceTags.h"
#include "SourceFingerprint.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <atomic>

Q_LOGGING_CATEGORY(lcIndex, "reelvane.index")

namespace {

constexpr int kSchemaVersion = 2;
// How long a statement waits for another program that holds the index; a
// run whose index is held for longer goes on without it for a while.
constexpr int kBusyWaitMs = 10000;
constexpr qint64 kHeldPauseMs = 60000;

// SQLite's primary result codes that say what is wrong with the file.
constexpr int kSqliteBusy = 5, kSqliteLocked = 6, kSqliteReadOnly = 8, kSqliteIoErr = 10, kSqliteCorrupt = 11,
              kSqliteCantOpen = 14, kSqliteNotADb = 26;

struct Health {
    QMutex mutex;
    QString trouble;                 // set once the index is given up for this process
    bool told = false;
    std::function<void(const QString &)> reporter;
    bool rebuilt = false;            // a file that was no database was set aside once
    QString pending;                 // told before anyone could hear it
};

Health &health()
{
    static Health h;
    return h;
}

std::atomic<bool> g_givenUp{false};
// While the index is held by another program: until when it is not used.
std::atomic<qint64> g_heldUntilMs{0};

qint64 nowMs()
{
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock.elapsed();
}

bool heldNow()
{
    return g_heldUntilMs.load() > nowMs();
}

QString troubleSentence(const QString &what)
{
    return QStringLiteral("the index of converted files at %1 cannot be used (%2); "
                          "every output is checked from the file itself")
        .arg(OutputIndex::location(), what);
}

// Says sentence once per process (the first trouble is what a user needs).
void tell(const QString &sentence)
{
    std::function<void(const QString &)> report;
    {
        QMutexLocker lock(&health().mutex);
        if (!health().told && health().reporter) {
            health().told = true;
            report = health().reporter;
        } else if (!health().reporter) {
            health().pending = sentence;
        }
    }
    qCWarning(lcIndex).noquote() << sentence;
    if (report)
        report(sentence);
}

void giveUp(const QString &what)
{
    {
        QMutexLocker lock(&health().mutex);
        if (!health().trouble.isEmpty())
            return;
        health().trouble = what;
        g_givenUp = true;
    }
    tell(troubleSentence(what));
}

int primaryCode(const QSqlError &error);
QString reasonOf(const QSqlError &error);

// A statement failed: a held index is passed over for a while, anything else
// for the rest of this process.
void failedOn(const QSqlError &error)
{
    const int code = primaryCode(error);
    if (code == kSqliteBusy || code == kSqliteLocked) {
        g_heldUntilMs = nowMs() + kHeldPauseMs;
        tell(troubleSentence(reasonOf(error)));
        return;
    }
    giveUp(reasonOf(error));
}

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// The reason in a user's words for a failed statement on the index.
QString reasonOf(const QSqlError &error)
{
    switch (primaryCode(error)) {
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("another program holds it locked");
    case kSqliteReadOnly:
        return QStringLiteral("it cannot be written");
    case kSqliteNotADb:
    case kSqliteCorrupt:
        return QStringLiteral("it is not a database");
    case kSqliteCantOpen:
        return QStringLiteral("it cannot be opened");
    case kSqliteIoErr:
        return QStringLiteral("it cannot be read or written");
    default:
        return error.text();
    }
}

bool exec(QSqlDatabase &db, const QString &statement, QSqlError *failed = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    qCInfo(lcIndex) << "index:" << statement << q.lastError().text();
    if (failed)
        *failed = q.lastError();
    return false;
}

const char *const kColumns =
    "path, device, inode, size, mtime_ns, ctime_ns, fingerprint, resolution, seconds, verdict, detail, decoded";

OutputIndex::Output outputFrom(const QSqlQuery &q)
{
    OutputIndex::Output o;
    o.path = q.value(0).toString();
    o.identity.device = q.value(1).toLongLong();
    o.identity.inode = q.value(2).toLongLong();
    o.identity.size = q.value(3).toLongLong();
    o.identity.mtimeNs = q.value(4).toLongLong();
    o.identity.ctimeNs = q.value(5).toLongLong();
    o.fingerprint = q.value(6).toString();
    o.resolution = q.value(7).toString();
    o.seconds = q.value(8).toDouble();
    const int verdict = q.value(9).toInt();
    o.verdict = verdict >= 0 && verdict <= 3 ? OutputIndex::Verdict(verdict) : OutputIndex::Verdict::Unknown;
    o.detail = q.value(10).toString();
    o.decoded = q.value(11).toInt() != 0;
    o.size = o.identity.size;
    o.mtimeMs = o.identity.mtimeNs / 1000000;
    return o;
}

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

void forget(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A file that is no database is moved aside (kept for whoever wants to look)
// so that a new index can be made in its place; once per process.
bool setAside(const QString &file)
{
    QMutexLocker lock(&health().mutex);
    if (health().rebuilt)
        return false;
    health().rebuilt = true;
    const QString aside = QStringLiteral("%1.unusable-%2").arg(file).arg(QDateTime::currentSecsSinceEpoch());
    if (!QFile::rename(file, aside))
        return false;
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    lock.unlock();
    tell(QStringLiteral("the index of converted files at %1 was not a database: it is kept as %2 and made anew")
             .arg(file, aside));
    return true;
}

// Opens and, where needed, makes the tables; the failure's reason otherwise.
QString openIndex(const QString &name, const QString &file, bool *notADatabase)
{
    *notADatabase = false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    // Another run may be writing: wait for it, a little.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs));
    if (!db.open())
        return reasonOf(db.lastError());
    QSqlError error;
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        error = version.lastError();
        const int code = primaryCode(error);
        *notADatabase = code == kSqliteNotADb || code == kSqliteCorrupt;
        return reasonOf(error);
    }
    const int stored = version.value(0).toInt();
    version.finish();
    if (!exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), &error))
        return reasonOf(error);
    exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (stored != kSchemaVersion) {
        // An older layout held sources' fingerprints and trusted size and time:
        // nothing of it is kept.
        const bool made =
            exec(db, QStringLiteral("DROP TABLE IF EXISTS sources"), &error)
            && exec(db, QStringLiteral("DROP TABLE IF EXISTS outputs"), &error)
            && exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS verified (path TEXT PRIMARY KEY, device INTEGER, "
                                       "inode INTEGER, size INTEGER, mtime_ns INTEGER, ctime_ns INTEGER, "
                                       "fingerprint TEXT NOT NULL, resolution TEXT, seconds REAL, "
                                       "verdict INTEGER NOT NULL, detail TEXT, decoded INTEGER NOT NULL)"),
                    &error)
            && exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS verified_by_fingerprint ON verified (fingerprint)"),
                    &error)
            && exec(db, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion), &error);
        if (!made)
            return reasonOf(error);
    }
    return {};
}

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
    const FileIdentity id = FileIdentity::of(path);
    if (!id.isRegularFile())
        return {};
    return {id.size, id.mtimeNs / 1000000};
}

QString OutputIndex::location()
{
    const QString overridden = qEnvironmentVariable("REELVANE_INDEX");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/reelvane/index.sqlite");
}

QString OutputIndex::trouble()
{
    QMutexLocker lock(&health().mutex);
    return health().trouble;
}

void OutputIndex::setTroubleReporter(std::function<void(const QString &)> reporter)
{
    std::function<void(const QString &)> late;
    QString sentence;
    {
        QMutexLocker lock(&health().mutex);
        health().reporter = std::move(reporter);
        if (!health().pending.isEmpty() && !health().told && health().reporter) {
            health().told = true;
            late = health().reporter;
            sentence = health().pending;
        }
    }
    if (late)
        late(sentence);
}

OutputIndex::OutputIndex()
{
    if (g_givenUp)
        return;
    const QString name = connectionOfThisThread();
    if (QSqlDatabase::contains(name)) {
        if (QSqlDatabase::database(name, false).isOpen())
            m_connection = name;
        return;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        giveUp(QStringLiteral("Qt's SQLite driver is not installed (Debian: libqt6sql6-sqlite)"));
        return;
    }
    const QString file = location();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        giveUp(QStringLiteral("its folder %1 cannot be made").arg(folder));
        return;
    }
    if (QFileInfo(file).exists() && !QFileInfo(file).isFile()) {
        giveUp(QStringLiteral("it is not a file"));
        return;
    }
    bool notADatabase = false;
    QString failed = openIndex(name, file, &notADatabase);
    if (!failed.isEmpty() && notADatabase) {
        forget(name);
        if (setAside(file))
            failed = openIndex(name, file, &notADatabase);
    }
    if (!failed.isEmpty()) {
        forget(name);
        giveUp(failed);
        return;
    }
    m_connection = name;
}

bool OutputIndex::isOpen() const
{
    return !m_connection.isEmpty() && !g_givenUp && !heldNow();
}

std::optional<OutputIndex::Output> OutputIndex::output(const QString &path) const
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT %1 FROM verified WHERE path = ?").arg(QLatin1String(kColumns)));
    q.addBindValue(path);
    if (!q.exec()) {
        failedOn(q.lastError());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return outputFrom(q);
}

QList<OutputIndex::Output> OutputIndex::recordsOf(const QString &fingerprint) const
{
    QList<Output> found;
    if (!isOpen() || fingerprint.isEmpty())
        return found;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT %1 FROM verified WHERE fingerprint = ? ORDER BY path").arg(QLatin1String(kColumns)));
    q.addBindValue(fingerprint);
    if (!q.exec()) {
        failedOn(q.lastError());
        return found;
    }
    while (q.next())
        found.append(outputFrom(q));
    return found;
}

QList<OutputIndex::Output> OutputIndex::outputsOf(const QString &fingerprint) const
{
    QList<Output> found = recordsOf(fingerprint);
    for (Output &o : found)
        o.ok = (o.verdict == Verdict::Converted || o.verdict == Verdict::Unknown) && stillHolds(o);
    return found;
}

bool OutputIndex::stillHolds(const Output &record)
{
    return OutputPlace::isOutputFile(record.path, QString()) && FileIdentity::of(record.path) == record.identity;
}

void OutputIndex::put(Output e)
{
    if (!isOpen())
        return;
    const QString canonical = OutputPlace::canonical(e.path);
    if (canonical.isEmpty())
        return;
    e.path = canonical;
    if (e.identity.device == 0 && e.identity.inode == 0)
        e.identity = FileIdentity::of(e.path);
    if (!e.identity.isRegularFile())
        return;
    // An entry with only ok set passed the encoder's own output check, not the
    // content check: it stays Unknown, and the next look checks its content.
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO verified (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QLatin1String(kColumns)));
    q.addBindValue(e.path);
    q.addBindValue(e.identity.device);
    q.addBindValue(e.identity.inode);
    q.addBindValue(e.identity.size);
    q.addBindValue(e.identity.mtimeNs);
    q.addBindValue(e.identity.ctimeNs);
    q.addBindValue(e.fingerprint);
    q.addBindValue(e.resolution);
    q.addBindValue(e.seconds);
    q.addBindValue(int(e.verdict));
    q.addBindValue(e.detail);
    q.addBindValue(e.decoded ? 1 : 0);
    if (!q.exec())
        failedOn(q.lastError());
}

namespace {
QMutex g_readMutex;
QHash<QString, QString> g_readFrom; // fingerprint -> the source it was read from
}

QString OutputIndex::sourceFingerprint(const QString &sourcePath)
{
    const QString fingerprint = SourceFingerprint::of(sourcePath);
    if (!fingerprint.isEmpty()) {
        QMutexLocker lock(&g_readMutex);
        g_readFrom.insert(fingerprint, QFileInfo(sourcePath).absoluteFilePath());
    }
    return fingerprint;
}

QString OutputIndex::sourceReadAs(const QString &fingerprint)
{
    QMutexLocker lock(&g_readMutex);
    return g_readFrom.value(fingerprint);
}
