// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widths of the job table's columns. Each column but File name is as wide
// as the longest text it can show in the current language (or as the user
// dragged it); File name takes the rest, and never less than its minimum:
// when the table is too narrow, the other columns give way, each in
// proportion to what it has above its own minimum.

#include <QList>
#include <QObject>
#include <QVariantList>

class QTableView;

class JobTableColumns : public QObject {
    Q_OBJECT
public:
    // Sets the header's modes and the default widths; call once the model is set.
    // The widths follow the header texts whenever they change (the language).
    explicit JobTableColumns(QTableView *table);

    // Widths by position, as widths() gave them; a list from a version with
    // other columns fits what it can. File name keeps taking the spare width.
    void restore(const QVariantList &widths);
    // What to keep: the widths the columns want, File name at least its minimum.
    QVariantList widths() const;

    int nameMinimum() const { return m_nameMinimum; }
    // The width a column takes when there is room for it.
    int wanted(int column) const { return m_wanted.value(column); }
    // The narrowest a column gets: its header, or its content where that is shorter.
    int minimum(int column) const { return m_minimum.value(column); }

signals:
    // The user changed a width (not the table's own fitting).
    void changedByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void measure();
    void fit();
    void userResized(int column, int oldWidth, int newWidth);

    QTableView *m_table;
    QList<int> m_user;    // the width the user chose (dragged, or kept from before); 0: none
    QList<int> m_wanted;
    QList<int> m_minimum;
    int m_nameMinimum = 0;
    bool m_fitting = false;
};
