// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressLine.h"

#include "Console.h"
#include "LocalizedStrings.h"

#include <cmath>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Back to the first column, then erase to the end of the line, so a shorter text leaves nothing of
// a longer one behind.
const QString kEraseLine = QStringLiteral("\r\x1b[K");
constexpr int kDefaultWidth = 80;
}

bool ProgressLine::standardErrorRedraws()
{
    // A dumb terminal does not know the erase sequence, so it gets plain lines as a file or pipe
    // does.
    return ::isatty(STDERR_FILENO) == 1 && qgetenv("TERM") != "dumb";
}

int ProgressLine::terminalWidth()
{
    // Asked at each drawing, so a resized window is followed.
    struct winsize size {};
    // Some terminals report 0 columns; then COLUMNS is asked, and last the default is used.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : kDefaultWidth;
}

QString ProgressLine::clockText(double seconds)
{
    // Rounded up, so 0.3 seconds left reads "0:01" and not "0:00"; 3725 seconds read "1:02:05".
    const qint64 s = qint64(std::ceil(std::max(0.0, seconds)));
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString ProgressLine::fitted(const QString &counter, const QString &name, const QString &tail, int width)
{
    // A line as wide as the terminal would wrap on some terminals: one column less.
    const int room = width - 1;
    const QString whole = counter + QLatin1Char(' ') + name + tail;
    if (whole.size() <= room)
        return whole;
    // With a width of 40, a counter of 5 characters and a tail of 6, the name gets 39 - 5 - 1 - 6
    // = 27 columns.
    const qsizetype forName = room - counter.size() - 1 - tail.size();
    constexpr qsizetype kShortestName = 5;
    if (forName < kShortestName) {
        // Too narrow for all of it: the speed and the time left go before the percentage.
        const qsizetype speedAt = tail.indexOf(QStringLiteral("  "), 2);
        // The tail starts with two blanks, so the search begins behind them. A tail cut to "  45
        // %" has no further double blank, so this call repeats once at most.
        if (speedAt > 0)
            return fitted(counter, name, tail.left(speedAt), width);
        return whole.left(room);
    }
    // One column goes to the ellipsis, and an odd one to the end of the name: 10 columns show 4
    // characters, the ellipsis and 5 more.
    const qsizetype head = (forName - 1) / 2;
    const qsizetype end = forName - 1 - head;
    return counter + QLatin1Char(' ') + name.left(head) + QChar(0x2026) + name.right(end) + tail;
}

QString ProgressLine::tailText(qint64 percent, double positionSeconds, double elapsedSeconds,
                              const TimeLeftEstimate &estimate)
{
    // Each part begins with two blanks, because fitted() finds the place to cut by them.
    QString tail = QStringLiteral("  %1 %").arg(percent);
    std::optional<double> rate = estimate.rate(); // seconds of movie per second of wall time
    // Until the estimate has a rate, the average since begin() serves: 30 seconds of movie in 12
    // give "2.50x". The first 0.2 seconds are skipped, as so small a divisor would give wild
    // numbers.
    if (!rate && positionSeconds > 0 && elapsedSeconds > 0.2)
        rate = positionSeconds / elapsedSeconds;
    if (rate)
        tail += QStringLiteral("  %1x").arg(*rate, 0, 'f', 2);
    if (const std::optional<double> left = estimate.secondsLeft(); left && *left > 0.0)
        tail += QStringLiteral("  ") + getLocalString("IDS_CLI_TIME_LEFT").arg(clockText(*left));
    return tail;
}

void ProgressLine::begin(const QString &counter, const QString &name)
{
    clear();
    m_counter = counter;
    m_name = name;
    m_lastText.clear();
    m_clock.start();
    m_estimate.reset();
    m_lastQuarter = 0;
    if (!m_terminal)
        Console::progressLine(m_counter + QLatin1Char(' ') + m_name + QStringLiteral("  0 %"));
}

void ProgressLine::update(qint64 percent, double positionSeconds, double totalSeconds)
{
    // No name means that no file is in progress, so an update that comes after finish() draws
    // nothing.
    if (m_name.isEmpty())
        return;
    m_estimate.position(positionSeconds, totalSeconds, m_clock.elapsed() / 1000.0);
    const QString tail = tailText(percent, positionSeconds, m_clock.elapsed() / 1000.0, m_estimate);
    if (m_terminal) {
        const QString text = fitted(m_counter, m_name, tail, terminalWidth());
        // The same text is not written twice, unless clear() has erased it in between.
        if (m_drawn && text == m_lastText)
            return;
        Console::progress(kEraseLine + text);
        m_lastText = text;
        m_drawn = true;
        return;
    }
    // Without redrawing, a line is printed only when a new quarter is reached: a jump from 20 to
    // 80 percent prints one line, and 100 prints none.
    const qint64 quarter = percent / 25;
    if (quarter > m_lastQuarter && percent < 100) {
        m_lastQuarter = quarter;
        Console::progressLine(m_counter + QLatin1Char(' ') + m_name + tail);
    }
}

void ProgressLine::finish()
{
    clear();
    m_name.clear();
}

void ProgressLine::clear()
{
    // Erases only what was drawn. The name stays, so the next update draws the line again.
    if (m_terminal && m_drawn)
        Console::progress(kEraseLine);
    m_drawn = false;
}
