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

namespace {
constexpr int kFormat = 1;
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

QList<SavedRow> read(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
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

bool write(const QString &file, const QList<SavedRow> &rows)
{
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
