// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlotProgress.h"

#include "Console.h"
#include "ProgressLine.h"

namespace {
const QString kEraseLine = QStringLiteral("\r\x1b[K");

// The first space parts counter from name: "[2/9] my clip.mov" gives "[2/9]" and "my clip.mov", so
// the shortening falls on the name. A label without a space is cut to width - 1 characters
// instead.
QString fittedLine(const QString &label, const QString &tail, int width)
{
    const qsizetype space = label.indexOf(QLatin1Char(' '));
    if (space < 0)
        return (label + tail).left(width - 1);
    return ProgressLine::fitted(label.left(space), label.mid(space + 1), tail, width);
}
}

SlotProgress::SlotProgress(int slotCount, bool terminal) : m_terminal(terminal), m_lines(slotCount) {}

void SlotProgress::begin(int slot, const QString &label, bool labelFinal)
{
    QMutexLocker lock(&m_mutex);
    if (slot >= m_lines.size())
        m_lines.resize(slot + 1); // slots are made as the run needs them
    Line &line = m_lines[slot];
    line.label = label;
    line.tail = QStringLiteral("  0 %");
    line.labelFinal = labelFinal;
    line.clock.start();
    line.estimate.reset();
    line.lastQuarter = 0;
    if (m_terminal)
        drawLocked();
    else if (!m_held && labelFinal)
        plainLineLocked(line);
}

void SlotProgress::update(int slot, qint64 percent, double positionSeconds, double totalSeconds)
{
    QMutexLocker lock(&m_mutex);
    if (slot >= m_lines.size())
        return;
    Line &line = m_lines[slot];
    // An empty label marks an idle slot, so progress that arrives after end() changes nothing.
    if (line.label.isEmpty())
        return;
    const double elapsed = line.clock.elapsed() / 1000.0;
    line.estimate.position(positionSeconds, totalSeconds, elapsed);
    line.tail = ProgressLine::tailText(percent, positionSeconds, elapsed, line.estimate);
    line.percent = percent;
    if (m_terminal) {
        drawLocked();
        return;
    }
    // Integer division: 55 % is quarter 2, so a jump from 20 % to 55 % writes one line, not two.
    // While a question is open or the label is not final, lastQuarter stays as it is, so a later
    // update can still write the line. 100 % gets none.
    const qint64 quarter = percent / 25;
    if (quarter > line.lastQuarter && percent < 100 && !m_held && line.labelFinal) {
        line.lastQuarter = quarter;
        plainLineLocked(line);
    }
}

void SlotProgress::end(int slot)
{
    QMutexLocker lock(&m_mutex);
    if (slot >= m_lines.size())
        return;
    // The slot keeps its place, since slot numbers are indexes into m_lines. The reset also zeroes
    // percent, which begin() does not set.
    m_lines[slot] = Line{};
    if (m_terminal)
        drawLocked();
}

void SlotProgress::relabel(int slot, const QString &label)
{
    QMutexLocker lock(&m_mutex);
    if (slot >= m_lines.size() || m_lines[slot].label.isEmpty())
        return;
    Line &line = m_lines[slot];
    const bool wasFinal = line.labelFinal;
    line.label = label;
    line.labelFinal = true;
    if (m_terminal) {
        drawLocked();
        return;
    }
    // A file that reached 60 % under its provisional label gets one line here and records quarter
    // 2, so its next line comes at 75 %.
    if (!wasFinal && !m_held && line.percent / 25 > line.lastQuarter && line.percent < 100) {
        line.lastQuarter = line.percent / 25;
        plainLineLocked(line);
    }
}

void SlotProgress::startLine(const QString &label)
{
    QMutexLocker lock(&m_mutex);
    if (!m_terminal)
        Console::progressLine(label + QStringLiteral("  0 %"));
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
    // The mutex is not kept while the question is open: updates still reach m_lines, and m_held
    // alone stops the output until release() draws the current state.
    clearLocked();
    m_held = true;
}

void SlotProgress::release()
{
    QMutexLocker lock(&m_mutex);
    m_held = false;
    drawLocked();
}

bool SlotProgress::isHeld()
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}

void SlotProgress::plainLineLocked(const Line &line)
{
    Console::progressLine(line.label + line.tail);
}

void SlotProgress::clearLocked()
{
    if (!m_terminal)
        return;
    // The cursor still stands on a single line, which has no newline, but below a block. A block
    // of three is therefore left by moving up three lines before erasing.
    if (m_single) {
        Console::progress(kEraseLine);
        m_single = false;
        m_singleText.clear();
    }
    if (m_blockLines > 0) {
        // Up to the first progress line, then erase everything below.
        Console::progress(QStringLiteral("\x1b[%1A\r\x1b[J").arg(m_blockLines));
        m_blockLines = 0;
    }
}

void SlotProgress::drawLocked()
{
    if (!m_terminal || m_held)
        return;
    const int width = ProgressLine::terminalWidth();
    QStringList texts;
    for (const Line &line : std::as_const(m_lines))
        if (!line.label.isEmpty())
            texts.append(fittedLine(line.label, line.tail, width));
    if (texts.size() == 1) {
        // One running file: its line is redrawn in place, only when it changes.
        if (m_single && texts.first() == m_singleText)
            return;
        if (m_blockLines > 0)
            clearLocked();
        Console::progress(kEraseLine + texts.first());
        m_single = true;
        m_singleText = texts.first();
        return;
    }
    // Also removes a single line when a second file joins it.
    clearLocked();
    if (texts.isEmpty())
        return;
    // The last newline puts the cursor below the block, so m_blockLines is exactly the distance
    // back up. This relies on fitted lines: a wrapped one would take more rows than are counted.
    Console::progress(texts.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    m_blockLines = int(texts.size());
}
