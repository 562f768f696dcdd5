// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints the row button's picture centred in its cell, with a ring round it
// when it has the keyboard focus; clicks are the table's.

#include <QStyledItemDelegate>

class RowButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
