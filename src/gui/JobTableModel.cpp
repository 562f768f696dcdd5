// SPDX-License-Identifier: GPL-3.0-or-later
#include "JobTableModel.h"

#include "LocalizedStrings.h"
#include "intake/TrackWording.h"

#include "JobList.h"
#include "LocalizedStrings.h"
#include "ProfileChoices.h"
#include "ResolutionOffer.h"
#include "ResolutionText.h"
#include "RunState.h"

#include <QDataStream>
#include <QIcon>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QUuid>

// Presents the shared JobList as a table and turns edits and drops into list changes or signals.
// The list, the choices and the run state are held by reference, so they must outlive the model.
// Changes to the list come back through the signals connected here and are passed on to the views,
// which is why setData() emits no dataChanged itself. An edit goes to the row first and is then
// copied into the records. Drops move and add nothing here: they are checked and handed on as
// signals. The run state is read at each call, so it locks edits and drops at once.
JobTableModel::JobTableModel(JobList &jobs, const ProfileChoices &choices, const RunState &state, QObject *parent)
    : QAbstractTableModel(parent), m_jobs(jobs), m_choices(choices), m_state(state),
      m_dragToken(QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
    // Column 0 and the row-button column keep the layout's (empty) headers.
    m_headers = QStringList(ColumnCount, QString());
    // Qt wants beginInsertRows() before the list grows and endInsertRows() after, so the list has
    // to emit this pair around the change itself. Rows come and go one at a time: first and last
    // are the same index.
    connect(&jobs, &JobList::aboutToInsert, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&jobs, &JobList::inserted, this, [this] { endInsertRows(); });
    connect(&jobs, &JobList::aboutToRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&jobs, &JobList::removed, this, [this] { endRemoveRows(); });
    connect(&jobs, &JobList::aboutToReset, this, [this] { beginResetModel(); });
    connect(&jobs, &JobList::reset, this, [this] { endResetModel(); });
    // A changed row is announced over its full width, since one change can show in several cells,
    // such as the progress text and the button picture.
    connect(&jobs, &JobList::rowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    });
}

int JobTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children: under a valid parent the count must be 0, or views would treat
    // cells as tree nodes.
    return parent.isValid() ? 0 : m_jobs.size();
}

int JobTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JobTableModel::data(const QModelIndex &index, int role) const
{
    // A view may still ask with an index from before a removal, so the row is checked against the
    // present size before at() is called.
    if (!index.isValid() || index.row() >= m_jobs.size())
        return {};
    const JobRow &row = m_jobs.at(index.row());
    const FileInfo &r = row.record;
    // A failed row says why: "Failed: drive full" in its status cell, the whole story as its tooltip.
    const bool failedWithReason = row.progress.statusString == STATFL && !row.progress.failureText.isEmpty();
    // Tested before the column switch, so the failure story wins over the other tooltips in every
    // column. The name cell still puts the source path on a line above it.
    if (role == Qt::ToolTipRole && failedWithReason)
        return index.column() == ColName ? r.srcpath + QLatin1Char('\n') + row.progress.failureTooltip
                                         : row.progress.failureTooltip;
    // A row converted before names its output.
    if (role == Qt::ToolTipRole && !r.convertedBefore.isEmpty() && !r.convertAgain
        && (index.column() == ColProgress || index.column() == ColName))
        return getLocalString("IDS_TXT_CONVERTED_BEFORE_TIP").arg(r.convertedBefore);
    switch (index.column()) {
    case ColCheck:
        if (role == Qt::CheckStateRole)
            return row.check ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole)
            return getLocalString("IDS_TXT_TICK_TIP");
        break;
    case ColName:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return role == Qt::ToolTipRole ? r.srcpath : r.name;
        break;
    case ColDuration:
        if (role == Qt::DisplayRole)
            return r.duration;
        break;
    case ColAudio:
        // The record keeps "None" (anything but AAC) as the engine reads it; the cell says it in the user's language.
        if (role == Qt::DisplayRole)
            return r.audio == NONE_TEXT ? getLocalString("IDS_TXT_AUDIO_NONE") : r.audio;
        if (role == Qt::ToolTipRole)
            return audioToolTip(r.tracks);
        break;
    case ColRes:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.resolutionForTable;
        // A record with no resolution ID asks for its choices with 0.
        if (role == ChoicesRole)
            return ResolutionOffers::choicesFor(m_choices, r.geometry, r.resolutionID.value_or(0));
        break;
    case ColCmb:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.cmb;
        if (role == ChoicesRole)
            return ProfileChoices::qualityChoices();
        break;
    case ColProgress:
        // ProgressCellDelegate paints this text first and the ProgressRole status over it. With a
        // failure reason the cell text stays empty, or the two would overlap.
        if (role == Qt::DisplayRole)
            return failedWithReason ? QString() : r.progress;
        // The whole text where the cell cuts it short ("Converted with decoding errors: ...").
        if (role == Qt::ToolTipRole && !r.progress.isEmpty())
            return r.progress;
        // The list is read by position in ProgressCellDelegate: status or failure text, filled
        // fraction, bar label, paused flag. A change of order or length here has to be made there
        // too.
        if (role == ProgressRole) {
            // A paused row keeps its bar where it stopped, labelled as paused.
            if (r.status == STATPS && !row.progress.barText.isEmpty())
                return QVariantList{row.progress.statusString, row.progress.progress,
                                    QStringLiteral("%1 \u00b7 %2").arg(getLocalString("IDS_TXT_STATUS_PAUSED"), row.progress.barText),
                                    true};
            return QVariantList{failedWithReason ? row.progress.failureText : row.progress.statusString,
                                row.progress.progress, row.progress.barLabel(), false};
        }
        break;
    case ColIm:
        if (role == ImageNameRole)
            return r.image;
        if (role == Qt::DecorationRole)
            return QIcon(QStringLiteral(":/images/") + r.image);
        // The button shows a picture only: its tooltip (and accessible name) says what it does.
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
            // The picture name doubles as the button's state, so picture and tooltip cannot
            // disagree. Another picture gets no text.
            if (r.image == IMG_PAUSE)
                return getLocalString("IDS_TXT_TIP_PAUSE");
            if (r.image == IMG_PLAY)
                return getLocalString("IDS_TXT_TIP_RESUME");
            if (r.image == IMG_CLOSE)
                return getLocalString("IDS_TXT_TIP_REMOVE");
        }
        break;
    }
    return {};
}

