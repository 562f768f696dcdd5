// SPDX-License-Identifier: GPL-3.0-or-later
#include "CopyWatch.h"

#include "JobList.h"
#include "LocalizedStrings.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "intake/NewJobRow.h"

CopyWatch::CopyWatch(JobList &jobs, RunState &state, const ProfileChoices &choices, QObject *parent)
    : QObject(parent), m_jobs(jobs), m_state(state), m_choices(choices)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CopyWatch::lookAgain);
}

void CopyWatch::watch(const QString &path)
{
    for (const Watched &w : m_files)
        if (w.path == path && m_jobs.indexOfId(w.id) >= 0)
            return; // already waiting in its row
    JobRow row = newJobRow(qint32(++m_state.itemId), path, m_state.outputFolder, m_choices);
    row.check = 0;
    row.record.check = 0;
    row.record.status = STATCP; // never converted: the run takes waiting rows only
    row.record.progress = getLocalString("IDS_TXT_STATUS_BEING_WRITTEN");
    m_jobs.append(row);
    m_files.append({row.record.id, path, CopyInProgress::look(path), 0});
    emit rowsChanged();
    if (!m_timer.isActive())
        m_timer.start();
}

void CopyWatch::lookAgain()
{
    QStringList done;
    for (int i = m_files.size() - 1; i >= 0; --i) {
        Watched &w = m_files[i];
        const int row = m_jobs.indexOfId(w.id);
        if (row < 0) {
            m_files.removeAt(i); // the user took the row out
            continue;
        }
        const CopyInProgress::Look now = CopyInProgress::look(w.path);
        const bool quiet = now == w.last && !CopyInProgress::changedWithin(now, CopyInProgress::kQuietSeconds)
            && !CopyInProgress::heldForWriting(now, procRoot);
        w.last = now;
        w.quietLooks = quiet ? w.quietLooks + 1 : 0;
        // A file that went away is handed on too: the intake names it as gone.
        // During a run the row stays: the run's rows are left as they are, and
        // the file could not be examined before the run ends anyway.
        if ((w.quietLooks >= kSettledLooks || !now.exists) && !m_state.isConversionRunning) {
            m_jobs.removeAt(row);
            done.prepend(w.path);
            m_files.removeAt(i);
        }
    }
    if (m_files.isEmpty())
        m_timer.stop();
    if (!done.isEmpty()) {
        emit rowsChanged();
        emit settled(done);
    }
}
