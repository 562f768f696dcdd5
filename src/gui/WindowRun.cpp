// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowRun.h"

#include "JobList.h"
#include "LocalizedStrings.h"
#include "RunState.h"
#include "engine/SecondsRule.h"
#include "engine/OutputClaim.h"
#include "engine/CardSummary.h"

#include <QFileInfo>
#include <QTimer>

WindowRun::WindowRun(JobList &jobs, RunState &state, Prompter &prompter, Host host, QObject *parent)
    : QObject(parent), m_jobs(jobs), m_state(state), m_prompter(prompter), m_host(std::move(host)),
      m_prompts(prompter, state)
{
    m_clock.start();
}

WindowRun::~WindowRun()
{
    shutdown();
}

double WindowRun::lengthOf(qint32 id) const
{
    const int row = m_jobs.indexOfId(id);
    if (row < 0 || m_jobs.at(row).record.duration == NONE_TEXT)
        return 0.0;
    return SecondsRule::secondsOf(m_jobs.at(row).record.duration);
}

void WindowRun::convert()
{
    if (m_closed || m_scheduler || m_state.isConversionRunning)
        return;
    const QString folder = m_host.outputFolderFieldText();
    if (folder.isEmpty() || !QFileInfo::exists(folder)) {
        m_prompts.outputFolderUnavailable(folder);
        return;
    }
    const RunSettings settings = m_host.runSettings();
    // Partials left by runs that crashed; those of live runs stay.
    OutputClaim::removeStaleIn(settings.outputFolder);
    m_ids.clear();
    m_rowProgress.clear();
    m_position.clear();
    m_ended.clear();
    m_outcomes.clear();
    m_removed.clear();
    m_endedSeconds = 0.0;
    // Rows converted before stay out unless the user asked for them again.
    for (const JobRow &row : m_jobs.rows())
        if (row.record.status == STATWT && (row.record.convertedBefore.isEmpty() || row.record.convertAgain))
            m_ids.append(row.record.id);
    if (m_ids.isEmpty())
        return; // nothing waits: no run, and no summary of nothing (as one at a time)

    m_front = std::make_unique<MainThreadPrompter>(m_prompter, this);
    m_scheduler = std::make_unique<RunScheduler>(settings, *m_front, m_hold);
    RunScheduler *s = m_scheduler.get();
    connect(s, &RunScheduler::jobRowUpdated, this, &WindowRun::rowUpdated);
    connect(s, &RunScheduler::jobProgress, this,
            [this](int, int id, const ConversionProgress &p) { position(id, p.seconds, p.totalSeconds); });
    connect(s, &RunScheduler::jobPausedChanged, this, [this](int id, bool paused) {
        if (paused)
            m_rowProgress[id].interrupt(); // the pause is no slowness
        emit rowsReloaded();
        showProgress();
    });
    connect(s, &RunScheduler::jobSettled, this, &WindowRun::settled);
    connect(s, &RunScheduler::finished, this, &WindowRun::finished, Qt::QueuedConnection);

    emit controlsEnabledChanged(false);
    m_state.isConversionRunning = true;
    m_state.stopped = false;
    emit runStarted();
    emit rowsReloaded();
    for (qint32 id : std::as_const(m_ids))
        s->addJob(id, m_jobs.at(m_jobs.indexOfId(id)));
    s->endOfJobs();
    showProgress();
}

void WindowRun::rowUpdated(int id, const JobRow &from)
{
    const int row = m_jobs.indexOfId(id);
    if (row < 0 || m_closed)
        return;
    m_jobs.modify(row, [&](JobRow &r) {
        const QString timeLeft = r.progress.timeLeftText;
        r.record.status = from.record.status;
        r.record.image = from.record.image;
        r.record.progress = from.record.progress;
        r.record.progressValue = from.record.progressValue;
        r.record.conversionstat = from.record.conversionstat;
        r.record.path = from.record.path;
        r.record.convertedBefore = from.record.convertedBefore;
        r.progress = from.progress;
        r.progress.timeLeftText = from.record.status == STATPR ? timeLeft : QString();
    });
}

