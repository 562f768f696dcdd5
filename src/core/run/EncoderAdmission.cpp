// SPDX-License-Identifier: GPL-3.0-or-later
#include "EncoderAdmission.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAdmission, "reelvane.run.admission")

EncoderAdmission::EncoderAdmission(IdleCpu::Reading reading) : EncoderAdmission(std::move(reading), Settings{}) {}

EncoderAdmission::EncoderAdmission(IdleCpu::Reading reading, Settings settings)
    : m_reading(std::move(reading)), m_settings(settings)
{
}

void EncoderAdmission::takeReading(qint64 nowMs)
{
    const std::optional<IdleCpu::Sample> sample = m_reading ? m_reading() : std::nullopt;
    if (!sample)
        return;
    if (!m_samples.isEmpty() && m_samples.constLast().sample.cores != sample->cores)
        m_samples.clear(); // the cores counted changed: what came before says nothing now
    m_samples.append({nowMs, *sample});
    // Only the newest sample at least sustainMs old is needed as the start of a window.
    while (m_samples.size() > 2 && nowMs - m_samples.at(1).ms >= m_settings.sustainMs)
        m_samples.removeFirst();
}

std::optional<double> EncoderAdmission::sustainedIdle(qint64 nowMs) const
{
    if (m_samples.size() < 2 || nowMs - m_samples.constFirst().ms < m_settings.sustainMs)
        return std::nullopt;
    return IdleCpu::idleCores(m_samples.constFirst().sample, m_samples.constLast().sample);
}

bool EncoderAdmission::mayStart(int running, bool memoryAllows, qint64 nowMs)
{
    takeReading(nowMs);
    if (running <= 0) {
        // One encoder always runs, as one file after another would. The
        // machine's idle time before the first says nothing about how it
        // carries it; a pause between two files later on is idle time the
        // run leaves, and counts.
        if (!m_firstStarted && !m_samples.isEmpty())
            m_samples = {m_samples.constLast()};
        m_firstStarted = true;
        return true;
    }
    if (!memoryAllows || running >= m_settings.maxEncoders)
        return false;
    if (running < m_carried)
        return true; // in the place of one that ended
    const std::optional<double> idle = sustainedIdle(nowMs);
    if (!idle)
        return false;
    m_lastIdle = *idle;
    if (*idle <= m_settings.idleCoresToAdd) {
        qCDebug(lcAdmission) << running << "encoders," << *idle << "cores idle: no other starts";
        return false;
    }
    m_carried = running + 1;
    qCInfo(lcAdmission) << "adding encoder" << m_carried << "-" << *idle << "cores were idle";
    // The new encoder's load counts from now on.
    const Timed newest = m_samples.constLast();
    m_samples = {newest};
    return true;
}
