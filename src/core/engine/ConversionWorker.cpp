// SPDX-License-Identifier: GPL-3.0-or-later
// The job at the head of the queue: admission checks, output name and name
// conflict, argument list and launch. Runs as one continuation on the event loop.
#include "ConversionEngine.h"

#include "ConversionMonitor.h"
#include "EncoderCommandLine.h"
#include "intake/TrackWording.h"
#include "JobList.h"
#include "LocalizedStrings.h"
#include "OutputClaim.h"
#include "OutputNaming.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "SecondsRule.h"
#include "platform/EncoderLocator.h"
#include "provenance/CardNames.h"
#include "provenance/OutputIndex.h"
#include "provenance/PriorOutputs.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace {
bool isRunnable(const QString &program)
{
    const QFileInfo info(program);
    if (info.isAbsolute())
        return info.isFile() && info.isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}
}

void ConversionEngine::bgConvertWork(qint32 id, quint64 serial)
{
    RunState &s = m_state;
    m_workerBusy = false;
    if (m_closed || serial != m_serial)
        return;
    // The job left the queue (its row was removed) before its turn: go on with the next.
    if (s.conversionTaskList.isEmpty() || s.conversionTaskList.first() != id || m_jobs.indexOfId(id) < 0) {
        startConverting();
        return;
    }
    m_workerBusy = true;
    auto finish = [this] { m_workerBusy = false; };
    const int i = m_jobs.indexOfId(id);
    const FileInfo record = m_jobs.at(i).record;

    // A job without a known length cannot be followed.
    if (record.duration == NONE_TEXT) {
        JobFailure failure;
        failure.kind = FailureKind::NoLength;
        failJob(id, failure);
        removeHead(id);
        noteOutcome(id, JobOutcome::Failed);
        finish();
        startConverting();
        return;
    }
    const double totalSeconds = SecondsRule::secondsOf(record.duration);
    const QString sourcePath = record.srcpath;

    // The source is gone (card taken out, file moved).
    if (!QFileInfo::exists(sourcePath)) {
        m_jobs.modify(i, [](JobRow &row) {
            row.record.image = IMG_CLOSE;
            row.record.status = STATWT;
            row.record.progress = getLocalString("IDS_TXT_STATUS_WAITING");
        });
        const Choice code = m_prompts.sourceUnavailable(sourcePath);
        finish();
        if (m_closed || serial != m_serial)
            return;
        if (code == Choice::TryAgain) {
            startConverting(); // still at the head: the next worker looks again
            return;
        }
        m_jobs.modify(m_jobs.indexOfId(id), [](JobRow &row) { row.progress.changestat(QString()); });
        removeHead(id);
        noteOutcome(id, JobOutcome::Skipped);
        afterWait([this, serial] {
            if (serial == m_serial)
                startConverting();
        });
        return;
    }

    // A source with a checked output already is done: found by its
    // fingerprint, in the index or among the files of the output folder.
    OutputIndex index;
    const Provenance provenance = ProvenanceTags::forSource(sourcePath, index.sourceFingerprint(sourcePath),
                                                            totalSeconds, record.resolution);
    if (record.convertAgain || provenance.isEmpty()) {
        nameAndLaunch(id, serial, provenance);
        return;
    }
    auto *search = new PriorOutputs(provenance.fingerprint, m_host.outputFolderPath(), EncoderLocator::encoderPath(),
                                   PriorOutputs::Scan::Folder, this);
    m_priorSearch = search;
    connect(search, &PriorOutputs::found, this, [this, id, serial, provenance, search](const PriorOutputs::Finding &f) {
        search->deleteLater();
        m_workerBusy = false;
        if (m_closed)
            return;
        if (serial != m_serial) {
            // The run was stopped meanwhile; a run started since waits for this worker.
            if (m_state.isConversionRunning && !m_state.conversionTaskList.isEmpty())
                startConverting();
            return;
        }
        if (m_state.conversionTaskList.isEmpty() || m_state.conversionTaskList.first() != id || m_jobs.indexOfId(id) < 0) {
            startConverting();
            return;
        }
        if (f.state == PriorOutputs::State::Converted) {
            alreadyConverted(id, f.output);
            return;
        }
        m_workerBusy = true;
        nameAndLaunch(id, serial, provenance);
    });
    search->start(); // the worker stays busy until it has answered
}

