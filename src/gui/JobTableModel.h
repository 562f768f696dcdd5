// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The job table's model over the job list: one row per record, eight columns.

#include <QAbstractTableModel>
#include <QStringList>
#include <optional>

class JobList;
class ProfileChoices;
struct RunState;
struct StreamInventory;

class JobTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColCheck = 0, ColName, ColDuration, ColAudio, ColRes, ColCmb, ColProgress, ColIm, ColumnCount };
    enum Role { ProgressRole = Qt::UserRole + 1, ChoicesRole, ImageNameRole };

    JobTableModel(JobList &jobs, const ProfileChoices &choices, const RunState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

    // Drag and drop: rows dragged inside the table, files from a file manager.
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

    // Re-reads every cell (the run flag changes what can be edited).
    void reloadData();

signals:
    // An edit was stored and every record resynchronised.
    void editStored();
    // A drop: rows to move before `row`, or file paths to add. The controller decides.
    void rowsDropped(const QList<int> &rows, int row);
    void filesDropped(const QStringList &paths);
    void textDropped();
    // A typed resolution that is no valid size was refused; nothing changed.
    void resolutionRefused(const QString &typed);

public:
    // The Audio cell's tooltip: each audio track, and what the output leaves out.
    static QString audioToolTip(const StreamInventory &tracks);

private:
    // The rows of a row drag, when it was started by this model; nullopt otherwise.
    std::optional<QList<int>> ownDraggedRows(const QMimeData *data) const;

    JobList &m_jobs;
    const ProfileChoices &m_choices;
    const RunState &m_state;
    QStringList m_headers;
    // Marks this model's row drags, so that rows from another window (whose
    // indexes mean other jobs) are never taken for our own.
    const QByteArray m_dragToken;
};

inline const QString kRowMimeType = QStringLiteral("application/x-reelvane-rows");
