// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress of the file being converted, on standard error (standard
// output carries the results). On a terminal one line is redrawn in place
// (percentage, speed, time left), fitted to the terminal's width and drawn
// only when its text changes; otherwise, or for TERM=dumb, plain lines are
// written, one at the start and one when a quarter more is done.

#include "TimeLeftEstimate.h"

#include <QElapsedTimer>
#include <QString>

class ProgressLine {
public:
    explicit ProgressLine(bool terminal) : m_terminal(terminal) {}

    // Whether standard error is a terminal that can redraw a line.
    static bool standardErrorRedraws();

    // A new file: counter is "[i/n]".
    void begin(const QString &counter, const QString &name);
    // The encoder's position and the file's length, in seconds; percent as the row shows it.
    void update(qint64 percent, double positionSeconds, double totalSeconds);
    // The file is done: its line leaves the screen.
    void finish();
    // Takes the progress line off the screen before other text is printed; the
    // next update draws it again.
    void clear();

    // "  43 %  1.20x  0:05 left": the speed once the encoder has been at it for
    // a moment (its average so far, then the estimate's own), and the file's
    // time left once the estimate (TimeLeftEstimate) has one.
    static QString tailText(qint64 percent, double positionSeconds, double elapsedSeconds,
                            const TimeLeftEstimate &estimate);
    // "1:05", "1:02:03".
    static QString clockText(double seconds);
    // "counter name tail" in fewer than width columns, the name shortened in
    // its middle when it does not fit.
    static QString fitted(const QString &counter, const QString &name, const QString &tail, int width);
    // The columns of the terminal on standard error (COLUMNS, else 80, when it tells none).
    static int terminalWidth();

private:
    bool m_terminal;
    bool m_drawn = false;
    QString m_counter;
    QString m_name;
    QString m_lastText;
    QElapsedTimer m_clock;
    TimeLeftEstimate m_estimate;
    qint64 m_lastQuarter = 0;
};
