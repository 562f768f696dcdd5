#pragma once
// The progress of several files converted at once, on standard error: on a
// terminal one line per running file, redrawn in place below the results;
// otherwise plain lines (a file's start and each quarter done). The slots'
// questions hold the display (from their own threads) so a question is never
// drawn over.

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QVector>

class SlotProgress {
public:
    SlotProgress(int slotCount, bool terminal);

    void begin(int slot, const QString &label);
    // The encoder's position and the file's length in seconds; percent as the row shows it.
    void update(int slot, qint64 percent, double positionSeconds, double totalSeconds);
    void end(int slot);
    // Takes the lines off the screen (before a result line is printed); redraw() puts them back.
    void clear();
    void redraw();
    // A question is open: nothing is drawn until it has been answered. Any thread.
    void hold();
    void release();

private:
    struct Line {
        QString label;   // empty: the slot is idle
        QString text;
        QElapsedTimer clock;
        qint64 lastQuarter = 0;
    };
    void clearLocked();
    void drawLocked();

    QMutex m_mutex;
    bool m_terminal;
    bool m_held = false;
    int m_drawn = 0; // lines on the screen
    QVector<Line> m_lines;
};
