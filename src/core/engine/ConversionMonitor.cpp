#include "ConversionMonitor.h"

#include "ConversionEngine.h"
#include "JobList.h"
#include "LocalizedStrings.h"
#include "OutputMarkers.h"
#include "OutputNaming.h"
#include "RunState.h"
#include "SecondsRule.h"
#include "platform/ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcMonitor, "reelvane.engine.monitor")

namespace {
constexpr int kThrottleMs = 1000;
constexpr int kFailureWaitMs = 1000;
// A line longer than this without an end is handed on as it is.
constexpr qsizetype kMaxUnterminated = 64 * 1024;

// Whole lines decoded one by one: a line that is not valid UTF-8 carries no text.
QString decodeLines(const QByteArray &bytes)
{
    QString text;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        if (end <= start)
            return;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        if (!decoder.hasError())
            text += line;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\r' || bytes.at(i) == '\n') {
            take(i + 1);
            start = i + 1;
        }
    }
    take(bytes.size());
    return text;
}

bool renameOver(const QString &from, const QString &to)
{
    // rename(2) replaces an existing file in one step: the old one stays until the new one is complete.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    qCWarning(lcMonitor) << "cannot rename" << from << "to" << to << std::strerror(errno);
    return false;
}
}

ConversionMonitor::ConversionMonitor(ConversionEngine &engine, Launch launch, QObject *parent)
    : QObject(parent), m_engine(engine), m_launch(std::move(launch)), m_process(new QProcess(this))
{
    m_throttle.setSingleShot(true);
    connect(&m_throttle, &QTimer::timeout, this, [this] {
        m_throttling = false;
        stepDone();
    });
    ChildProcess::prepare(*m_process, m_launch.program, m_launch.arguments);
    connect(m_process, &QProcess::readyReadStandardError, this, &ConversionMonitor::onOutput);
    connect(m_process, &QProcess::finished, this, &ConversionMonitor::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || m_exited)
            return;
        qCWarning(lcMonitor) << "encoder failed to start" << m_launch.program << m_process->errorString();
        m_exited = true;
        m_exitHandled = true;
        m_detached = true;
        emit failedToStart(this);
        finishDetached();
    });
}

ConversionMonitor::~ConversionMonitor()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        disconnect(m_process, nullptr, this, nullptr);
        if (m_suspended)
            ::kill(pid_t(m_process->processId()), SIGCONT);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void ConversionMonitor::start()
{
    m_started = true;
    qCDebug(lcMonitor) << "launch" << m_launch.program << m_launch.arguments;
    m_process->start();
}

qint64 ConversionMonitor::pid() const
{
    return m_process ? m_process->processId() : 0;
}

bool ConversionMonitor::isLive() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

// ---- reading -------------------------------------------------------------------

void ConversionMonitor::onOutput()
{
    const QByteArray bytes = m_process->readAllStandardError();
    if (m_detached)
        return; // an ended encoder's output is read (so it never blocks on a full pipe) and dropped
    m_pending += bytes;
    cutThrottleIfEnding();
    pump();
}

void ConversionMonitor::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_exitCode = exitCode;
    m_exitStatus = status;
    m_exited = true;
    if (!m_detached)
        m_pending += m_process->readAllStandardError();
    qCDebug(lcMonitor) << "encoder exited" << m_launch.jobId << exitCode << (status == QProcess::NormalExit ? "normal" : "crash");
    if (m_suspended && !m_detached) {
        // It ended while taken for suspended (it was already on its way out): the
        // pause never took hold, and its end is settled as that of any encoder.
        m_suspended = false;
        m_engine.dropPausedEntriesOf(m_process);
    }
    cutThrottleIfEnding();
    pump();
}

void ConversionMonitor::cutThrottleIfEnding()
{
    // The progress throttle never holds back the end of a file.
    if (m_throttling && (m_exited || m_pending.contains(MARK_FINAL.toLatin1()))) {
        m_throttle.stop();
        m_throttling = false;
        m_busy = false;
    }
}

