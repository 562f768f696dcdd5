// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversionMonitor.h"

#include "ConversionEngine.h"
#include "provenance/OutputIndex.h"
#include "ConversionLog.h"
#include "DamagedSources.h"
#include "JobList.h"
#include "LocalizedStrings.h"
#include "OutputMarkers.h"
#include "OutputNaming.h"
#include "OutputVerifier.h"
#include "RunState.h"
#include "SecondsRule.h"
#include "output/FileTimes.h"
#include "platform/ChildProcess.h"
#include "platform/ProcessFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Follows one encoder process from launch to verdict and settles its job with the engine. Output
// is collected as it arrives, cut into whole lines and handled one chunk at a time by pump, which
// shows progress or acts on a pause, stop or error; once the process has exited and its output is
// used up, the exit is judged, the output checked and moved to its final name. m_state says how
// far the encoder has come, and m_busy that a step is under way. A step has to end in stepDone, at
// once or through a timer, or nothing more is handled.
Q_LOGGING_CATEGORY(lcMonitor, "reelvane.engine.monitor")

namespace {
// The gap after each progress step. Output that comes in the meantime gathers in m_pending and is
// then handled as one chunk, so a chatty encoder costs one row update a second.
constexpr int kThrottleMs = 1000;
// The time between an error line and the verdict on it, so that the lines that explain the error
// can still arrive.
constexpr int kFailureWaitMs = 1000;
// How often the output folder is looked at while the encoder writes into it.
constexpr int kFolderWatchMs = 500;
// A line longer than this without an end is handed on as it is.
constexpr qsizetype kMaxUnterminated = 64 * 1024;
// How many of the encoder's own error lines a job keeps for its reason.
constexpr qsizetype kKeptProblemLines = 8;

// Whole lines decoded one by one: a line that is not valid UTF-8 carries no text.
QString decodeLines(const QByteArray &bytes)
{
    // Each line gets a fresh decoder, so invalid bytes, say in a file name of another encoding,
    // cost that one line and not the text after it. Line ends stay in the text: "a\r\nb" is taken
    // as "a\r", "\n" and "b".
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
    // The rest after the last line end counts as a line too; it is empty when the bytes end with
    // one, and take then does nothing.
    take(bytes.size());
    return text;
}

// The data rate of the input's streams, from the banner's input part:
// "Stream #0:0...: Video: hevc ..., 425 kb/s, 10 fps" and the like. The
// streams' own rates hold for a file cut short too, whose overall "bitrate:"
// counts only the bytes that are left.
double inputKbps(const QString &inputBanner)
{
    static const QRegularExpression rate(QStringLiteral("(\\d+) kb/s"));
    double sum = 0;
    // The first rate on each stream line is added up: video at 425 kb/s and audio at 128 kb/s give
    // 553. A stream line without a rate adds nothing.
    for (const QString &line : inputBanner.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("Stream #0:")))
            continue;
        if (const QRegularExpressionMatch m = rate.match(line); m.hasMatch())
            sum += m.captured(1).toDouble();
    }
    if (sum > 0)
        return sum;
    // Used only when no stream names a rate. A result of 0 means the rate is unknown, and
    // damagePosition then falls back on the last position the encoder reported.
    static const QRegularExpression overall(QStringLiteral("bitrate: (\\d+) kb/s"));
    const QRegularExpressionMatch m = overall.match(inputBanner);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

const char *stateName(ConversionMonitor::State s)
{
    using S = ConversionMonitor::State;
    switch (s) {
    case S::Created: return "created";
    case S::Running: return "running";
    case S::Suspended: return "suspended";
    case S::Finishing: return "finishing";
    case S::Settling: return "settling";
    case S::Verifying: return "verifying";
    case S::Detached: return "detached";
    case S::Ended: return "ended";
    }
    return "?";
}
}

// Only prepares the process and its connections; nothing runs until start() is called. The process
// is a child object of the monitor and goes with it.
ConversionMonitor::ConversionMonitor(ConversionEngine &engine, Launch launch, QObject *parent)
    : QObject(parent), m_engine(engine), m_launch(std::move(launch)), m_process(new QProcess(this))
{
    m_throttle.setSingleShot(true);
    connect(&m_throttle, &QTimer::timeout, this, &ConversionMonitor::stepDone);
    // With an interval of 0 the next pump runs from the event loop, after the current step has
    // returned to its caller, so steps never nest inside each other through stepDone.
    m_pumpSoon.setSingleShot(true);
    m_pumpSoon.setInterval(0);
    connect(&m_pumpSoon, &QTimer::timeout, this, &ConversionMonitor::pump);
    m_folderWatch.setInterval(kFolderWatchMs);
    connect(&m_folderWatch, &QTimer::timeout, this, &ConversionMonitor::watchFolder);
    ChildProcess::prepare(*m_process, m_launch.program, m_launch.arguments);
    connect(m_process, &QProcess::readyReadStandardError, this, &ConversionMonitor::onOutput);
    connect(m_process, &QProcess::finished, this, &ConversionMonitor::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // The other process errors are left to onFinished. After a failed start QProcess never
        // emits finished, so the ending is done here, with a default Exit standing in for a real
        // one.
        if (error != QProcess::FailedToStart || m_exit)
            return;
        qCWarning(lcMonitor) << "encoder failed to start" << m_launch.program << m_process->errorString();
        m_log->note(QStringLiteral("the encoder could not be started: ") + m_process->errorString());
        m_exit = Exit{};
        // Detached before the signal goes out, so that its receivers find a monitor that no longer
        // follows its job.
        moveTo(State::Detached);
        emit failedToStart(this);
        finish();
    });
}

ConversionMonitor::~ConversionMonitor()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Killing and waiting below would emit finished and run onFinished on an object that is
        // being destroyed, so the connections go first.
        disconnect(m_process, nullptr, this, nullptr);
        if (m_state == State::Suspended)
            ::kill(pid_t(m_process->processId()), SIGCONT);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

