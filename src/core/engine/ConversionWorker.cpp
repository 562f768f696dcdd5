// The job at the head of the queue: admission checks, output name and name
// conflict, argument list and launch. Runs as one continuation on the event loop.
#include "ConversionEngine.h"

#include "ConversionMonitor.h"
#include "EncoderCommandLine.h"
#include "JobList.h"
#include "LocalizedStrings.h"
#include "OutputNaming.h"
#include "ProfileChoices.h"
#include "RunState.h"
#include "SecondsRule.h"
#include "platform/EncoderLocator.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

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
        m_jobs.modify(i, [](JobRow &row) { row.progress.changestat(STATFL); });
        removeHead(id);
        noteOutcome(id, JobOutcome::Failed);
        finish();
        startConverting();
        return;
    }
    const double totalSeconds = SecondsRule::secondsOf(record.duration);
    const QString sourcePath = record.srcpath;
    const QString base = OutputNaming::basePath(m_host.outputFolderPath(), sourcePath);
    const ProfileSettings profile = EncoderCommandLine::profileSettings(record.profile, m_choices.comboBoxItems);

    // The source is gone (card taken out, file moved).
    if (!QFileInfo::exists(sourcePath)) {
        m_jobs.modify(i, [](JobRow &row) {
            row.record.image = IMG_CLOSE;
            row.record.status = STATWT;
            row.record.progress = getLocalString("IDS_TXT_STATUS_WAITING");
        });
        const qint64 code = m_prompts.sourceUnavailable();
        finish();
        if (m_closed || serial != m_serial)
            return;
        if (code == 1001) {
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

    // Output name; a taken name is the user's decision.
    QString outputPath = OutputNaming::firstChoice(base, profile.tag, record.resolution);
    bool replace = false;
    if (OutputNaming::isTaken(outputPath)) {
        const qint64 code = s.checkStatusForFileConflict ? s.resultStoredForConflict
                                                         : m_prompts.popUpforReplaceSkipDuplicateCancel(outputPath);
        if (m_closed || serial != m_serial) {
            finish();
            return;
        }
        switch (code) {
        case 1001:
            outputPath = OutputNaming::firstFreeDuplicate(base, profile.tag, record.resolution);
            break;
        case 1002:
            m_jobs.modify(m_jobs.indexOfId(id), [](JobRow &row) { row.progress.changestat(QString()); });
            removeHead(id);
            noteOutcome(id, JobOutcome::Skipped);
            finish();
            startConverting();
            return;
        case 1003:
            replace = true;
            break;
        default: // Cancel, the first button
            finish();
            stopConversion();
            return;
        }
    }
    finish();
    launch(id, outputPath, replace, base, profile.tag);
}

void ConversionEngine::launch(qint32 id, const QString &finalPath, bool replace, const QString &base, const QString &tag)
{
    RunState &s = m_state;
    const int i = m_jobs.indexOfId(id);
    if (i < 0 || s.conversionTaskList.isEmpty() || s.conversionTaskList.first() != id) {
        startConverting();
        return;
    }
    const FileInfo record = m_jobs.at(i).record;
    const ProfileSettings profile = EncoderCommandLine::profileSettings(record.profile, m_choices.comboBoxItems);

    // The encoder writes to a partial name; a stale one from a crash goes first,
    // so the encoder never stops to ask about it.
    const QString partialPath = OutputNaming::partialPathFor(finalPath);
    if (!isPartialInUse(partialPath, nullptr))
        deleteFile(partialPath);

    m_jobs.modify(i, [](JobRow &row) {
        row.record.status = STATPR;
        row.record.image = IMG_PAUSE;
    });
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
    l.arguments = EncoderCommandLine::conversionArguments(record.srcpath,
                                                          EncoderCommandLine::videoFilter(record.geometry, record.resolution),
                                                          profile.crf, record.audio, partialPath, replace);
    m_jobs.modify(i, [&](JobRow &row) { row.record.path = partialPath; });

    if (!isRunnable(l.program)) {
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
}

void ConversionEngine::encoderMissing(const QString &encoderPath, qint32 id)
{
    qCWarning(lcEngine) << "encoder missing or not executable:" << encoderPath;
    m_prompts.encoderMissing(encoderPath);
    if (m_closed)
        return;
    const int row = m_jobs.indexOfId(id);
    if (row >= 0)
        deleteFile(m_jobs.at(row).record.path);
    resetToWaiting(id);
    noteOutcome(id, JobOutcome::Failed);
    endRunFromMonitor();
}
