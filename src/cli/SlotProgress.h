// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress of the files being converted, on standard error. On a terminal
// one line per running file, below the results: a single line is redrawn in
// place as ProgressLine draws it (fitted to the width, drawn only when its text
// changes), several are redrawn as a block. Otherwise plain lines (a file's
// start and each quarter done). The slots' questions hold the display (from
// their own threads) so a question is never drawn over.

#include "run/AbortablePrompter.h"

#include "TimeLeftEstimate.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QVector>

class SlotProgress : public QuestionHold {
public:
    // slotCount: the lines to start with; a higher slot number adds lines.
    SlotProgress(int slotCount, bool terminal);

    // label: "[i/n] name". A label that is not final yet (the count of files is
    // still unknown) is not written into the plain lines, which stay: the
    // caller writes the file's start line later (startLine).
    void begin(int slot, const QString &label, bool labelFinal = true);
    // The encoder's position and the file's length in seconds; percent as the row shows it.
    void update(int slot, qint64 percent, double positionSeconds, double totalSeconds);
    void end(int slot);
    // The running file's final label; the rest of its line stays. Without a
    // terminal, the quarter it reached meanwhile is written now.
    void relabel(int slot, const QString &label);
    // The plain start line of a file that began before its label was final.
    void startLine(const QString &label);
    // Takes the lines off the screen (before a result line is printed); redraw() puts them back.
    void clear();
    void redraw();
    // A question is open: nothing is drawn until it has been answered. Any thread.
    void hold() override;
    void release() override;
    // A question is open now. Any thread.
    bool isHeld();

private:
    struct Line {
        QString label;   // empty: the slot is idle
        QString tail;    // "  43 %  1.20x  0:05 left"
        bool labelFinal = true;
        qint64 percent = 0;
        QElapsedTimer clock;
        TimeLeftEstimate estimate; // the file's own time left
        qint64 lastQuarter = 0;
    };
    void clearLocked();
    void drawLocked();
    void plainLineLocked(const Line &line);

    QMutex m_mutex;
    bool m_terminal;
    bool m_held = false;
    int m_blockLines = 0;    // lines of a block on the screen
    bool m_single = false;   // one line drawn in place, not ended by a newline
    QString m_singleText;
    QVector<Line> m_lines;
};
