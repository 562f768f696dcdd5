#include "ProgressLine.h"

#include "Console.h"
#include "LocalizedStrings.h"

#include <cmath>

namespace {
const QString kEraseLine = QStringLiteral("\r\x1b[K");
}

QString ProgressLine::clockText(double seconds)
{
    const qint64 s = qint64(std::ceil(std::max(0.0, seconds)));
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void ProgressLine::begin(const QString &label)
{
    clear();
    m_label = label;
    m_clock.start();
    m_lastQuarter = 0;
    if (!m_terminal)
        Console::outLine(m_label + QStringLiteral("  0 %"));
}

void ProgressLine::update(qint64 percent, double positionSeconds, double totalSeconds)
{
    if (m_label.isEmpty())
        return;
    const double elapsed = m_clock.elapsed() / 1000.0;
    QString text = m_label + QStringLiteral("  %1 %").arg(percent);
    if (positionSeconds > 0 && elapsed > 0.2) {
        const double speed = positionSeconds / elapsed; // seconds of movie per second of wall time
        text += QStringLiteral("  %1x").arg(speed, 0, 'f', 2);
        if (totalSeconds > positionSeconds)
            text += QStringLiteral("  ") + getLocalString("IDS_CLI_TIME_LEFT").arg(clockText((totalSeconds - positionSeconds) / speed));
    }
    if (m_terminal) {
        Console::out(kEraseLine + text);
        m_drawn = true;
        return;
    }
    const qint64 quarter = percent / 25;
    if (quarter > m_lastQuarter && percent < 100) {
        m_lastQuarter = quarter;
        Console::outLine(text);
    }
}

void ProgressLine::finish(const QString &line)
{
    clear();
    Console::outLine(line);
    m_label.clear();
}

void ProgressLine::clear()
{
    if (m_terminal && m_drawn)
        Console::out(kEraseLine);
    m_drawn = false;
}