void WindowRun::position(int id, double seconds, double total)
{
    if (m_ended.contains(id))
        return;
    // A slot repeats the last position on other changes of its row (its status
    // text, a pause): taken as a new report it would read as an encoder standing still.
    const auto last = m_position.constFind(id);
    if (last != m_position.constEnd() && *last == seconds)
        return;
    m_position.insert(id, seconds);
    RunProgress &p = m_rowProgress[id];
    p.position(id, seconds, total, double(m_clock.nsecsElapsed()) / 1e9);
    const RunProgress::Snapshot own = p.snapshot({{qint32(id), total}});
    const int row = m_jobs.indexOfId(id);
    const QString text = own.jobSecondsLeft ? RunProgress::jobText(*own.jobSecondsLeft) : QString();
    if (row >= 0 && m_jobs.at(row).progress.timeLeftText != text)
        m_jobs.modify(row, [&](JobRow &r) { r.progress.timeLeftText = text; });
    showProgress();
}

void WindowRun::settled(int id, const ConversionResult &result)
{
    if (m_ended.contains(id))
        return;
    m_ended.insert(id);
    m_outcomes.insert(id, result);
    const ConversionOutcome outcome = result.outcome;
    m_endedSeconds += lengthOf(id);
    m_rowProgress.remove(id);
    m_position.remove(id);
    const int row = m_jobs.indexOfId(id);
    if (row >= 0 && (outcome == ConversionOutcome::NotConverted || outcome == ConversionOutcome::Interrupted)) {
        // Ended by the stop or its row's removal: waiting again, its partial gone.
        m_jobs.modify(row, [](JobRow &r) {
            r.record.status = STATWT;
            r.record.image = IMG_CLOSE;
            r.record.progress = getLocalString("IDS_TXT_STATUS_WAITING");
            r.progress.changestat(QString());
            r.progress.progress = 0.0;
            r.progress.incrementStep(0);
            r.progress.timeLeftText.clear();
        });
    } else if (row >= 0 && !m_jobs.at(row).progress.timeLeftText.isEmpty()) {
        m_jobs.modify(row, [](JobRow &r) { r.progress.timeLeftText.clear(); });
    }
    emit rowsReloaded();
    showProgress();
}

void WindowRun::showProgress()
{
    if (!m_scheduler)
        return;
    // Every running row counts: the run's speed is theirs together.
    RunProgress::Snapshot snap;
    double total = m_endedSeconds, done = m_endedSeconds;
    int queued = 0, running = 0;
    for (qint32 id : std::as_const(m_ids)) {
        if (m_ended.contains(id) || m_jobs.indexOfId(id) < 0)
            continue;
        ++queued;
        total += lengthOf(id);
        done += m_position.value(id, 0.0);
        const Conversion::State st = m_scheduler->stateOf(id);
        if (st != Conversion::State::Waiting && st != Conversion::State::Done)
            ++running;
    }
    // A row taken out of the table is no file of the run any more: "File 3 of 5"
    // would count it with four rows left.
    int endedKept = 0;
    for (qint32 id : std::as_const(m_ended))
        endedKept += m_removed.contains(id) ? 0 : 1;
    snap.fileCount = endedKept + queued;
    snap.fileNumber = std::min(snap.fileCount, endedKept + std::max(1, running));
    snap.fraction = total > 0.0 ? done / total : 0.0;
    // The run's own speed, over all its encoders together, carries the rest.
    snap.runSecondsLeft = m_scheduler->standing().secondsLeft;
    emit progressChanged(snap, queued);
}

void WindowRun::rowButtonClicked(int row)
{
    if (m_closed || row < 0 || row >= m_jobs.size())
        return;
    const FileInfo &record = m_jobs.at(row).record;
    const qint32 id = record.id;
    if (m_scheduler && record.status == STATPR) {
        m_scheduler->pause(id);
    } else if (m_scheduler && record.status == STATPS) {
        m_scheduler->resume(id);
    } else if (record.status == STATWT || record.status == STATCO) {
        if (m_scheduler)
            m_scheduler->abandon(id);
        takeOutRow(row);
        if (m_jobs.isEmpty()) {
            emit removeButtonEnabledChanged(false);
            emit selectAllOff();
        }
        refreshCounter();
        emit rowsReloaded();
        showProgress();
    }
}

bool WindowRun::confirmStop()
{
    // The files whose partial outputs a stop deletes.
    QStringList inProgress;
    for (const JobRow &row : m_jobs.rows())
        if (row.record.status == STATPR || row.record.status == STATPS)
            inProgress << row.record.name;
    return m_prompts.stopConfirmation(inProgress) == Choice::Ok;
}

