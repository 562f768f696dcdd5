// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's waiting rows as kept on disk between runs: one entry per row
// that still has work to do, with what the user chose for it. The file is
// JSON, written in one step (QSaveFile), readable by its owner only.

#include <QList>
#include <QString>

class JobList;

struct SavedRow {
    QString path;        // the source, absolute
    QString profile;     // internal profile name, so that a language change keeps it
    QString resolution;  // output size as the row showed it
    bool checked = true;

    bool operator==(const SavedRow &o) const
    {
        return path == o.path && profile == o.profile && resolution == o.resolution && checked == o.checked;
    }
};

namespace SavedTable {
// Where the window keeps its table: $XDG_DATA_HOME/reelvane/waiting-files.json.
QString defaultPath();

// The rows worth offering back: examined HEVC rows that are not converted yet.
QList<SavedRow> rowsOf(const JobList &jobs);

// An unreadable or damaged file reads as no rows; entries without a path are left out.
QList<SavedRow> read(const QString &file);
// No rows removes the file, so that the next start has nothing to offer.
// False when the file could not be written (the old one then stays whole).
bool write(const QString &file, const QList<SavedRow> &rows);
}
