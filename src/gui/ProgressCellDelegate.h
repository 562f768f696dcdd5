// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints the status cell: the record's status text, with the row's progress
// laid over it: the status word, or while converting a translucent bar
// behind the centred "N %" text. A text wider than the cell keeps its
// beginning and ends in "…".

#include <QColor>
#include <QStyledItemDelegate>

class ProgressCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The overlay: 5 points free at the top, 3 at the bottom and 5 at the right.
    static QRect overlayRect(const QRect &cell) { return cell.adjusted(0, 5, -5, -3); }
protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

public:
    static QColor barColor() { return QColor(28, 162, 230, 128); }
    // The bar on a selected row: the selection's text colour, half covering the highlight.
    static QColor selectedBarColor(QColor text)
    {
        text.setAlpha(115);
        return text;
    }
};