void WindowRun::stop()
{
    if (m_closed || !m_scheduler || m_state.stopped)
        return;
    if (!confirmStop() || m_closed || !m_scheduler)
        return;
    m_state.stopped = true;
    m_scheduler->stop({getLocalString("IDS_CLI_NOT_CONVERTED_STOP"), QStringLiteral("stopped")});
}

void WindowRun::remove()
{
    if (m_closed)
        return;
    for (int i = m_jobs.size() - 1; i >= 0; --i) {
        if (m_jobs.at(i).check != 1)
            continue;
        if (m_scheduler)
            m_scheduler->abandon(m_jobs.at(i).record.id); // its encoder ends, its partial goes
        takeOutRow(i);
    }
    if (m_jobs.isEmpty()) {
        emit selectAllOff();
        emit removeButtonEnabledChanged(false);
    }
    refreshCounter();
    emit rowsReloaded();
    showProgress();
}

void WindowRun::takeOutRow(int row)
{
    m_removed.insert(m_jobs.at(row).record.id);
    m_jobs.removeAt(row);
}

void WindowRun::refreshCounter()
{
    m_state.refreshCounter(m_jobs.size());
    emit counterChanged();
}

void WindowRun::finished()
{
    if (m_closed || !m_scheduler)
        return;
    // A row removed before it was done is no file of the run's summary.
    RunSummaryCounts counts;
    QList<qint32> kept; // the run's jobs whose rows are still there
    QSet<qint32> done;
    for (qint32 id : std::as_const(m_ids)) {
        const auto it = m_outcomes.constFind(id);
        const ConversionOutcome outcome = it == m_outcomes.constEnd() ? ConversionOutcome::NotConverted : it->outcome;
        if (!m_removed.contains(id))
            kept.append(id);
        // A damaged source the user chose to skip is skipped, as any other skip.
        if (it != m_outcomes.constEnd() && it->skippedByChoice) {
            ++counts.skipped;
            continue;
        }
        switch (outcome) {
        case ConversionOutcome::AlreadyConverted:
            ++counts.alreadyConverted;
            done.insert(id);
            break;
        case ConversionOutcome::Converted:
        case ConversionOutcome::Salvaged:
            ++counts.converted;
            done.insert(id);
            break;
        case ConversionOutcome::Skipped: ++counts.skipped; break;
        case ConversionOutcome::Failed: ++counts.failed; break;
        case ConversionOutcome::Interrupted:
        case ConversionOutcome::NotConverted:
            if (!m_removed.contains(id))
                ++counts.notConverted;
            break;
        }
    }
    counts.cardLine = CardSummary::line(m_jobs, kept, done, m_scheduler->settings().outputFolder);
    // The slots' threads are idle now: ending them costs no wait.
    std::unique_ptr<RunScheduler> ended = std::move(m_scheduler);
    ended.reset();
    m_front.reset();
    m_state.isConversionRunning = false;
    emit controlsEnabledChanged(true);
    emit rowsReloaded();
    emit runSummaryReady(counts.converted, counts.skipped, counts.failed, counts.notConverted);
    const Choice answer = m_prompts.runSummary(counts);
    if (m_closed)
        return;
    m_state.stopped = true;
    const QString folder = m_host.outputFolderFieldText();
    if (answer == Choice::OpenFolder) {
        emit openFolderCheckOff();
        emit openFolderRequested(folder);
    } else if (counts.converted > 0 && m_host.openFolderWhenFinished()) {
        emit openFolderRequested(folder);
    }
    for (int i = m_jobs.size() - 1; i >= 0; --i) {
        // A salvaged row stays, where it says how much of its source was converted.
        if (m_jobs.at(i).record.status != STATCO
            || m_outcomes.value(m_jobs.at(i).record.id).outcome == ConversionOutcome::Salvaged)
            continue;
        m_jobs.modify(i, [](JobRow &row) { row.progress.changestat(QString()); });
        takeOutRow(i);
    }
    if (m_jobs.isEmpty())
        emit removeButtonEnabledChanged(false);
    refreshCounter();
    emit rowsReloaded();
    emit runEnded();
}

void WindowRun::shutdown()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_front)
        m_front->abortQuestions();
    // Each slot's engine ends its encoder and deletes its partial output as it goes.
    m_scheduler.reset();
    m_front.reset();
}