void ConversionEngine::alreadyConverted(qint32 id, const QString &outputPath)
{
    qCInfo(lcEngine) << "job" << id << "was converted before:" << outputPath;
    const int i = m_jobs.indexOfId(id);
    m_jobs.modify(i, [&](JobRow &row) {
        row.progress.changestat(QString());
        row.record.convertedBefore = outputPath;
        row.record.progress = getLocalString("IDS_TXT_STATUS_CONVERTED_BEFORE");
    });
    removeHead(id);
    noteOutcome(id, JobOutcome::AlreadyConverted);
    emit jobAlreadyConverted(id, outputPath);
    startConverting();
}

void ConversionEngine::waitForOtherRun(qint32 id, quint64 serial, const QString &partial)
{
    constexpr int kPollMs = 500;
    QTimer::singleShot(kPollMs, this, [this, id, serial, partial] {
        if (m_closed)
            return;
        RunState &s = m_state;
        const bool stillHead = serial == m_serial && !s.conversionTaskList.isEmpty()
            && s.conversionTaskList.first() == id && m_jobs.indexOfId(id) >= 0;
        if (stillHead && OutputClaim::isOwned(partial)) {
            waitForOtherRun(id, serial, partial);
            return;
        }
        // Over (or this run moved on): the job is looked at again from its start.
        m_workerBusy = false;
        if (s.isConversionRunning && !s.conversionTaskList.isEmpty())
            startConverting();
    });
}

void ConversionEngine::nameAndLaunch(qint32 id, quint64 serial, const Provenance &provenance)
{
    RunState &s = m_state;
    auto finish = [this] { m_workerBusy = false; };
    const int i = m_jobs.indexOfId(id);
    const FileInfo record = m_jobs.at(i).record;
    const QString sourcePath = record.srcpath;
    const QString jobFolder = outputFolderFor(record);
    const QString base = OutputNaming::basePath(jobFolder, sourcePath);
    const ProfileSettings profile = EncoderCommandLine::profileSettings(record.profile, m_choices.comboBoxItems);

    // Not enough room for the output: said now rather than after encoding.
    const QString folder = m_host.outputFolderPath();
    if (outputSpaceTooSmall(folder, sourcePath)) {
        qCInfo(lcEngine) << "too little free space in" << folder << "for" << sourcePath;
        m_jobs.modify(i, [](JobRow &row) { row.progress.changestat(QString()); });
        JobFailure failure;
        failure.kind = FailureKind::DiskFull;
        failure.finding = getLocalString("IDS_TXT_REASON_TOO_LITTLE_SPACE").arg(folder);
        recordFailure(id, failure);
        m_prompts.memoryFull(sourcePath);
        finish();
        if (m_closed || serial != m_serial)
            return;
        resetToWaiting(id);
        markFailed(id);
        noteOutcome(id, JobOutcome::Failed);
        endRunFromMonitor();
        return;
    }

    // Output name; a taken name is the user's decision.
    QString outputPath = OutputNaming::firstChoice(base, profile.tag, record.resolution);
    // The same clip being converted under this name by another run (a retry
    // of a job whose host was cut off, a second window): not a second copy.
    const QString livePartial = OutputNaming::partialPathFor(outputPath);
    if (!record.convertAgain && !provenance.fingerprint.isEmpty() && OutputClaim::isOwned(livePartial)
        && OutputClaim::sourceOf(livePartial) == provenance.fingerprint
        && !finishingMonitorOf(livePartial)) {
        qCInfo(lcEngine) << "another run converts" << sourcePath << "into" << livePartial << "- waiting for it";
        waitForOtherRun(id, serial, livePartial);
        return;
    }
    bool replace = false;
    if (OutputNaming::isTaken(outputPath)) {
        const Choice code = s.checkStatusForFileConflict ? s.resultStoredForConflict
                                                         : m_prompts.popUpforReplaceSkipDuplicateCancel(outputPath);
        if (m_closed || serial != m_serial) {
            finish();
            return;
        }
        switch (code) {
        case Choice::KeepBoth:
            outputPath = OutputNaming::firstFreeDuplicate(base, profile.tag, record.resolution);
            break;
        case Choice::Skip:
            m_jobs.modify(m_jobs.indexOfId(id), [](JobRow &row) { row.progress.changestat(QString()); });
            removeHead(id);
            noteOutcome(id, JobOutcome::Skipped);
            finish();
            startConverting();
            return;
        case Choice::Replace:
            replace = true;
            break;
        default: // Cancel
            finish();
            stopConversion();
            return;
        }
    }
    finish();
    if (!QFileInfo(jobFolder).isDir() && !QDir().mkpath(jobFolder))
        qCWarning(lcEngine) << "could not make" << jobFolder; // the encoder fails on it, as on any unwritable folder
    launch(id, outputPath, replace, base, profile.tag, provenance);
}

