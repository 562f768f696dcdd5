// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An editable combo box over a cell's choices (ChoicesRole); a typed text is
// stored as typed.

#include <QStyledItemDelegate>

class ChoiceComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // A cell locked during a run cannot be selected itself; it still shows its row's selection.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // A quality or size too long for its cell keeps its beginning ("Normal (smal…").
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