// The moves the life of a monitor allows; see the header.
bool ConversionMonitor::isAllowedMove(State from, State to)
{
    using S = State;
    switch (from) {
    case S::Created: return to == S::Running || to == S::Detached;
    case S::Running: return to == S::Suspended || to == S::Finishing || to == S::Detached;
    case S::Suspended: return to == S::Running || to == S::Finishing || to == S::Detached;
    // The output check is a trip from Settling to Verifying and back, so every ending after a
    // check starts from Settling again. A good run goes Created, Running, Finishing, Settling,
    // Verifying, Settling, Detached, Ended.
    case S::Finishing: return to == S::Settling || to == S::Detached;
    case S::Settling: return to == S::Verifying || to == S::Detached;
    case S::Verifying: return to == S::Settling || to == S::Detached;
    // Detached means the job is no longer this monitor's business but the process may still be
    // alive; Ended follows once it has gone.
    case S::Detached: return to == S::Ended;
    case S::Ended: return false;
    }
    return false;
}

void ConversionMonitor::moveTo(State next)
{
    if (next == m_state)
        return;
    // An unexpected move is reported but still made: the warning is for finding mistakes and does
    // not protect the state.
    if (!isAllowedMove(m_state, next))
        qCWarning(lcMonitor) << "job" << m_launch.jobId << "unexpected move" << stateName(m_state) << "->" << stateName(next);
    qCDebug(lcMonitor) << "job" << m_launch.jobId << stateName(m_state) << "->" << stateName(next);
    m_state = next;
}

void ConversionMonitor::start()
{
    // The log is made before the process starts because the handler of a failed start writes to it
    // without a check.
    m_log = std::make_unique<ConversionLog>(m_launch.sourcePath, m_launch.program, m_launch.arguments);
    if (!m_launch.leftOut.isEmpty())
        m_log->note(m_launch.leftOut);
    qCDebug(lcMonitor) << "launch" << m_launch.program << m_launch.arguments;
    // The folder's device and inode are kept from before the encoder runs, so that folderFate can
    // tell a folder that was deleted and made again under the same name. If stat fails here, the
    // identity stays unknown and only a folder that is gone is noticed.
    struct stat st {};
    if (::stat(QFile::encodeName(outputFolder()).constData(), &st) == 0)
        m_folderIdentity = {true, quint64(st.st_dev), quint64(st.st_ino)};
    // Set before the process starts: a failure reported from within start() moves the monitor on
    // to Detached, and setting Running after that would undo it.
    moveTo(State::Running);
    m_process->start();
    m_folderWatch.start();
}

QString ConversionMonitor::logFile() const
{
    return m_log ? m_log->path() : QString();
}

qint64 ConversionMonitor::pid() const
{
    return m_process ? m_process->processId() : 0;
}

// Whether this monitor still decides the fate of its job. That differs from isLive: a terminated
// encoder can be alive but no longer followed, and one that has exited is followed until its job
// is settled.
bool ConversionMonitor::isFollowing() const
{
    return m_state != State::Detached && m_state != State::Ended;
}

bool ConversionMonitor::isLive() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

std::optional<JobFailure> ConversionMonitor::diskFullNotActedOn()
{
    if (!isFollowing())
        return std::nullopt;
    // Lines still waiting behind the throttle may already say that the drive is full. They are
    // read here but stay in m_pending, so pump still gives them their turn.
    absorbPending();
    if (!m_seen.diskFull)
        return std::nullopt;
    return failureOf(FailureKind::DiskFull);
}

// ---- reading -------------------------------------------------------------------

void ConversionMonitor::noteArrival(const QByteArray &bytes)
{
    // The first sign of damage fixes the position; later ones do not move it.
    if (m_seen.damageArrivedAt)
        return;
    const QString text = decodeLines(bytes);
    // The banner is gathered until "Output #0" shows that its input part is complete, and is
    // decoded again as a whole each time because that marker can be split between two reads. This
    // comes before the look for damage below, as damagePosition needs the rate. The size limit
    // ends the gathering if the marker never comes.
    if (m_seen.inputKbps <= 0 && m_seen.banner.size() < kMaxUnterminated) {
        m_seen.banner += bytes;
        const QString banner = decodeLines(m_seen.banner);
        const qsizetype outputAt = banner.indexOf(QLatin1String("Output #0"));
        if (outputAt >= 0)
            m_seen.inputKbps = inputKbps(banner.left(outputAt));
    }
    // Where the encoder reads now is where the damage is: by the time the
    // chunk has its turn, it may be seconds further on.
    if (OutputMarkers::scan(text, {m_launch.sourcePath, m_launch.partialPath}).decodingProblem)
        m_seen.damageArrivedAt = damagePosition(text);
}

void ConversionMonitor::onOutput()
{
    const QByteArray bytes = m_process->readAllStandardError();
    if (m_log)
        m_log->output(bytes);
    if (!isFollowing())
        return; // an ended encoder's output is read (so it never blocks on a full pipe) and dropped
    noteArrival(bytes);
    // The bytes have to be in m_pending before the next call, which searches it for the final
    // line.
    m_pending += bytes;
    cutThrottleIfEnding();
    pump();
}

void ConversionMonitor::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // Set before anything else here: takeChunk, cutThrottleIfEnding and pump all act differently
    // once the exit is known.
    m_exit = Exit{exitCode, status};
    const QByteArray bytes = m_process->readAllStandardError();
    if (m_log) {
        m_log->output(bytes);
        m_log->note(status == QProcess::NormalExit ? QStringLiteral("encoder exited with status %1").arg(exitCode)
                    : m_killedAtEnd                ? QStringLiteral("encoder killed: the run ended")
                                                   : QStringLiteral("encoder crashed"));
    }
    qCDebug(lcMonitor) << "encoder exited" << m_launch.jobId << exitCode << (status == QProcess::NormalExit ? "normal" : "crash");
    if (isFollowing()) {
        // These last bytes do not pass through noteArrival; damage first reported in them gets its
        // position in takeFindings.
        m_pending += bytes;
        // Taken for suspended, it was already on its way out: the pause never
        // took hold, and its end is settled as that of any encoder.
        if (m_state == State::Running || m_state == State::Suspended)
            moveTo(State::Finishing);
    }
    cutThrottleIfEnding();
    pump();
}

