// SPDX-License-Identifier: GPL-3.0-or-later
#include "JobList.h"

int JobList::indexOfId(qint32 id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].record.id == id)
            return i;
    return -1;
}

void JobList::append(const JobRow &row)
{
    // Taken before the append so that both signals carry the new row's index: with 3 rows present,
    // it is 3.
    const int at = m_rows.size();
    emit aboutToInsert(at);
    m_rows.append(row);
    emit inserted(at);
    emit countChanged(m_rows.size());
}

void JobList::removeAt(int row)
{
    // removeLast() on an empty list arrives here with -1 and ends without a signal.
    if (row < 0 || row >= m_rows.size())
        return;
    emit aboutToRemove(row);
    m_rows.removeAt(row);
    emit removed(row);
    emit countChanged(m_rows.size());
}

void JobList::reorder(const QVector<int> &newOrder)
{
    // Only the length is checked, in debug builds. The caller must name each old index exactly
    // once: {2, 0, 1} puts old row 2 first, while a repeated index would copy one row and lose
    // another.
    Q_ASSERT(newOrder.size() == m_rows.size());
    emit aboutToReset();
    QVector<JobRow> moved;
    moved.reserve(m_rows.size());
    for (int from : newOrder)
        moved.append(m_rows.at(from));
    m_rows.swap(moved);
    emit reset();
}

void JobList::clear()
{
    emit aboutToReset();
    m_rows.clear();
    emit reset();
    emit countChanged(0);
}

void JobList::modify(int row, const std::function<void(JobRow &)> &change)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The callback holds a reference into m_rows, so it must not add or remove rows.
    change(m_rows[row]);
    emit rowChanged(row);
}

void JobList::modifyAll(const std::function<void(int, JobRow &)> &change)
{
    // Two passes, so a listener that reads other rows on rowChanged finds them all changed
    // already.
    for (int i = 0; i < m_rows.size(); ++i)
        change(i, m_rows[i]);
    for (int i = 0; i < m_rows.size(); ++i)
        emit rowChanged(i);
}
