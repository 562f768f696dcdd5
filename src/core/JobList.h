// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The job list and its row-parallel lists, kept as one vector of rows so that
// entry i of every list always belongs to the same record.

#include "JobRecord.h"
#include "ProgressObject.h"

#include <QObject>
#include <QVector>
#include <functional>

struct JobRow {
    FileInfo record;
    int check = 1;                  // the row's check box, 1 ticked
    QString cmb;                    // profile display name as shown
    QString resolutionForTable;     // output resolution as shown
    ProgressObject progress;
};

class JobList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const JobRow &at(int row) const { return m_rows.at(row); }
    const QVector<JobRow> &rows() const { return m_rows; }

    // Row of a record id: the first row that carries it, or -1.
    int indexOfId(qint32 id) const;
    bool containsId(qint32 id) const { return indexOfId(id) >= 0; }

    void append(const JobRow &row);
    void removeAt(int row);
    void removeLast() { removeAt(m_rows.size() - 1); }
    // Reorders all rows: newOrder[i] is the old index of the row that goes to i.
    void reorder(const QVector<int> &newOrder);
    void clear();

    // Changes one row and tells the views.
    void modify(int row, const std::function<void(JobRow &)> &change);
    // Changes every row at once (resync after an edit, select all).
    void modifyAll(const std::function<void(int, JobRow &)> &change);

signals:
    void aboutToInsert(int row);
    void inserted(int row);
    void aboutToRemove(int row);
    void removed(int row);
    void aboutToReset();
    void reset();
    void rowChanged(int row);
    void countChanged(int count);

private:
    QVector<JobRow> m_rows;
};
