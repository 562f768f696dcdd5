#include "RowButtonDelegate.h"

#include "JobTableModel.h"

#include <QPainter>
#include <QPixmap>

void RowButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    base.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyledItemDelegate::paint(painter, base, QModelIndex()); // selection background only
    const QString name = index.data(JobTableModel::ImageNameRole).toString();
    const QPixmap picture(QStringLiteral(":/images/") + name);
    if (picture.isNull())
        return;
    const int side = qMin(20, qMin(option.rect.width(), option.rect.height()) - 4);
    QRect target(0, 0, side, side);
    target.moveCenter(option.rect.center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, picture);
}