void ConversionEngine::launch(qint32 id, QString finalPath, bool replace, const QString &base, const QString &tag,
                              const Provenance &provenance, bool waitedForOwnEncoder)
{
    RunState &s = m_state;
    const int i = m_jobs.indexOfId(id);
    if (i < 0 || s.conversionTaskList.isEmpty() || s.conversionTaskList.first() != id) {
        startConverting();
        return;
    }
    const FileInfo record = m_jobs.at(i).record;
    const ProfileSettings profile = EncoderCommandLine::profileSettings(record.profile, m_choices.comboBoxItems);

    // An encoder of ours that was just ended (Try again, a quick restart after
    // a stop) may still be finishing the same partial: the name is ours again
    // once it has exited.
    if (!waitedForOwnEncoder) {
        if (ConversionMonitor *old = finishingMonitorOf(OutputNaming::partialPathFor(finalPath))) {
            waitForOwnEncoder(old, [this, id, finalPath, replace, base, tag, provenance] {
                launch(id, finalPath, replace, base, tag, provenance, true);
            });
            return;
        }
    }

    // The encoder writes to a partial name that this run owns for as long as
    // it writes. Another run writing the same name meanwhile makes this one
    // take the next free numbered name, as Duplicate does.
    QString chosen = finalPath;
    PartialClaim claim = PartialClaim::take(OutputNaming::partialPathFor(chosen));
    for (qint32 n = 1; claim.isBusy() && n < std::numeric_limits<qint32>::max(); ++n) {
        const QString candidate = OutputNaming::numberedChoice(base, tag, n, record.resolution);
        if (OutputNaming::isTaken(candidate))
            continue;
        chosen = candidate;
        claim = PartialClaim::take(OutputNaming::partialPathFor(chosen));
    }
    claim.tagSource(provenance.fingerprint);
    if (chosen != finalPath) {
        qCInfo(lcEngine) << "another run writes" << finalPath << "- this one writes" << chosen;
        finalPath = chosen;
        replace = false; // the file to replace is the other run's to settle
    }
    // Not held (the folder is gone or not writable): the encoder meets the same
    // obstacle and its failure is reported as any other.
    const QString partialPath = OutputNaming::partialPathFor(finalPath);

    m_failures.remove(id);
    m_salvaged.remove(id);
    ConversionMonitor::Launch l;
    l.jobId = id;
    l.totalSeconds = SecondsRule::secondsOf(record.duration);
    l.sourcePath = record.srcpath;
    l.partialPath = partialPath;
    l.finalPath = finalPath;
    l.replace = replace;
    l.basePath = base;
    l.tag = tag;
    l.resolution = record.resolution;
    l.program = EncoderLocator::encoderPath();
    // "-y": the partial exists already (it is ours, created to hold the lock).
    // Replacing a file under the final name happens only when it is renamed.
    const bool keepMetadata = m_host.keepMetadata();
    const QString videoFilter = EncoderCommandLine::joinFilters(
        {EncoderCommandLine::deinterlaceFilter(record.tracks),
         EncoderCommandLine::toneMapFilter(record.colour),
         EncoderCommandLine::videoFilter(record.geometry, record.resolution)});
    const QStringList outputOptions = EncoderCommandLine::trackArguments(record.tracks)
        + EncoderCommandLine::metadataArguments(keepMetadata)
        + ProvenanceTags::encoderArguments(provenance, !keepMetadata)
        + EncoderCommandLine::colourTagArguments(record.colour);
    l.provenance = provenance;
    // Records made by the probe know their tracks; the check then expects them.
    if (!record.tracks.empty()) {
        l.tracks = OutputVerifier::planFor(record.tracks);
        l.leftOut = TrackWording::leftOutText(record.tracks);
    }
    // Frames kept as recorded may come faster than their average rate.
    double frameRate = record.frameRate;
    if (const VideoTrack *main = record.tracks.main(); main && main->variableRate())
        frameRate = std::max(frameRate, main->peakRate());
    const H264Level &level = EncoderCommandLine::outputLevel(record.resolution, record.geometry, frameRate);
    l.arguments = EncoderCommandLine::conversionArguments(record.srcpath, videoFilter, profile.crf, level,
                                                          record.audio, partialPath, true, outputOptions);
    if (keepMetadata)
        l.timeSourcePath = record.srcpath;
    l.claim = std::move(claim);
    m_jobs.modify(i, [&](JobRow &row) { row.record.path = partialPath; });

    if (!isRunnable(l.program)) {
        l.claim.discard();
        encoderMissing(l.program, id);
        return;
    }
    auto *monitor = new ConversionMonitor(*this, std::move(l), this);
    connect(monitor, &ConversionMonitor::ended, this, &ConversionEngine::monitorEnded);
    connect(monitor, &ConversionMonitor::failedToStart, this, [this, monitor] {
        const QString program = monitor->process()->program();
        const qint32 jobId = monitor->jobId();
        QTimer::singleShot(0, this, [this, program, jobId] { encoderMissing(program, jobId); });
    });
    m_monitors.append(monitor);
    m_runningTask = monitor;
    monitor->start();
    // Said before the row shows it: whoever sees the row converting may pause it.
    emit encoderStarted(id);
    m_jobs.modify(m_jobs.indexOfId(id), [](JobRow &row) {
        row.record.status = STATPR;
        row.record.image = IMG_PAUSE;
        row.progress.changestat(QString()); // a reason of an earlier attempt goes
    });
}