QByteArray ConversionMonitor::takeChunk()
{
    if (m_exited) {
        QByteArray all;
        all.swap(m_pending);
        return all;
    }
    qsizetype end = -1;
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i) {
        if (m_pending.at(i) == '\r' || m_pending.at(i) == '\n') {
            end = i + 1;
            break;
        }
    }
    if (end < 0)
        end = m_pending.size() > kMaxUnterminated ? m_pending.size() : 0;
    const QByteArray chunk = m_pending.left(end);
    m_pending.remove(0, end);
    return chunk;
}

void ConversionMonitor::pump()
{
    m_pumpPosted = false;
    if (m_detached) {
        m_pending.clear();
        if (m_exited && !m_busy)
            finishDetached();
        return;
    }
    if (m_busy || m_suspended)
        return;
    const QByteArray chunk = takeChunk();
    if (!chunk.isEmpty()) {
        handleChunk(decodeLines(chunk));
        return;
    }
    if (!m_exited)
        return;
    if (!m_exitHandled) {
        m_exitHandled = true;
        handleExit();
        return;
    }
    m_detached = true;
    finishDetached();
}

void ConversionMonitor::stepDone()
{
    m_busy = false;
    if (!m_pumpPosted) {
        m_pumpPosted = true;
        QMetaObject::invokeMethod(this, &ConversionMonitor::pump, Qt::QueuedConnection);
    }
}

void ConversionMonitor::throttle()
{
    m_throttling = true;
    m_throttle.start(kThrottleMs);
}

// True (and the step ends) when the engine closed or ended this encoder while a question was open.
bool ConversionMonitor::abandoned()
{
    if (!m_engine.isClosed() && !m_detached)
        return false;
    stepDone();
    return true;
}

bool ConversionMonitor::isQueueHead() const
{
    const RunState &s = m_engine.state();
    return !s.conversionTaskList.isEmpty() && s.conversionTaskList.first() == m_launch.jobId
        && m_engine.jobs().indexOfId(m_launch.jobId) >= 0;
}

int ConversionMonitor::myRow() const
{
    return m_engine.jobs().indexOfId(m_launch.jobId);
}

// ---- one chunk -----------------------------------------------------------------

void ConversionMonitor::handleChunk(const QString &text)
{
    m_busy = true;
    if (m_engine.isClosed()) {
        stepDone();
        return;
    }
    const ChunkMarkers markers = OutputMarkers::scan(text, {m_launch.sourcePath, m_launch.partialPath});
    if (markers.finalLine)
        m_finalLineSeen = true;
    if (!markers.worthReading()) {
        stepDone();
        return;
    }

    // Position and percentage.
    m_engine.jobs().modify(myRow(), [](JobRow &row) { row.progress.changestat(STATCR); });
    double percentage = 0.0;
    double position = -1.0;
    if (markers.hasTime) {
        if (markers.positionCut) {
            guardFailure("position text cut off");
            return;
        }
        m_engine.state().duration = markers.positionText;
        position = SecondsRule::secondsOf(markers.positionText);
        percentage = SecondsRule::percentageOf(position, m_launch.totalSeconds);
    }
    const QString percentageText = SecondsRule::percentageText(percentage);

    // Dispatch on the state the rest of the program left for this encoder.
    if (endedByOthers())
        return;
    RunState &s = m_engine.state();
    const qint64 i = s.convertingIndex;
    if (i == -2) {
        pauseStep();
        return;
    }
    if (i < 0 || i >= m_engine.jobs().size()) {
        stepDone();
        return;
    }
    if (s.error) {
        m_engine.resetToWaiting(m_launch.jobId);
        stepDone();
        return;
    }
    if (position >= 0.0)
        emit m_engine.jobPosition(m_launch.jobId, position, m_launch.totalSeconds);
    progressStep(percentage, percentageText, markers);
}

void ConversionMonitor::handleExit()
{
    m_busy = true;
    if (m_engine.isClosed()) {
        stepDone();
        return;
    }
    if (endedByOthers())
        return;
    if (m_engine.state().convertingIndex == -2) {
        pauseStep();
        return;
    }
    completeOrFail();
}

bool ConversionMonitor::endedByOthers()
{
    // A stop, or the job leaving the queue (its row removed), ends this encoder here.
    if (m_engine.state().stopped) {
        stopHere();
        return true;
    }
    if (!isQueueHead()) {
        removedHere();
        return true;
    }
    return false;
}