QString JobTableModel::audioToolTip(const StreamInventory &tracks)
{
    // One line per audio track, then what the output cannot hold.
    QStringList lines;
    for (int i = 0; i < tracks.audio.size(); ++i) {
        const AudioTrack &a = tracks.audio.at(i);
        // The track name goes in with the last arg(), so a percent sign inside it is not taken for
        // a placeholder. Numbers start at 1 for the reader, while the index starts at 0.
        QString line = QStringLiteral("%1: %2").arg(i + 1).arg(TrackWording::trackName(a));
        // The layout is added for one or two channels only. A second track with 2 channels, layout
        // "stereo" and language "eng" reads "2: NAME stereo (eng)".
        if (a.channels > 0 && a.channels <= 2)
            line += QLatin1Char(' ') + a.layout;
        // "und" is the ISO 639 code for an undetermined language and would tell the user nothing.
        if (!a.language.isEmpty() && a.language != QLatin1String("und"))
            line += QStringLiteral(" (%1)").arg(a.language);
        lines << line.trimmed();
    }
    if (const QString leftOut = TrackWording::leftOutText(tracks); !leftOut.isEmpty())
        lines << leftOut;
    return lines.join(QLatin1Char('\n'));
}

Qt::ItemFlags JobTableModel::flags(const QModelIndex &index) const
{
    // The empty area below the rows has no valid index. It must accept drops too, or nothing could
    // be dropped into an empty table.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    switch (index.column()) {
    case ColCheck:
        // The tick stays usable during a run; only the two columns below are locked.
        f |= Qt::ItemIsUserCheckable;
        break;
    case ColRes:
    case ColCmb:
        // Resolution and quality cannot change while a run is in progress.
        if (m_state.isConversionRunning)
            f &= ~Qt::ItemIsEnabled;
        else
            f |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return f;
}