void ConversionEngine::encoderMissing(const QString &encoderPath, qint32 id)
{
    qCWarning(lcEngine) << "encoder missing or not executable:" << encoderPath;
    m_prompts.encoderMissing(encoderPath);
    if (m_closed)
        return;
    // Nothing was written; the partial went with its claim.
    resetToWaiting(id);
    JobFailure failure;
    failure.kind = FailureKind::EncoderMissing;
    failure.finding = encoderPath;
    failJob(id, failure);
    noteOutcome(id, JobOutcome::Failed);
    endRunFromMonitor();
}

ConversionMonitor *ConversionEngine::finishingMonitorOf(const QString &partialPath) const
{
    for (ConversionMonitor *m : m_monitors)
        if (!m->isFollowing() && !m->hasEnded() && m->partialPath() == partialPath)
            return m;
    return nullptr;
}

void ConversionEngine::waitForOwnEncoder(ConversionMonitor *monitor, std::function<void()> then)
{
    // Up to a few seconds: an encoder that will not end leaves its name to it,
    // and the job takes a numbered one.
    constexpr int kWaitMs = 5000;
    m_workerBusy = true;
    const quint64 serial = m_serial;
    auto once = std::make_shared<bool>(false);
    auto go = [this, serial, once, then = std::move(then)] {
        if (*once)
            return;
        *once = true;
        m_workerBusy = false;
        if (m_closed)
            return;
        if (serial == m_serial) {
            then();
            return;
        }
        // The run was stopped meanwhile; a run started since waits for this worker.
        if (m_state.isConversionRunning && !m_state.conversionTaskList.isEmpty())
            startConverting();
    };
    connect(monitor, &ConversionMonitor::ended, this, go, Qt::QueuedConnection);
    QTimer::singleShot(kWaitMs, this, go);
}

QString ConversionEngine::outputFolderFor(const FileInfo &record) const
{
    return CardNames::outputFolderFor(m_host.outputFolderPath(), record.srcpath,
                                      m_host.outputLayout());
}