void ConversionMonitor::progressStep(double percentage, const QString &percentageText, const ChunkMarkers &markers)
{
    m_engine.jobs().modify(myRow(), [&](JobRow &row) {
        row.record.progress.clear();
        row.record.progressValue = percentageText;
    });
    if (markers.failure() || markers.writeFailed) {
        const bool failure = markers.failure();
        QTimer::singleShot(kFailureWaitMs, this, [this, failure] {
            if (abandoned())
                return;
            if (endedByOthers())
                return;
            failure ? failureStep() : diskFullStep();
        });
        return;
    }
    if (markers.finalLine) {
        stepDone(); // the encoder's exit settles the file
        return;
    }
    m_engine.jobs().modify(myRow(), [&](JobRow &row) { row.progress.incrementStep(SecondsRule::wholePercent(percentage)); });
    throttle();
}

void ConversionMonitor::guardFailure(const char *why)
{
    qCWarning(lcMonitor) << "chunk skipped:" << why << "- interrupting the encoder";
    if (isLive() && !m_suspended)
        ::kill(pid_t(m_process->processId()), SIGINT);
    stepDone();
}

// ---- pause ---------------------------------------------------------------------

void ConversionMonitor::pauseStep()
{
    RunState &s = m_engine.state();
    const int row = myRow();
    m_engine.jobs().modify(row, [](JobRow &r) { r.progress.changestat(QString()); });
    if (s.conversionTaskList.isEmpty() && s.pausedList.isEmpty()) {
        stepDone();
        m_engine.startConverting();
        return;
    }
    const qint32 rid = s.conversionTaskList.first(); // the converting job, whatever row is selected
    const qint64 pid = m_process->processId();
    if (!m_exited && m_process->state() == QProcess::Running && pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0) {
        m_suspended = true;
        m_engine.setConvertingIndexForPause();
        m_engine.jobs().modify(row, [](JobRow &r) {
            r.record.image = IMG_PLAY;
            r.record.status = STATPS;
            r.record.progress = getLocalString("IDS_TXT_STATUS_PAUSED");
        });
        s.pausedList.append(PausedEntry{m_process, pid, rid});
        qCDebug(lcMonitor) << "paused" << rid << "pid" << pid;
        stepDone();
        return;
    }
    // Could not be suspended: the encoder has ended (or is about to report it).
    if (s.stopped || !m_exited) {
        stepDone();
        return;
    }
    completeOrFail();
}

void ConversionMonitor::resume()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    if (isLive())
        ::kill(pid_t(m_process->processId()), SIGCONT);
    stepDone();
}

// ---- endings -------------------------------------------------------------------

void ConversionMonitor::stopHere()
{
    RunState &s = m_engine.state();
    m_engine.resetToWaiting(m_launch.jobId);
    s.convertingIndex = -1;
    endEncoder();
    ConversionEngine::deleteFile(m_launch.partialPath);
    s.conversionTaskList.clear();
    stepDone();
}

void ConversionMonitor::removedHere()
{
    endEncoder();
    ConversionEngine::deleteFile(m_launch.partialPath);
    stepDone();
    m_engine.startConverting();
}

void ConversionMonitor::completeOrFail()
{
    if (m_finalLineSeen && m_exitStatus == QProcess::NormalExit && m_exitCode == 0) {
        endOfFile();
        return;
    }
    qCInfo(lcMonitor) << "job" << m_launch.jobId << "not converted: final line" << m_finalLineSeen << "exit"
                      << m_exitCode << (m_exitStatus == QProcess::NormalExit ? "normal" : "crash");
    failureStep();
}

void ConversionMonitor::endOfFile()
{
    RunState &s = m_engine.state();
    QString finalPath = m_launch.finalPath;
    if (!m_launch.replace && OutputNaming::isTaken(finalPath)) // a file appeared there meanwhile: keep it
        finalPath = OutputNaming::firstFreeDuplicate(m_launch.basePath, m_launch.tag, m_launch.resolution);
    if (!renameOver(m_launch.partialPath, finalPath)) {
        failureStep();
        return;
    }
    m_completed = true;
    m_detached = true;
    ++s.noOfConvertedFile;
    m_engine.jobs().modify(myRow(), [&](JobRow &row) {
        row.progress.changestat(QString());
        row.record.image = IMG_CLOSE;
        row.record.status = STATCO;
        row.record.progress = getLocalString("IDS_TXT_STATUS_CONVERTED");
        row.record.conversionstat = CONCOMPLETE;
        row.record.path = finalPath;
    });
    s.convertedFileList.append(m_launch.jobId);
    m_engine.removeHead(m_launch.jobId);
    m_engine.noteOutcome(m_launch.jobId, ConversionEngine::JobOutcome::Converted);
    qCDebug(lcMonitor) << "converted" << m_launch.jobId << finalPath;
    stepDone();
    m_engine.startConverting();
}

