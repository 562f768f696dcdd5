#include "ProgressCellDelegate.h"

#include "JobTableModel.h"

#include <QPainter>

void ProgressCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index); // the record's "progress" text

    const QVariantList progress = index.data(JobTableModel::ProgressRole).toList();
    if (progress.size() != 3)
        return;
    const QString status = progress.at(0).toString();
    const double fill = progress.at(1).toDouble();
    const QString barText = progress.at(2).toString();
    const QRect overlay = overlayRect(option.rect);

    painter->save();
    painter->setClipRect(option.rect);
    if (status == QLatin1String("Converting")) {
        QFont font = option.font;
        font.setPointSize(9);
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(overlay, Qt::AlignCenter, barText);
        QRect bar = overlay;
        bar.setWidth(int(overlay.width() * fill)); // not clamped: the clip cuts it at the edge
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->fillRect(bar, barColor());
    } else if (!status.isEmpty()) {
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(overlay, Qt::AlignLeft | Qt::AlignVCenter, status);
    }
    painter->restore();
}
