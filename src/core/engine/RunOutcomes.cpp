// SPDX-License-Identifier: GPL-3.0-or-later
// What became of each job since the last summary: the counts the summary and
// the desktop notification show.
#include "ConversionEngine.h"

#include "RunState.h"

void ConversionEngine::noteOutcome(qint32 id, JobOutcome outcome)
{
    // The last ending of a job counts: skipped in one run and converted in the next is converted.
    forgetOutcome(id);
    if (outcome == JobOutcome::Converted && !m_convertedIds.contains(id))
        m_convertedIds.append(id);
    else if (outcome == JobOutcome::Skipped)
        m_skippedIds.append(id);
    else if (outcome == JobOutcome::Failed)
        m_failedIds.append(id);
    else if (outcome == JobOutcome::AlreadyConverted)
        m_alreadyIds.append(id);
    emit jobEnded(id, outcome);
}

void ConversionEngine::forgetOutcome(qint32 id)
{
    // A converted job stays counted when its row goes: its file was made.
    m_skippedIds.removeAll(id);
    m_failedIds.removeAll(id);
    m_alreadyIds.removeAll(id);
}

ConversionEngine::RunCounts ConversionEngine::runCounts() const
{
    RunCounts counts;
    counts.converted = int(m_convertedIds.size());
    counts.skipped = int(m_skippedIds.size());
    counts.failed = int(m_failedIds.size());
    counts.alreadyConverted = int(m_alreadyIds.size());
    for (qint32 id : m_state.conversionTaskList)
        if (!m_convertedIds.contains(id) && !m_skippedIds.contains(id) && !m_failedIds.contains(id)
            && !m_alreadyIds.contains(id))
            ++counts.notConverted;
    return counts;
}
