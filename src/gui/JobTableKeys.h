// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keyboard for the job table: Space or Enter on the row-button cell acts as a
// click on it, Delete asks to remove the selected rows. An open cell editor has
// the focus and keeps its keys.

#include <QObject>

class QTableView;

class JobTableKeys : public QObject {
    Q_OBJECT
public:
    // Watches table's key presses; lives as long as the table.
    JobTableKeys(QTableView *table, int buttonColumn);

signals:
    void rowButtonPressed(int row);
    void deletePressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_table;
    int m_buttonColumn;
};