void ConversionMonitor::cutThrottleIfEnding()
{
    // The progress throttle never holds back the end of a file.
    if (m_throttle.isActive() && (m_exit || m_pending.contains(MARK_FINAL.toLatin1()))) {
        // While the throttle runs, m_busy is set on its behalf alone, so both are cleared together
        // and the pump that follows can go on at once.
        m_throttle.stop();
        m_busy = false;
    }
}

QByteArray ConversionMonitor::takeChunk()
{
    // After the exit no line end can follow any more, so everything goes out, also an unfinished
    // last line.
    if (m_exit) {
        QByteArray all;
        all.swap(m_pending);
        return all;
    }
    qsizetype end = -1;
    // The search runs from the back for the last line end: of "a\rb\rc" the chunk is "a\rb\r", and
    // "c" waits for the rest of its line.
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i) {
        if (m_pending.at(i) == '\r' || m_pending.at(i) == '\n') {
            end = i + 1;
            break;
        }
    }
    // Without a line end nothing is taken and the chunk is empty, until more than kMaxUnterminated
    // bytes have gathered; then they go out as they are, so that the buffer cannot grow without
    // limit.
    if (end < 0)
        end = m_pending.size() > kMaxUnterminated ? m_pending.size() : 0;
    const QByteArray chunk = m_pending.left(end);
    m_pending.remove(0, end);
    return chunk;
}

// The one place that decides what happens next. It is called when output or the exit arrives and,
// through m_pumpSoon, after each step; calling it too often does no harm, because a state that
// waits or a busy monitor makes it return.
void ConversionMonitor::pump()
{
    switch (m_state) {
    case State::Ended:
    case State::Created:
        return;
    case State::Detached:
        // Two things must be over before the monitor can end: the process, which may still be
        // writing the partial, and a step that may have a question open.
        m_pending.clear();
        if (m_exit && !m_busy)
            finish();
        return;
    // Output and the exit just collect here. resume() and outputChecked() get things moving again.
    case State::Suspended:
    case State::Verifying:
        return;
    case State::Settling:
        // The exit has been judged and nothing more came: the monitor is done.
        if (!m_busy) {
            moveTo(State::Detached);
            finish();
        }
        return;
    case State::Running:
    case State::Finishing:
        break;
    }
    if (m_busy)
        return;
    const QByteArray chunk = takeChunk();
    if (!chunk.isEmpty()) {
        handleChunk(decodeLines(chunk));
        return;
    }
    // Reached only when m_pending is used up, so the exit is judged with every line of the encoder
    // known. The move to Settling comes first, so that the exit is handed to handleExit once.
    if (m_state == State::Finishing) {
        moveTo(State::Settling);
        handleExit();
    }
}

void ConversionMonitor::stepDone()
{
    // Ends the step under way and lets pump look for the next one. Each path through a step needs
    // this call, and it may come twice: the timer is just started again.
    m_busy = false;
    m_pumpSoon.start();
}

void ConversionMonitor::throttle()
{
    // m_busy stays set until the timer calls stepDone; that is what holds the next chunk back.
    m_throttle.start(kThrottleMs);
}

// True (and the step ends) when the engine closed or ended this encoder while a question was open.
bool ConversionMonitor::abandoned()
{
    // To be asked after each question or wait. On true the caller must return without touching the
    // job, since whoever ended the encoder has settled it; the stepDone below gives back the
    // m_busy that endEncoder left to the open step.
    if (!m_engine.isClosed() && isFollowing())
        return false;
    stepDone();
    return true;
}

bool ConversionMonitor::isQueueHead() const
{
    // The job must be first in the queue and still have a row. If either fails, it was taken out
    // from under this encoder.
    const RunState &s = m_engine.state();
    return !s.conversionTaskList.isEmpty() && s.conversionTaskList.first() == m_launch.jobId
        && m_engine.jobs().indexOfId(m_launch.jobId) >= 0;
}

int ConversionMonitor::myRow() const
{
    // Looked up afresh each time, because rows move when others are removed; it is negative when
    // the row is gone.
    return m_engine.jobs().indexOfId(m_launch.jobId);
}

QString ConversionMonitor::outputFolder() const
{
    return QFileInfo(m_launch.finalPath).absolutePath();
}

bool ConversionMonitor::outputFolderExists() const
{
    return QFileInfo(outputFolder()).isDir();
}

