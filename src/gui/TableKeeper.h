// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the window's waiting rows on disk as they change, so that neither a
// close nor a crash loses them. Changes are gathered for a moment and written
// once; a write that would not change the file is left out, so a run's
// progress costs nothing.

#include "table/SavedTable.h"

#include <QObject>
#include <QTimer>

class JobList;

class TableKeeper : public QObject {
    Q_OBJECT
public:
    TableKeeper(JobList &jobs, QString file, QObject *parent = nullptr);

    const QString &file() const { return m_file; }
    // What the last start left behind (read before anything is written); a
    // file that is no table of ours is moved aside here.
    SavedTable::Reading readSaved() const { return SavedTable::open(m_file); }

    // While rows are being restored the file keeps the whole earlier table:
    // a crash half-way must not leave only the part examined so far.
    void hold() { m_held = true; }
    void release();
    // The user turned the offer down: the earlier table is given up.
    void discard();
    // Writes what is pending now and follows the rows no longer (the orderly end,
    // before the engine tidies the rows of a stopped run).
    void finish();

private:
    void schedule();
    void saveNow();

    JobList &m_jobs;
    QString m_file;
    QTimer m_timer;
    QList<SavedRow> m_written;
    bool m_writtenKnown = false;
    bool m_held = false;
    bool m_finished = false;
};
