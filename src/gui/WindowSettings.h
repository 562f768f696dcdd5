#pragma once
// What the window keeps between runs in the settings (group "window"): its
// geometry, the table's column widths and the open-folder-when-finished tick.

#include <QObject>
#include <QTimer>

class QCheckBox;
class QHeaderView;
class QWidget;

class WindowSettings : public QObject {
    Q_OBJECT
public:
    // Restores what was kept, then follows the controls: the tick is saved as
    // soon as it changes, column widths shortly after a resize.
    WindowSettings(QWidget *window, QHeaderView *header, QCheckBox *openFolderTick);

    // Saves the geometry and the column widths (at the orderly end).
    void save();

private:
    void saveColumns();
    QWidget *m_window;
    QHeaderView *m_header;
    QCheckBox *m_tick;
    QTimer m_columnsTimer;
};
