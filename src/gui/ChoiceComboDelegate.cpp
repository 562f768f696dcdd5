// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChoiceComboDelegate.h"

#include "JobTableModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>

// Edits a cell through a combo box whose edit line has the last word: createEditor fills the list
// from the model's ChoicesRole, setEditorData shows the stored text, and setModelData writes back
// whatever text stands there, listed or not. Painting takes the selected look from the name cell
// of the same row.
void ChoiceComboDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (view && view->selectionModel()
        && view->selectionModel()->isSelected(index.siblingAtColumn(JobTableModel::ColName)))
        opt.state |= QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, opt, index);
}

QWidget *ChoiceComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    // Otherwise Enter would add the typed text to this editor's list as a new item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(index.data(JobTableModel::ChoicesRole).toStringList());
    // A pick from the list is stored at once, as a click on a choice would.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo] {
        emit const_cast<ChoiceComboDelegate *>(this)->commitData(combo);
        // Closing comes after the commit, because the view may dispose of a closed editor and
        // setModelData still has to read its text.
        emit const_cast<ChoiceComboDelegate *>(this)->closeEditor(combo);
    });
    return combo;
}

void ChoiceComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const QString value = index.data(Qt::EditRole).toString();
    const int at = combo->findText(value);
    if (at >= 0)
        combo->setCurrentIndex(at);
    // Set last, since setCurrentIndex puts the item's text in the edit line; a value missing from
    // the list (at is -1) is shown this way too.
    combo->setEditText(value);
}

void ChoiceComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    model->setData(index, combo->currentText(), Qt::EditRole);
}

void ChoiceComboDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideRight;
}
