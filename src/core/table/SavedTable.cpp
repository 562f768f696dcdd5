// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/SavedTable.h"

#include "JobList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kFormat = 1;

using Refusal = SavedTable::Reading::Refusal;

Refusal refusalOf(const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return Refusal::Link;
    if (!S_ISREG(st.st_mode))
        return Refusal::NotAFile;
    if (st.st_size > SavedTable::kSizeLimit)
        return Refusal::TooLarge;
    return Refusal::None;
}

struct Contents {
    Refusal refusal = Refusal::None;
    QByteArray bytes;
};

// The file's bytes, read only when it is a regular file of a sane size. A FIFO
// or a device is looked at, never opened for reading: that could wait forever or
// never end. The checks are made again on what was opened, so that a file
// swapped in between is refused too.
Contents contentsOf(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    if (const Refusal r = refusalOf(st); r != Refusal::None)
        return {r, {}};
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {errno == ELOOP ? Refusal::Link : Refusal::None, {}};
    Contents out;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return {};
    }
    out.refusal = refusalOf(st);
    if (out.refusal == Refusal::None) {
        // Up to one byte past what it held (and never past the limit): a file
        // that grows meanwhile reads as damaged, one that grows past the limit is refused.
        QByteArray bytes(qMin<qint64>(st.st_size + 1, SavedTable::kSizeLimit + 1), Qt::Uninitialized);
        qint64 got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got > SavedTable::kSizeLimit)
            out.refusal = Refusal::TooLarge;
        else if (got <= st.st_size)
            out.bytes = bytes.left(got);
    }
    ::close(fd);
    return out;
}

// Moves the refused file (the link itself, not what it names) to a free name beside it.
QString setAside(const QString &file)
{
    const QByteArray from = QFile::encodeName(file);
    for (int n = 1; n <= 100; ++n) {
        const QString to = file + (n == 1 ? QStringLiteral(".unusable") : QStringLiteral(".unusable-%1").arg(n));
        const QByteArray target = QFile::encodeName(to);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL)
            return {};
        // A file system without RENAME_NOREPLACE: look first, then move.
        struct stat st {};
        if (::lstat(target.constData(), &st) == 0)
            continue;
        return ::rename(from.constData(), target.constData()) == 0 ? to : QString();
    }
    return {};
}

QList<SavedRow> rowsFrom(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject() || doc.object().value(QStringLiteral("format")).toInt() != kFormat)
        return {};
    QList<SavedRow> rows;
    for (const QJsonValue &entry : doc.object().value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = entry.toObject();
        SavedRow row;
        row.path = o.value(QStringLiteral("path")).toString();
        row.profile = o.value(QStringLiteral("profile")).toString();
        row.resolution = o.value(QStringLiteral("resolution")).toString();
        row.checked = o.value(QStringLiteral("checked")).toBool(true);
        if (!row.path.isEmpty())
            rows.append(row);
    }
    return rows;
}

// Something that is not a regular file in the table's place: a link would be
// written through to whatever it names.
bool occupiedByOther(const QString &file)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}
}

namespace SavedTable {

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/reelvane/waiting-files.json");
}

QList<SavedRow> rowsOf(const JobList &jobs)
{
    QList<SavedRow> rows;
    for (const JobRow &row : jobs.rows()) {
        // A row still being examined is not a row yet; a converted one has nothing left to do.
        if (!row.record.resolutionID.has_value() || row.record.status == STATCO)
            continue;
        rows.append({row.record.srcpath, row.record.profile, row.resolutionForTable, row.check == 1});
    }
    return rows;
}

Reading open(const QString &file)
{
    const Contents contents = contentsOf(file);
    Reading reading;
    reading.refusal = contents.refusal;
    if (contents.refusal != Refusal::None)
        reading.setAsideAs = setAside(file);
    else
        reading.rows = rowsFrom(contents.bytes);
    return reading;
}

QList<SavedRow> read(const QString &file)
{
    const Contents contents = contentsOf(file);
    return contents.refusal == Refusal::None ? rowsFrom(contents.bytes) : QList<SavedRow>();
}

bool write(const QString &file, const QList<SavedRow> &rows)
{
    if (occupiedByOther(file))
        return false;
    if (rows.isEmpty())
        return !QFileInfo::exists(file) || QFile::remove(file);
    QJsonArray files;
    for (const SavedRow &row : rows)
        files.append(QJsonObject{{QStringLiteral("path"), row.path},
                                 {QStringLiteral("profile"), row.profile},
                                 {QStringLiteral("resolution"), row.resolution},
                                 {QStringLiteral("checked"), row.checked}});
    const QJsonObject doc{{QStringLiteral("format"), kFormat}, {QStringLiteral("files"), files}};
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The paths of someone's footage are theirs alone.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(doc).toJson(QJsonDocument::Indented));
    return out.commit();
}

}
