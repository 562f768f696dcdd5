// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressCellDelegate.h"

#include "JobTableModel.h"

#include <QPainter>

void ProgressCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A status reads from its beginning: what is cut is its end, marked "…"
    // (the whole text is the cell's tooltip).
    option->textElideMode = Qt::ElideRight;
    // A paused row's bar says "Paused" itself: the word is not drawn under it too.
    if (index.data(JobTableModel::ProgressRole).toList().value(3).toBool())
        option->text.clear();
}

void ProgressCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index); // the record's "progress" text

    const QVariantList progress = index.data(JobTableModel::ProgressRole).toList();
    if (progress.size() < 3)
        return;
    const QString status = progress.at(0).toString();
    const bool pausedBar = progress.value(3).toBool();
    const double fill = progress.at(1).toDouble();
    const QString barText = progress.at(2).toString();
    const QRect overlay = overlayRect(option.rect);

    // On the selection colour the blue bar would vanish: there the bar is a
    // light veil with an outline, both in the selection's text colour.
    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColor = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

    painter->save();
    painter->setClipRect(option.rect);
    if (status == QLatin1String("Converting") || pausedBar) {
        QFont font = option.font;
        font.setPointSize(9);
        painter->setFont(font);
        painter->setPen(textColor);
        painter->drawText(overlay, Qt::AlignCenter,
                          painter->fontMetrics().elidedText(barText, Qt::ElideRight, overlay.width()));
        QRect bar = overlay;
        bar.setWidth(int(overlay.width() * fill)); // not clamped: the clip cuts it at the edge
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->fillRect(bar, selected ? selectedBarColor(textColor) : barColor());
        if (selected) {
            painter->setPen(textColor);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(overlay.adjusted(0, 0, -1, -1));
        }
    } else if (!status.isEmpty()) {
        painter->setPen(textColor);
        painter->drawText(overlay, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(status, Qt::ElideRight, overlay.width()));
    }
    painter->restore();
}
