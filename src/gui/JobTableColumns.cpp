// SPDX-License-Identifier: GPL-3.0-or-later
#include "JobTableColumns.h"

#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "ProfileChoices.h"
#include "RunProgress.h"
#include "engine/JobFailure.h"

#include <QEvent>
#include <QHash>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <cmath>

namespace {
using Col = JobTableModel::Column;

// Room around a cell's text: the delegate's margins and a little air.
constexpr int kCellPadding = 16;
// Room for the arrow of an open combo box editor.
constexpr int kEditorArrow = 28;
// File name keeps room for about this many characters ("IMG_20240501_123456.MP4").
constexpr int kNameCharacters = 26;

int widest(const QFontMetrics &metrics, const QStringList &texts)
{
    int width = 0;
    for (const QString &text : texts)
        width = qMax(width, metrics.horizontalAdvance(text));
    return width;
}

// Every text the status column can show: the states, the bar's label and each
// failure. (A damaged source's status names where decoding failed; its length
// varies and it is told whole in the tooltip.)
QStringList statusTexts()
{
    QStringList texts{getLocalString("IDS_TXT_STATUS_WAITING"), getLocalString("IDS_TXT_STATUS_PAUSED"),
                      getLocalString("IDS_TXT_STATUS_CONVERTED"),
                      QStringLiteral("100 % \u00b7 ") + RunProgress::jobText(59 * 60 + 59)};
    for (FailureKind kind : {FailureKind::Encoder, FailureKind::DiskFull, FailureKind::FolderGone,
                             FailureKind::FolderReplaced, FailureKind::SourceGone, FailureKind::Unverified, FailureKind::NotPlaced,
                             FailureKind::NoLength, FailureKind::EncoderMissing}) {
        JobFailure failure;
        failure.kind = kind;
        texts << failure.statusText();
    }
    return texts;
}
}

