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

// Larger than any table a window keeps (a row takes some 200 bytes).
constexpr qint64 kSizeLimit = 16 * 1024 * 1024;

// What reading the kept file found. A link, anything but a regular file, or a
// file over the size limit is never read (nor followed, nor waited on): it is
// refused, and open() moves it aside so that the window can keep its table again.
struct Reading {
    enum class Refusal { None, Link, NotAFile, TooLarge };
    QList<SavedRow> rows;
    Refusal refusal = Refusal::None;
    QString setAsideAs; // where a refused file went; empty when it could not be moved
};

// Reads the file, and moves a refused one aside (to FILE.unusable, or
// FILE.unusable-2 and on). An absent, unreadable or damaged file reads as no rows.
Reading open(const QString &file);
// The rows alone, without moving anything: a refused file reads as no rows.
// Entries without a path are left out.
QList<SavedRow> read(const QString &file);
// No rows removes the file, so that the next start has nothing to offer.
// False when the file could not be written (the old one then stays whole), and
// when something other than a regular file is in its place: that is never written through.
bool write(const QString &file, const QList<SavedRow> &rows);
}
