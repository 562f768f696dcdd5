// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowButtonDelegate.h"

#include "JobTableModel.h"

#include <QPainter>
#include <QPixmap>

void RowButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    base.features &= ~QStyleOptionViewItem::HasDecoration;
    base.state &= ~QStyle::State_HasFocus; // the style's dotted mark is barely visible: ours below
    QStyledItemDelegate::paint(painter, base, QModelIndex()); // selection background only
    const QString name = index.data(JobTableModel::ImageNameRole).toString();
    const QPixmap picture(QStringLiteral(":/images/") + name);
    if (picture.isNull())
        return;
    const int side = qMin(20, qMin(option.rect.width(), option.rect.height()) - 4);
    QRect target(0, 0, side, side);
    target.moveCenter(option.rect.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, picture);
    if (option.state & QStyle::State_HasFocus) {
        // Space or Enter presses the focused button: a clear ring says which one,
        // in the highlight colour (the text colour on a selected row, whose
        // background already is the highlight).
        const bool selected = option.state & QStyle::State_Selected;
        QPen ring(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight), 2);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(target).adjusted(-2.5, -2.5, 2.5, 2.5), 4, 4);
    }
    painter->restore();
}