JobTableColumns::JobTableColumns(QTableView *table) : QObject(table), m_table(table)
{
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(Col::ColName, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    // A long name keeps its end, which tells clips apart (…_0007.MP4).
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_user = QList<int>(Col::ColumnCount, 0);
    measure();
    fit();
    m_table->viewport()->installEventFilter(this);
    if (m_table->model())
        connect(m_table->model(), &QAbstractItemModel::headerDataChanged, this, [this] {
            measure();
            fit();
        });
    connect(header, &QHeaderView::sectionResized, this, &JobTableColumns::userResized);
}

void JobTableColumns::measure()
{
    const QFontMetrics cell(m_table->font());
    const QFontMetrics head(m_table->horizontalHeader()->font());
    auto headerText = [this](int column) {
        return m_table->model() ? m_table->model()->headerData(column, Qt::Horizontal).toString() : QString();
    };
    // A header also holds the sort arrow's room and the section margins.
    const int headerPadding = 2 * m_table->style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    m_wanted = QList<int>(Col::ColumnCount, 0);
    m_minimum = QList<int>(Col::ColumnCount, 0);
    const QHash<int, QStringList> contents{
        {Col::ColDuration, {QStringLiteral("00:00:00.00")}},
        // One track as it is named, and several (the tooltip lists each).
        {Col::ColAudio, {QStringLiteral("AAC"), getLocalString("IDS_TXT_AUDIO_NONE"), QStringLiteral("E-AC-3 5.1 -> AAC"),
                         getLocalString("IDS_TXT_AUDIO_TRACKS").arg(2) + QStringLiteral(" -> AAC")}},
        {Col::ColRes, {QStringLiteral("8192x4320")}},
        {Col::ColCmb, ProfileChoices::qualityChoices()},
        {Col::ColProgress, statusTexts()},
    };
    for (int column = 0; column < Col::ColumnCount; ++column) {
        const int title = head.horizontalAdvance(headerText(column)) + headerPadding;
        const int text = widest(cell, contents.value(column)) + kCellPadding;
        int content = text;
        if (column == Col::ColRes || column == Col::ColCmb)
            content += kEditorArrow;
        if (column == Col::ColCheck || column == Col::ColIm)
            content = 36; // a tick box or a 20 px picture
        m_wanted[column] = qMax(title, content);
        // Short texts of a fixed form (a length, a size) never give way; the
        // audio, quality and status texts do, down to their header.
        const bool fixedForm = column == Col::ColDuration || column == Col::ColRes;
        m_minimum[column] = qMin(m_wanted[column], qMax(fixedForm ? qMax(title, text) : title, 36));
        if (m_user[column] > 0)
            m_wanted[column] = qMax(m_user[column], m_minimum[column]);
    }
    m_nameMinimum = qMax(head.horizontalAdvance(headerText(Col::ColName)) + headerPadding,
                         cell.averageCharWidth() * kNameCharacters + kCellPadding);
}

void JobTableColumns::restore(const QVariantList &widths)
{
    for (int column = 0; column < qMin(int(widths.size()), int(Col::ColumnCount)); ++column) {
        const int width = widths.at(column).toInt();
        if (column != Col::ColName && width > 0)
            m_user[column] = width;
    }
    measure();
    fit();
}

QVariantList JobTableColumns::widths() const
{
    QVariantList list;
    for (int column = 0; column < Col::ColumnCount; ++column)
        list << (column == Col::ColName ? qMax(m_nameMinimum, m_table->horizontalHeader()->sectionSize(column))
                                        : m_wanted[column]);
    return list;
}

bool JobTableColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void JobTableColumns::fit()
{
    QHeaderView *header = m_table->horizontalHeader();
    const int room = m_table->viewport()->width() - m_nameMinimum;
    int wantedSum = 0, aboveMinimum = 0;
    for (int column = 0; column < Col::ColumnCount; ++column) {
        if (column == Col::ColName)
            continue;
        wantedSum += m_wanted[column];
        aboveMinimum += m_wanted[column] - m_minimum[column];
    }
    // The share of what the others have above their minimum that they give up.
    // A table not shown yet has no width of its own: it is fitted once it is.
    const double giveUp = !m_table->isVisible() || wantedSum <= room || aboveMinimum <= 0
        ? 0.0
        : qMin(1.0, double(wantedSum - room) / aboveMinimum);
    m_fitting = true;
    for (int column = 0; column < Col::ColumnCount; ++column) {
        if (column == Col::ColName)
            continue;
        const int width = m_wanted[column] - int(std::ceil((m_wanted[column] - m_minimum[column]) * giveUp));
        if (header->sectionSize(column) != width)
            header->resizeSection(column, width);
    }
    m_fitting = false;
}

void JobTableColumns::userResized(int column, int oldWidth, int newWidth)
{
    Q_UNUSED(oldWidth);
    if (m_fitting || column == Col::ColName || column >= m_wanted.size())
        return;
    // A column dragged wider than leaves File name its minimum stops there.
    if (!m_table->isVisible()) {
        m_wanted[column] = m_user[column] = qMax(m_minimum[column], newWidth);
        emit changedByUser();
        return;
    }
    int others = 0;
    for (int c = 0; c < Col::ColumnCount; ++c)
        if (c != column && c != Col::ColName)
            others += m_table->horizontalHeader()->sectionSize(c);
    const int most = m_table->viewport()->width() - m_nameMinimum - others;
    m_wanted[column] = qMax(m_minimum[column], qMin(newWidth, qMax(most, m_minimum[column])));
    // The widths as they are now are the ones the user works from: the
    // others keep theirs (also where they had given way), so nothing moves
    // the next time the table is fitted.
    for (int c = 0; c < Col::ColumnCount; ++c)
        if (c != Col::ColName)
            m_user[c] = c == column ? m_wanted[c] : (m_wanted[c] = m_table->horizontalHeader()->sectionSize(c));
    if (m_wanted[column] != newWidth) {
        m_fitting = true;
        m_table->horizontalHeader()->resizeSection(column, m_wanted[column]);
        m_fitting = false;
    }
    emit changedByUser();
}
