#include "SlotProgress.h"

#include "Console.h"
#include "LocalizedStrings.h"
#include "ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// A line longer than the terminal would wrap and leave the block taller than counted.
int terminalWidth()
{
    winsize size{};
    return ::ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
}
}

SlotProgress::SlotProgress(int slotCount, bool terminal) : m_terminal(terminal), m_lines(slotCount) {}

void SlotProgress::begin(int slot, const QString &label)
{
    QMutexLocker lock(&m_mutex);
    Line &line = m_lines[slot];
    line.label = label;
    line.text = label + QStringLiteral("  0 %");
    line.clock.start();
    line.lastQuarter = 0;
    if (m_terminal) {
        drawLocked();
        return;
    }
    if (!m_held)
        Console::errLine(line.text);
}

void SlotProgress::update(int slot, qint64 percent, double positionSeconds, double totalSeconds)
{
    QMutexLocker lock(&m_mutex);
    Line &line = m_lines[slot];
    if (line.label.isEmpty())
        return;
    const double elapsed = line.clock.elapsed() / 1000.0;
    QString text = line.label + QStringLiteral("  %1 %").arg(percent);
    if (positionSeconds > 0 && elapsed > 0.2) {
        const double speed = positionSeconds / elapsed; // seconds of movie per second of wall time
        text += QStringLiteral("  %1x").arg(speed, 0, 'f', 2);
        if (totalSeconds > positionSeconds)
            text += QStringLiteral("  ")
                    + getLocalString("IDS_CLI_TIME_LEFT").arg(ProgressLine::clockText((totalSeconds - positionSeconds) / speed));
    }
    line.text = text;
    if (m_terminal) {
        drawLocked();
        return;
    }
    const qint64 quarter = percent / 25;
    if (quarter > line.lastQuarter && percent < 100 && !m_held) {
        line.lastQuarter = quarter;
        Console::errLine(text);
    }
}

void SlotProgress::end(int slot)
{
    QMutexLocker lock(&m_mutex);
    m_lines[slot] = Line{};
    if (m_terminal)
        drawLocked();
}

void SlotProgress::clear()
{
    QMutexLocker lock(&m_mutex);
    clearLocked();
}

void SlotProgress::redraw()
{
    QMutexLocker lock(&m_mutex);
    drawLocked();
}

void SlotProgress::hold()
{
    QMutexLocker lock(&m_mutex);
    clearLocked();
    m_held = true;
}

void SlotProgress::release()
{
    QMutexLocker lock(&m_mutex);
    m_held = false;
    drawLocked();
}

void SlotProgress::clearLocked()
{
    if (!m_terminal || m_drawn == 0)
        return;
    // Up to the first progress line, then erase everything below.
    Console::err(QStringLiteral("\x1b[%1A\r\x1b[J").arg(m_drawn));
    m_drawn = 0;
}

void SlotProgress::drawLocked()
{
    if (!m_terminal || m_held)
        return;
    clearLocked();
    QString block;
    const int width = terminalWidth() - 1;
    for (const Line &line : m_lines) {
        if (line.label.isEmpty())
            continue;
        block += line.text.left(width) + QLatin1Char('\n');
        ++m_drawn;
    }
    if (!block.isEmpty())
        Console::err(block);
}