ConversionMonitor::FolderFate ConversionMonitor::folderFate() const
{
    struct stat st {};
    // A path that exists but is no directory counts as gone too.
    if (::stat(QFile::encodeName(outputFolder()).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FolderFate::Gone;
    if (m_folderIdentity.known
        && (quint64(st.st_dev) != m_folderIdentity.device || quint64(st.st_ino) != m_folderIdentity.inode))
        return FolderFate::Replaced;
    return FolderFate::There;
}

// Settles the job when its output folder is gone or was made again. On true that step has been
// taken, and the caller must return without a verdict of its own.
bool ConversionMonitor::folderStepIfLost()
{
    switch (folderFate()) {
    case FolderFate::There:
        return false;
    case FolderFate::Gone:
        folderGoneStep();
        return true;
    case FolderFate::Replaced:
        folderReplacedStep();
        return true;
    }
    return false;
}

void ConversionMonitor::watchFolder()
{
    if (!isFollowing()) {
        m_folderWatch.stop();
        return;
    }
    // A paused encoder writes nothing; its folder is looked at again once it runs.
    if (m_state != State::Running || m_engine.isClosed() || folderFate() == FolderFate::There)
        return;
    if (m_busy) {
        // A question or a failure's wait is under way: it settles the job itself,
        // and the folder is looked at again meanwhile. Only the progress throttle is cut short.
        if (!m_throttle.isActive())
            return;
        m_throttle.stop();
    }
    // Taken before the job is settled, so that no chunk is handled while the message about the
    // folder is open.
    m_busy = true;
    qCInfo(lcMonitor) << "job" << m_launch.jobId << "output folder lost while converting" << outputFolder();
    if (endedByOthers())
        return;
    folderStepIfLost();
}

void ConversionMonitor::takeFindings(const QString &text, const ChunkMarkers &markers)
{
    if (markers.decodingProblem && !m_seen.damaged) {
        m_seen.damaged = true;
        // The position noted on arrival is preferred; one worked out now could lie further on,
        // because the chunk may have waited behind the throttle.
        m_seen.damagedAt = m_seen.damageArrivedAt ? *m_seen.damageArrivedAt : damagePosition(text);
    }
    if (markers.hasTime && !markers.positionCut)
        m_seen.lastPosition = SecondsRule::secondsOf(markers.positionText);
    // These two flags stay set once seen, so a later chunk without the marker does not take the
    // finding back.
    m_seen.finalLine = m_seen.finalLine || markers.finalLine;
    m_seen.diskFull = m_seen.diskFull || markers.writeFailed;
    m_seen.problems += OutputMarkers::problemLines(text, {m_launch.sourcePath, m_launch.partialPath});
    // The newest lines are kept: with 7 held and 3 more arriving, the first 2 of the 10 are
    // dropped and 8 remain.
    if (m_seen.problems.size() > kKeptProblemLines)
        m_seen.problems = m_seen.problems.mid(m_seen.problems.size() - kKeptProblemLines);
}

// What has arrived but not been handled yet still tells why the job failed.
void ConversionMonitor::absorbPending()
{
    const QString text = decodeLines(m_pending);
    takeFindings(text, OutputMarkers::scan(text, {m_launch.sourcePath, m_launch.partialPath}));
}

// ---- one chunk -----------------------------------------------------------------

void ConversionMonitor::handleChunk(const QString &text)
{
    // Held from here until the step ends. Where a question or a timer takes over, it stays set
    // across the event loop and keeps other chunks out.
    m_busy = true;
    if (m_engine.isClosed()) {
        stepDone();
        return;
    }
    const ChunkMarkers markers = OutputMarkers::scan(text, {m_launch.sourcePath, m_launch.partialPath});
    takeFindings(text, markers);
    // The findings are already taken above, so a chunk with nothing to show can end here without
    // the throttle.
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
    const qint64 i = m_engine.state().convertingIndex;
    // -2 is the request to pause this encoder, and it takes effect here, between two chunks. Any
    // other value outside the job list means that there is no row to show progress for, and the
    // chunk is passed over.
    if (i == -2) {
        pauseStep();
        return;
    }
    if (i < 0 || i >= m_engine.jobs().size()) {
        stepDone();
        return;
    }
    if (position >= 0.0)
        emit m_engine.jobPosition(m_launch.jobId, position, m_launch.totalSeconds, markers.frames);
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
    // The pause was asked for but the encoder ended first. pauseStep finds the state Settling,
    // suspends nothing and passes the job on to completeOrFail.
    if (m_engine.state().convertingIndex == -2) {
        pauseStep();
        return;
    }
    completeOrFail();
}

// True means that the encoder has been ended and the step is over; the caller must return at once.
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
    // The question about a damaged source is put once: after the answer to salvage, m_damage is no
    // longer None. A failed write in the same chunk goes first, since a full drive ends the run
    // whatever the source is like.
    if (m_seen.damaged && m_damage == Damage::None && !markers.writeFailed && !damagedStep())
        return;
    if (markers.failure() || markers.writeFailed) {
        // m_busy stays set during the wait, so what arrives gathers in m_pending and is read by
        // absorbPending. With this as the context object, the timer lapses if the monitor is
        // destroyed first.
        QTimer::singleShot(kFailureWaitMs, this, [this] {
            if (abandoned())
                return;
            // A stop or a removal may have come during the wait, so this is asked again.
            if (endedByOthers())
                return;
            // What came during the wait counts too: a full disk is often said in a later line.
            absorbPending();
            if (m_seen.diskFull)
                diskFullStep();
            else
                failureStep(failureOf(FailureKind::Encoder));
        });
        return;
    }
    if (markers.finalLine) {
        // No throttle here, so that the end of the file is not held back by a second.
        stepDone(); // the encoder's exit settles the file
        return;
    }
    m_engine.jobs().modify(myRow(), [&](JobRow &row) { row.progress.incrementStep(SecondsRule::wholePercent(percentage)); });
    throttle();
}

void ConversionMonitor::guardFailure(const char *why)
{
    qCWarning(lcMonitor) << "chunk skipped:" << why << "- interrupting the encoder";
    // The job is not failed here. The interrupted encoder ends by itself, and its exit is then
    // judged in completeOrFail like any other.
    if (isLive() && m_state != State::Suspended)
        ::kill(pid_t(m_process->processId()), SIGINT);
    stepDone();
}

// ---- pause ---------------------------------------------------------------------

void ConversionMonitor::pauseStep()
{
    RunState &s = m_engine.state();
    const int row = myRow();
    m_engine.jobs().modify(row, [](JobRow &r) { r.progress.changestat(QString()); });
    if (s.conversionTaskList.isEmpty() && m_engine.pausedList().isEmpty()) {
        stepDone();
        m_engine.startConverting();
        return;
    }
    // first() needs a queue that is not empty. Both callers have been through endedByOthers, which
    // lets only the job at the head of the queue pass.
    const qint32 rid = s.conversionTaskList.first(); // the converting job, whatever row is selected
    const qint64 pid = m_process->processId();
    // The pid must be positive: kill with 0 would stop the application's own process group. The
    // state changes only if the signal was delivered, and before the engine and its listeners are
    // told, so that they find a suspended monitor.
    if (m_state == State::Running && m_process->state() == QProcess::Running && pid > 0
        && ::kill(pid_t(pid), SIGSTOP) == 0) {
        moveTo(State::Suspended);
        m_engine.setConvertingIndexForPause();
        emit m_engine.encoderPausedChanged(m_launch.jobId, true);
        m_engine.jobs().modify(row, [](JobRow &r) {
            r.record.image = IMG_PLAY;
            r.record.status = STATPS;
            r.record.progress = getLocalString("IDS_TXT_STATUS_PAUSED");
        });
        qCDebug(lcMonitor) << "paused" << rid << "pid" << pid;
        stepDone();
        return;
    }
    // Could not be suspended: the encoder has ended (or is about to report it).
    if (s.stopped || m_state != State::Settling) {
        stepDone();
        return;
    }
    completeOrFail();
}

void ConversionMonitor::resume()
{
    if (m_state != State::Suspended)
        return;
    moveTo(State::Running);
    if (isLive())
        ::kill(pid_t(m_process->processId()), SIGCONT);
    emit m_engine.encoderPausedChanged(m_launch.jobId, false);
    // Lets pump take up what had gathered in m_pending when the encoder was suspended.
    stepDone();
}

// ---- endings -------------------------------------------------------------------

void ConversionMonitor::stopHere()
{
    RunState &s = m_engine.state();
    // The row goes back to waiting and the whole queue is cleared below, so no next job is
    // started. The encoder is told to end before its partial is deleted.
    m_engine.resetToWaiting(m_launch.jobId);
    s.convertingIndex = -1;
    endEncoder();
    ConversionEngine::deleteFile(m_launch.partialPath);
    s.conversionTaskList.clear();
    stepDone();
}

void ConversionMonitor::removedHere()
{
    // The job has already left the queue, so there is no row to reset; the run goes on with
    // whatever is now at the head.
    endEncoder();
    ConversionEngine::deleteFile(m_launch.partialPath);
    stepDone();
    m_engine.startConverting();
}

JobFailure ConversionMonitor::failureOf(FailureKind kind, const QString &finding) const
{
    JobFailure f;
    f.kind = kind;
    f.lines = m_seen.problems;
    // Without a finding from the caller, the last error line the encoder gave stands for the
    // reason.
    f.finding = finding.isEmpty() && !f.lines.isEmpty() ? f.lines.last() : finding;
    // With two lines kept, first one that carries a disk-full mark and then a general closing
    // line, the closing line was picked above. The search from the back puts the marked one in its
    // place.
    if (kind == FailureKind::DiskFull && finding.isEmpty()) {
        // The line that says the drive is full, not the encoder's closing words after it.
        for (auto line = f.lines.crbegin(); line != f.lines.crend(); ++line) {
            if (std::any_of(MARKS_DISK_FULL.begin(), MARKS_DISK_FULL.end(),
                            [&](const QString &mark) { return line->contains(mark); })) {
                f.finding = *line;
                break;
            }
        }
    }
    f.logFile = logFile();
    return f;
}

void ConversionMonitor::completeOrFail()
{
    // The order matters. A full drive or a lost folder explains any exit status, and with a lost
    // folder even a status of 0 leaves no file at the expected path, so both are asked before the
    // exit is judged.
    if (m_seen.diskFull) {
        diskFullStep();
        return;
    }
    if (folderStepIfLost())
        return;
    // Damage may have been reported only in the last output, or together with other findings that
    // came first, so the question can still be open here.
    if (m_seen.damaged && m_damage == Damage::None && !damagedStep())
        return;
    // All three are needed: the closing line, a normal exit and status 0. An encoder that was
    // interrupted can exit normally without having reached the end of the file.
    if (m_seen.finalLine && m_exit && m_exit->status == QProcess::NormalExit && m_exit->code == 0) {
        verifyOutput();
        return;
    }
    const QString exitText = !m_exit || m_exit->status != QProcess::NormalExit
        ? QStringLiteral("the encoder crashed")
        : (m_seen.finalLine ? QStringLiteral("the encoder ended with status %1").arg(m_exit->code)
                            : QStringLiteral("the encoder ended with status %1 before the end of the file").arg(m_exit->code));
    qCInfo(lcMonitor) << "job" << m_launch.jobId << "not converted:" << exitText;
    // The exit status is the reason only when the encoder gave no error line; otherwise the empty
    // text makes failureOf take the last of those lines.
    failureStep(failureOf(FailureKind::Encoder, m_seen.problems.isEmpty() ? exitText : QString()));
}

void ConversionMonitor::verifyOutput()
{
    // m_busy is still set from handleExit and stays so until the verdict arrives; endEncoder can
    // cancel the check before that.
    moveTo(State::Verifying);
    // Said first: whoever waits for the encoder to be done need not wait for the check to start.
    emit m_engine.outputCheckStarted(m_launch.jobId);
    OutputVerifier::Expectation expected{m_launch.resolution, m_launch.totalSeconds, m_launch.tracks};
    expected.shorterAllowed = m_damage == Damage::Salvaging; // as far as the source decodes
    // The check reads the partial, before any renaming, so an output that fails it never gets the
    // final name.
    m_verifier = new OutputVerifier(m_launch.program, m_launch.partialPath, expected, this);
    connect(m_verifier, &OutputVerifier::finished, this, [this](const OutputVerifier::Verdict &verdict) {
        // The object is in the middle of its own signal, so it is deleted later. The pointer is
        // cleared first, because a failing verdict leads to endEncoder, which would cancel a check
        // it still finds there.
        m_verifier->deleteLater();
        m_verifier = nullptr;
        m_outputSeconds = verdict.seconds;
        if (m_log) {
            m_log->note(QStringLiteral("--- output check ---"));
            m_log->output(verdict.output.toUtf8());
            m_log->note(QStringLiteral("output check %1: %2").arg(verdict.ok() ? QStringLiteral("passed")
                                                                                : QStringLiteral("failed"),
                                                                   verdict.detail));
        }
        outputChecked(verdict.ok(), verdict.detail);
    });
    m_verifier->start();
}

void ConversionMonitor::outputChecked(bool ok, const QString &finding)
{
    // A verdict that arrives after the encoder was ended finds another state and is dropped.
    if (m_state != State::Verifying)
        return;
    moveTo(State::Settling);
    if (abandoned())
        return;
    if (endedByOthers())
        return;
    if (ok)
        endOfFile();
    else
        failureStep(failureOf(FailureKind::Unverified, finding));
}

bool ConversionMonitor::moveToFinalName(QString *finalPath, QString *error)
{
    // The name is taken in one step: without Replace a file another run put
    // there meanwhile stays, and this one gets the next free numbered name.
    *finalPath = m_launch.claim.publish(m_launch.finalPath, m_launch.replace, [this](qint32 n) {
        return OutputNaming::numberedChoice(m_launch.basePath, m_launch.tag, n, m_launch.resolution);
    }, error);
    // An empty path means that publishing failed, with the reason in error. The wanted name is
    // then put back, so that the message can say which file could not be placed.
    if (!finalPath->isEmpty())
        return true;
    *finalPath = m_launch.finalPath;
    return false;
}

void ConversionMonitor::endOfFile()
{
    RunState &s = m_engine.state();
    QString finalPath, error;
    if (!moveToFinalName(&finalPath, &error)) {
        // A lost folder is the better explanation for a failed move and has its own step;
        // NotPlaced is for the other reasons.
        if (!folderStepIfLost())
            failureStep(failureOf(FailureKind::NotPlaced, QStringLiteral("%1: %2").arg(finalPath, error)));
        return;
    }
    // From here on the file counts as the job's output: releasePartial then releases the claim
    // instead of discarding it, and finish leaves out its line about no converted file.
    m_converted = true;
    const bool salvaged = m_damage == Damage::Salvaging;
    const QString salvageText = salvaged
        ? getLocalString("IDS_TXT_STATUS_SALVAGED")
              .arg(DamagedSourcesChoice::secondsText(m_outputSeconds),
                   DamagedSourcesChoice::secondsText(m_launch.totalSeconds))
        : QString();
    if (m_log)
        m_log->note(salvaged ? QStringLiteral("verdict: converted with decoding errors (%1 s of %2 s) to %3")
                                   .arg(DamagedSourcesChoice::secondsText(m_outputSeconds),
                                        DamagedSourcesChoice::secondsText(m_launch.totalSeconds), finalPath)
                             : QStringLiteral("verdict: converted to ") + finalPath);
    QString timeProblem;
    // A time that cannot be copied does not fail the job; it is logged and signalled, and the
    // output counts as converted.
    if (!FileTimes::copyModificationTime(m_launch.timeSourcePath, finalPath, &timeProblem)) {
        if (m_log)
            m_log->note(QStringLiteral("the output keeps the time of its conversion: ") + timeProblem);
        emit m_engine.outputTimeNotKept(m_launch.jobId, finalPath, timeProblem);
    }
    recordInIndex(finalPath);
    // This monitor lets go of the job before the next one is started at the end of this method.
    moveTo(State::Detached);
    if (salvaged) // known before its row says converted
        m_engine.noteSalvage(m_launch.jobId, {m_outputSeconds, m_launch.totalSeconds});
    ++s.noOfConvertedFile;
    m_engine.jobs().modify(myRow(), [&](JobRow &row) {
        row.progress.changestat(QString());
        row.record.image = IMG_CLOSE;
        row.record.status = STATCO;
        row.record.progress = salvaged ? salvageText : getLocalString("IDS_TXT_STATUS_CONVERTED");
        row.record.conversionstat = CONCOMPLETE;
        row.record.path = finalPath;
    });
    if (!salvaged)
        s.convertedFileList.append(m_launch.jobId); // a salvaged row stays in the table, where it says so
    // The job has to leave the head of the queue before startConverting, which would otherwise
    // take it again.
    m_engine.removeHead(m_launch.jobId);
    m_engine.noteOutcome(m_launch.jobId, ConversionEngine::JobOutcome::Converted);
    qCDebug(lcMonitor) << "converted" << m_launch.jobId << finalPath;
    stepDone();
    m_engine.startConverting();
}

void ConversionMonitor::recordInIndex(const QString &finalPath)
{
    // As it stands now, with its final time: a later look finds it unchanged.
    const Provenance &p = m_launch.provenance;
    if (p.isEmpty())
        return;
    OutputIndex::Output entry = OutputIndex::outputOf(finalPath, OutputIndex::stampOf(finalPath), p);
    // Only an output that passed the check gets this far, by way of outputChecked and endOfFile.
    entry.ok = true;
    OutputIndex().put(entry);
}

void ConversionMonitor::failureStep(JobFailure failure)
{
    RunState &s = m_engine.state();
    s.error = true;
    const qint32 id = m_launch.jobId;
    // The continuations below run a second later, when this monitor may be gone, so they hold the
    // engine and not this. The serial is compared then: a stop in between has raised it, and the
    // old run must not go on.
    ConversionEngine &engine = m_engine;
    const quint64 serial = engine.serial();

    // Asked before anything else, because a source that is gone explains whatever error the
    // encoder gave.
    if (!QFileInfo::exists(m_launch.sourcePath)) {
        failure.kind = FailureKind::SourceGone;
        engine.recordFailure(id, failure);
        if (m_log)
            m_log->note(QStringLiteral("verdict: not converted: the source file is gone"));
        const Choice code = engine.prompts().unexpectedRemove(m_launch.sourcePath);
        if (abandoned())
            return;
        ConversionEngine::deleteFile(m_launch.partialPath);
        engine.resetToWaiting(id);
        // With Try again the job is neither marked nor counted as failed: it stays at the head,
        // waiting, and starts over. Any other answer fails it and ends the run.
        if (code != Choice::TryAgain)
            engine.markFailed(id);
        if (code != Choice::TryAgain)
            engine.noteOutcome(id, ConversionEngine::JobOutcome::Failed);
        endEncoder();
        stepDone();
        engine.afterWait([&engine, code, serial] {
            if (engine.serial() != serial)
                return;
            if (code == Choice::TryAgain)
                engine.startConverting(); // the same file, still at the head, starts over
            else
                engine.endRunFromMonitor();
        });
        return;
    }
    if (folderStepIfLost())
        return;

    engine.recordFailure(id, failure);
    if (m_log)
        m_log->note(QStringLiteral("verdict: not converted: ") + failure.finding);
    Prompter::Extras extras;
    extras.details = failure.detailsText();
    if (!failure.logFile.isEmpty())
        extras.note = getLocalString("IDS_TXT_POPUP_LOGFILE").arg(failure.logFile);
    // Once an answer is stored for the run, it is used for later failures without asking.
    const Choice code = s.checkStatusForConversionError
        ? s.resultStoredForConversionError
        : engine.prompts().popUpforConversionError(m_launch.sourcePath.section(QLatin1Char('/'), -1), extras);
    if (abandoned())
        return;
    ConversionEngine::deleteFile(m_launch.partialPath);
    // The reset comes first, so that the failed mark is the last thing written to the row.
    engine.resetToWaiting(id);
    engine.markFailed(id);
    engine.noteOutcome(id, ConversionEngine::JobOutcome::Failed);
    if (code == Choice::Skip) {
        // The skipped job leaves the queue, so that the startConverting after the wait begins with
        // the one behind it.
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
    const qint32 id = m_launch.jobId;
    m_engine.recordFailure(id, failureOf(FailureKind::DiskFull));
    if (m_log)
        m_log->note(QStringLiteral("verdict: not converted: the output drive is full"));
    // There is no choice to make here: after the message the run ends at once, without the wait
    // the other failures have.
    m_engine.prompts().memoryFull(m_launch.sourcePath);
    if (abandoned())
        return;
    endEncoder(); // nothing more is written and the message is not repeated
    ConversionEngine::deleteFile(m_launch.partialPath);
    m_engine.resetToWaiting(id);
    m_engine.markFailed(id);
    m_engine.noteOutcome(id, ConversionEngine::JobOutcome::Failed);
    stepDone();
    m_engine.endRunFromMonitor();
}

void ConversionMonitor::folderGoneStep()
{
    const qint32 id = m_launch.jobId;
    const QString folder = outputFolder();
    m_engine.recordFailure(id, failureOf(FailureKind::FolderGone, folder));
    if (m_log)
        m_log->note(QStringLiteral("verdict: not converted: the output folder is gone: ") + folder);
    m_engine.prompts().outputFolderGone(folder);
    if (abandoned())
        return;
    endEncoder(); // no later file of the run has a folder to go to either
    ConversionEngine::deleteFile(m_launch.partialPath);
    m_engine.resetToWaiting(id);
    m_engine.markFailed(id);
    m_engine.noteOutcome(id, ConversionEngine::JobOutcome::Failed);
    stepDone();
    m_engine.endRunFromMonitor();
}

double ConversionMonitor::damagePosition(const QString &text) const
{
    // The demuxer names the offset of a packet it could not read in full;
    // otherwise the encoder's read position in the source stands for it.
    static const QRegularExpression offsetLine(QStringLiteral("offset 0x([0-9a-fA-F]+): partial file"));
    // Stays negative when neither the text nor the process gives an offset. The last reported
    // position is then the best there is.
    qint64 offset = -1;
    if (const QRegularExpressionMatch m = offsetLine.match(text); m.hasMatch())
        offset = m.captured(1).toLongLong(nullptr, 16);
    else
        offset = ProcessFiles::readOffset(pid(), m_launch.sourcePath);
    qCDebug(lcMonitor) << "job" << m_launch.jobId << "damage near byte" << offset << "at" << m_seen.inputKbps << "kb/s";
    if (offset < 0 || m_seen.inputKbps <= 0)
        return m_seen.lastPosition;
    // Bytes to bits, divided by bits per second: offset 0x100000 is 1048576 bytes, and at 1000
    // kb/s that is about 8.39 seconds. The rate is an average, so the result can pass the end of
    // the source; a source of 6 seconds gives 6.
    const double seconds = double(offset) * 8.0 / (m_seen.inputKbps * 1000.0);
    return m_launch.totalSeconds > 0 ? std::min(seconds, m_launch.totalSeconds) : seconds;
}

QString ConversionMonitor::damagedWhere() const
{
    return getLocalString("IDS_TXT_DECODING_ERRORS_AT").arg(DamagedSourcesChoice::positionText(m_seen.damagedAt));
}

// True means that the conversion goes on and the caller continues with its step. False means that
// the job is settled or was ended by others, and the caller must return.
bool ConversionMonitor::damagedStep()
{
    RunState &s = m_engine.state();
    ConversionEngine &engine = m_engine;
    const qint32 id = m_launch.jobId;
    const quint64 serial = engine.serial();
    const QString where = damagedWhere();
    if (m_log)
        m_log->note(QStringLiteral("the source does not decode in full: ") + where);
    Choice code = Choice::Stop;
    switch (engine.host().damagedSources()) {
    case DamagedSources::Salvage: code = Choice::Salvage; break;
    case DamagedSources::Skip: code = Choice::Skip; break;
    case DamagedSources::Stop: code = Choice::Stop; break;
    // Only this case can leave a question open, so only here is it asked again whether the encoder
    // was ended in the meantime.
    case DamagedSources::Ask:
        code = s.checkStatusForDamagedSource
            ? s.resultStoredForDamagedSource
            : engine.prompts().popUpforDamagedSource(m_launch.sourcePath.section(QLatin1Char('/'), -1), where);
        if (abandoned())
            return false;
        if (endedByOthers())
            return false;
        break;
    }
    if (code == Choice::Salvage) {
        // Remembered for the rest of the job: the question is not put again, verifyOutput accepts
        // a shorter output, and endOfFile shows in the row how much was converted.
        m_damage = Damage::Salvaging;
        if (m_log)
            m_log->note(QStringLiteral("converting as far as the source decodes"));
        return true;
    }
    // Skip, or Stop (also for a box closed without an answer): the source stays as it is.
    s.error = true;
    engine.recordFailure(id, failureOf(FailureKind::DamagedSource, where));
    if (m_log)
        m_log->note(QStringLiteral("verdict: not converted: damaged source (%1)").arg(where));
    ConversionEngine::deleteFile(m_launch.partialPath);
    engine.resetToWaiting(id);
    engine.markFailed(id);
    engine.noteOutcome(id, ConversionEngine::JobOutcome::Failed);
    if (code == Choice::Skip) {
        // As after any skipped failure, the head goes now and the next job starts after the wait;
        // without Skip the run ends instead.
        engine.removeHead(id);
        endEncoder();
        stepDone();
        engine.afterWait([&engine, serial] {
            if (engine.serial() == serial)
                engine.startConverting();
        });
        return false;
    }
    endEncoder();
    stepDone();
    engine.afterWait([&engine, serial] {
        if (engine.serial() == serial)
            engine.endRunFromMonitor();
    });
    return false;
}

void ConversionMonitor::folderReplacedStep()
{
    // The partial went with the old folder. The new one is there for the files
    // after this one, so the run goes on; no question: nothing can be tried again.
    const qint32 id = m_launch.jobId;
    const QString folder = outputFolder();
    ConversionEngine &engine = m_engine;
    const quint64 serial = engine.serial();
    engine.recordFailure(id, failureOf(FailureKind::FolderReplaced, folder));
    if (m_log)
        m_log->note(QStringLiteral("verdict: not converted: the output folder was deleted and made again: ") + folder);
    engine.state().error = true;
    engine.resetToWaiting(id);
    engine.markFailed(id);
    engine.noteOutcome(id, ConversionEngine::JobOutcome::Failed);
    engine.removeHead(id);
    // An encoder that opened its output only after the folder was made again
    // writes into the new folder by name: killed, it writes nothing more, and
    // what it left there goes once it has exited (see finish()).
    m_folderReplaced = true;
    endEncoder();
    // endEncoder has only asked the process to terminate, which leaves it time to write its
    // closing data; here it must not write any more.
    if (isLive())
        m_process->kill();
    stepDone();
    engine.afterWait([&engine, serial] {
        if (engine.serial() == serial)
            engine.startConverting();
    });
}

void ConversionMonitor::endEncoder()
{
    // A second call does nothing, so the steps may end an encoder that a stop has already ended.
    if (!isFollowing())
        return;
    // Read before the move to Detached, which would hide that the encoder still has to be
    // continued.
    const bool wasSuspended = m_state == State::Suspended;
    moveTo(State::Detached);
    m_pending.clear();
    m_folderWatch.stop();
    // A throttle or an output check under way ends here; a question or a wait ends where it was asked.
    if (m_throttle.isActive() || m_verifier) {
        m_throttle.stop();
        if (m_verifier) {
            m_verifier->cancel();
            m_verifier->deleteLater();
            m_verifier = nullptr;
        }
        m_busy = false;
    }
    if (isLive()) {
        const pid_t pid = pid_t(m_process->processId());
        if (wasSuspended)
            ::kill(pid, SIGCONT); // a suspended encoder acts on nothing until it runs again
        m_process->terminate();
    }
    // If a question or a wait holds m_busy, that step calls stepDone itself once it sees it was
    // abandoned. Otherwise it is done here, so that pump can finish the monitor even if the
    // process is already gone.
    if (!m_busy)
        stepDone();
}

// Blocks the calling thread, for up to ms and then up to two seconds more after a kill. A
// suspended encoder is continued first, or it would sit out the whole wait.
void ConversionMonitor::waitForExit(int ms)
{
    if (!isLive())
        return;
    if (m_state == State::Suspended)
        ::kill(pid_t(m_process->processId()), SIGCONT);
    if (!m_process->waitForFinished(ms)) {
        // Set before the kill, so that onFinished logs an encoder killed at the end of the run and
        // not a crash.
        m_killedAtEnd = true;
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void ConversionMonitor::releasePartial()
{
    if (m_converted)
        m_launch.claim.release();
    else
        m_launch.claim.discard();
}

void ConversionMonitor::finish()
{
    // The ending happens once, whether it comes from pump or from a start that failed.
    if (m_state == State::Ended)
        return;
    if (!m_converted && m_log)
        m_log->note(QStringLiteral("ended without a converted file"));
    moveTo(State::Ended);
    // The claim on the partial is given up only here, after the process has gone or never started,
    // and before ended is emitted and the next job can start.
    releasePartial();
    // Clears what the encoder wrote by name into the folder that was made again, unless the path
    // has an owner again, whose file must stay.
    if (m_folderReplaced && !m_converted && !OutputClaim::isOwned(m_launch.partialPath))
        ConversionEngine::deleteFile(m_launch.partialPath);
    // Goes on with the queue only if that was asked of this monitor and no stop has raised the
    // serial since. It is worked out before ended is emitted, so what the receivers do does not
    // change the answer.
    const bool goOn = m_continueQueueSerial && !m_engine.isClosed() && m_engine.serial() == *m_continueQueueSerial;
    emit ended(this);
    if (goOn)
        m_engine.startConverting();
}