void ConversionMonitor::failureStep()
{
    RunState &s = m_engine.state();
    s.error = true;
    const qint32 id = m_launch.jobId;
    ConversionEngine &engine = m_engine;
    const quint64 serial = engine.serial();

    if (!QFileInfo::exists(m_launch.sourcePath)) {
        const qint64 code = engine.prompts().unexpectedRemove();
        if (abandoned())
            return;
        ConversionEngine::deleteFile(m_launch.partialPath);
        engine.resetToWaiting(id);
        if (code != 1001)
            engine.noteOutcome(id, ConversionEngine::JobOutcome::Failed);
        endEncoder();
        stepDone();
        engine.afterWait([&engine, code, serial] {
            if (engine.serial() != serial)
                return;
            if (code == 1001)
                engine.startConverting(); // the same file, still at the head, starts over
            else
                engine.endRunFromMonitor();
        });
        return;
    }

    const qint64 code = s.checkStatusForConversionError
        ? s.resultStoredForConversionError
        : engine.prompts().popUpforConversionError(m_launch.sourcePath.section(QLatin1Char('/'), -1));
    if (abandoned())
        return;
    ConversionEngine::deleteFile(m_launch.partialPath);
    engine.resetToWaiting(id);
    engine.noteOutcome(id, ConversionEngine::JobOutcome::Failed);
    if (code == 1001) {
        engine.removeHead(id);
        endEncoder();
        stepDone();
        engine.afterWait([&engine, serial] {
            if (engine.serial() == serial)
                engine.startConverting();
        });
        return;
    }
    // Stop (the first button, also what Escape gives).
    endEncoder();
    stepDone();
    engine.afterWait([&engine, serial] {
        if (engine.serial() == serial)
            engine.endRunFromMonitor();
    });
}

void ConversionMonitor::diskFullStep()
{
    m_engine.prompts().memoryFull();
    if (abandoned())
        return;
    endEncoder(); // nothing more is written and the message is not repeated
    ConversionEngine::deleteFile(m_launch.partialPath);
    m_engine.resetToWaiting(m_launch.jobId);
    m_engine.noteOutcome(m_launch.jobId, ConversionEngine::JobOutcome::Failed);
    stepDone();
    m_engine.endRunFromMonitor();
}

void ConversionMonitor::endEncoder()
{
    if (m_detached)
        return;
    m_detached = true;
    m_throttle.stop();
    m_throttling = false;
    m_pending.clear();
    if (isLive()) {
        const pid_t pid = pid_t(m_process->processId());
        if (m_suspended)
            ::kill(pid, SIGCONT); // a suspended encoder acts on nothing until it runs again
        m_process->terminate();
    }
    m_suspended = false;
    if (!m_busy)
        stepDone();
}

void ConversionMonitor::continueQueueAfterExit(quint64 serial)
{
    m_continueQueue = true;
    m_continueSerial = serial;
}

void ConversionMonitor::waitForExit(int ms)
{
    if (!isLive())
        return;
    if (m_suspended)
        ::kill(pid_t(m_process->processId()), SIGCONT);
    if (!m_process->waitForFinished(ms)) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void ConversionMonitor::finishDetached()
{
    if (m_endedSignalled)
        return;
    m_endedSignalled = true;
    RunState &s = m_engine.state();
    if (!m_completed && !m_engine.isPartialInUse(m_launch.partialPath, this))
        ConversionEngine::deleteFile(m_launch.partialPath);
    if (m_removedWhilePaused)
        s.pausedFileIsDeleted = false;
    const bool goOn = m_continueQueue && !m_engine.isClosed() && m_engine.serial() == m_continueSerial;
    emit ended(this);
    if (goOn)
        m_engine.startConverting();
}
