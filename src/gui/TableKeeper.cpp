// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableKeeper.h"

#include "JobList.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTable, "reelvane.table")

namespace {
// Long enough to gather a batch's rows into a few writes, short enough that a
// crash right after a change loses next to nothing.
constexpr int kGatherMs = 150;
}

TableKeeper::TableKeeper(JobList &jobs, QString file, QObject *parent)
    : QObject(parent), m_jobs(jobs), m_file(std::move(file))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kGatherMs);
    connect(&m_timer, &QTimer::timeout, this, &TableKeeper::saveNow);
    connect(&m_jobs, &JobList::inserted, this, &TableKeeper::schedule);
    connect(&m_jobs, &JobList::removed, this, &TableKeeper::schedule);
    connect(&m_jobs, &JobList::reset, this, &TableKeeper::schedule);
    connect(&m_jobs, &JobList::rowChanged, this, &TableKeeper::schedule);
}

void TableKeeper::release()
{
    m_held = false;
    schedule();
}

void TableKeeper::discard()
{
    m_writtenKnown = false; // whatever is there goes, even if the rows look the same
    saveNow();
}

void TableKeeper::finish()
{
    if (m_finished)
        return;
    m_timer.stop();
    if (!m_held)
        saveNow();
    m_finished = true;
    disconnect(&m_jobs, nullptr, this, nullptr);
}

void TableKeeper::schedule()
{
    if (!m_finished && !m_held && !m_timer.isActive())
        m_timer.start();
}

void TableKeeper::saveNow()
{
    if (m_finished)
        return;
    const QList<SavedRow> rows = SavedTable::rowsOf(m_jobs);
    if (m_writtenKnown && rows == m_written)
        return;
    if (!SavedTable::write(m_file, rows)) {
        qCWarning(lcTable) << "could not keep the table in" << m_file;
        m_writtenKnown = false;
        return;
    }
    m_written = rows;
    m_writtenKnown = true;
}
