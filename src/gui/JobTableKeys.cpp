// SPDX-License-Identifier: GPL-3.0-or-later
#include "JobTableKeys.h"

#include <QKeyEvent>
#include <QTableView>

// Turns key presses on the table into signals through an event filter, which sees them before the
// table does. Returning true uses the key up; false leaves it to the table's own handling.
JobTableKeys::JobTableKeys(QTableView *table, int buttonColumn)
    : QObject(table), m_table(table), m_buttonColumn(buttonColumn)
{
    table->installEventFilter(this);
}

bool JobTableKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_table || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the keypad carries KeypadModifier, so that one is allowed; with Shift, Ctrl or Alt
    // the key stays the table's.
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QModelIndex current = m_table->currentIndex();
        if (!current.isValid() || current.column() != m_buttonColumn)
            return false;
        emit rowButtonPressed(current.row());
        return true;
    }
    case Qt::Key_Delete:
        emit deletePressed();
        return true;
    default:
        return false;
    }
}
