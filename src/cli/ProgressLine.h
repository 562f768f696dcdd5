#pragma once
// One line per file on standard output. On a terminal the line of the file
// being converted is redrawn in place (percentage, speed, time left); otherwise
// plain lines are written, one when a quarter more is done.

#include <QElapsedTimer>
#include <QString>

class ProgressLine {
public:
    explicit ProgressLine(bool terminal) : m_terminal(terminal) {}

    // A new file: label is "[i/n] name".
    void begin(const QString &label);
    // The encoder's position and the file's length, in seconds; percent as the row shows it.
    void update(qint64 percent, double positionSeconds, double totalSeconds);
    // The file's result line replaces its progress line.
    void finish(const QString &line);
    // Takes the progress line off the screen before other text is printed; the
    // next update draws it again.
    void clear();

    // "1:05", "1:02:03".
    static QString clockText(double seconds);

private:
    bool m_terminal;
    bool m_drawn = false;
    QString m_label;
    QElapsedTimer m_clock;
    qint64 m_lastQuarter = 0;
};
