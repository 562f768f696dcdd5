// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window keeps between runs in the settings (group "window"): its
// geometry, the table's column widths and the open-folder-when-finished tick.

#include <QObject>
#include <QRect>
#include <QTimer>

class QCheckBox;
class JobTableColumns;
class QWidget;

class WindowSettings : public QObject {
    Q_OBJECT
public:
    // Restores what was kept, then follows the controls: the tick is saved as
    // soon as it changes, column widths shortly after a resize. The window
    // fits the screen's available area: the first time at the size of its
    // design where that fits, and a remembered geometry brought inside.
    WindowSettings(QWidget *window, JobTableColumns *columns, QCheckBox *openFolderTick);

    // Saves the geometry and the column widths (at the orderly end).
    void save();

    // A window of this size and place moved and shrunk into available.
    static QRect fitted(const QRect &window, const QRect &available);

private:
    void fitScreen(bool restored);
    void saveColumns();
    QWidget *m_window;
    JobTableColumns *m_columns;
    QCheckBox *m_tick;
    QTimer m_columnsTimer;
};