bool JobTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_jobs.size())
        return false;
    // Each case below checks its role and value and returns false before touching the list. Only
    // an accepted edit reaches the resynchronising step and editStored().
    const int r = index.row();
    switch (index.column()) {
    case ColCheck:
        if (role != Qt::CheckStateRole)
            return false;
        // Only Qt::Checked counts as a tick; a partly checked value is stored as 0.
        m_jobs.modify(r, [&](JobRow &row) { row.check = value.toInt() == Qt::Checked ? 1 : 0; });
        break;
    case ColCmb:
        // flags() already locks the cell during a run, but an editor opened before the start can
        // still deliver its value, so the run state is tested again.
        if (role != Qt::EditRole || m_state.isConversionRunning)
            return false;
        m_jobs.modify(r, [&](JobRow &row) { row.cmb = value.toString(); });
        break;
    case ColRes: {
        if (role != Qt::EditRole || m_state.isConversionRunning)
            return false;
        // A size the encoder cannot make is refused here, not later as an
        // encoder error; the row keeps what it had.
        const QString typed = value.toString();
        if (!ResolutionText::parse(typed)) {
            emit resolutionRefused(typed);
            return false;
        }
        // The text is kept as typed apart from outer blanks; the parsed size serves only as the
        // test.
        m_jobs.modify(r, [&](JobRow &row) { row.resolutionForTable = typed.trimmed(); });
        break;
    }
    default:
        return false;
    }
    // Whatever was edited, every record follows its row's lists again.
    m_jobs.modifyAll([this](int, JobRow &row) {
        row.record.check = row.check;
        row.record.resolution = row.resolutionForTable;
        // The row holds the display name, the record the profile looked up from it. A change to
        // cmb alone would leave the record with the old profile until this runs.
        row.record.profile = m_choices.profileForDisplayName(row.cmb);
    });
    emit editStored();
    return true;
}

QVariant JobTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return m_headers.at(section);
    // What a tick does, where the user looks for it: it is no "convert this".
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == ColCheck)
        return getLocalString("IDS_TXT_TICK_TIP");
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Only the display text of the horizontal headers can be set. The texts start empty and live in
// m_headers, where headerData() reads them.
bool JobTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::DropActions JobTableModel::supportedDropActions() const
{
    // Link is accepted for drops from outside, though a drag that starts here offers only move and
    // copy.
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions JobTableModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList JobTableModel::mimeTypes() const
{
    // mimeData() writes only the first of these; the other two are for drops from other programs.
    return {kRowMimeType, QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

QMimeData *JobTableModel::mimeData(const QModelIndexList &indexes) const
{
    // The view passes one index per selected cell, so a fully selected row turns up eight times.
    // Rows are kept once and sorted, whatever order they were selected in: 4 then 1 becomes 1, 4.
    QList<int> rows;
    for (const QModelIndex &i : indexes)
        if (!rows.contains(i.row()))
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // ownDraggedRows() reads the token and the rows back in this same order, so both sides must
    // change together.
    out << m_dragToken << rows;
    auto *mime = new QMimeData;
    mime->setData(kRowMimeType, bytes);
    return mime;
}

std::optional<QList<int>> JobTableModel::ownDraggedRows(const QMimeData *data) const
{
    QByteArray token;
    QList<int> rows;
    QDataStream in(data->data(kRowMimeType));
    in >> token >> rows;
    // Data without our format is empty, which makes the stream report an error, so it ends here as
    // well. A foreign token means the row numbers count in another model's list.
    if (in.status() != QDataStream::Ok || token != m_dragToken)
        return std::nullopt;
    return rows;
}

bool JobTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    // Rows dragged from another window are refused; every other proposal is
    // allowed, and acceptance is decided at the drop.
    return !data || !data->hasFormat(kRowMimeType) || ownDraggedRows(data).has_value();
}

bool JobTableModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent)
{
    // canDropMimeData() does not look at the run state, so a drop during a run is turned away
    // here.
    if (!data || m_state.isConversionRunning)
        return false;
    // Qt passes -1 when the drop is on a cell or on empty space rather than between rows. With 5
    // rows, a drop on row 3 gives 3 and one below the last row gives 5, the end of the list.
    if (row < 0)
        row = parent.isValid() ? parent.row() : m_jobs.size();
    if (data->hasFormat(kRowMimeType)) {
        const std::optional<QList<int>> rows = ownDraggedRows(data);
        if (!rows)
            return false; // another window's rows
        emit rowsDropped(*rows, row);
        // The move is done here already: returning false keeps the view from
        // removing the "source" rows a second time.
        return false;
    }
    // Comes before the text test, because file managers often send plain text along with the URLs.
    if (data->hasUrls()) {
        QStringList paths;
        // URLs that are not local files are left out, so the receiver can get an empty list.
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        emit filesDropped(paths);
        return false;
    }
    if (data->hasText()) {
        (void)data->text(); // read and not used
        emit textDropped();
        return true;
    }
    return false;
}

void JobTableModel::reloadData()
{
    // An empty table has no last row to name. dataChanged is used rather than a reset, so
    // selection and scroll position survive.
    if (m_jobs.size() > 0)
        emit dataChanged(index(0, 0), index(m_jobs.size() - 1, ColumnCount - 1));
}
