// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunScheduler.h"

#include "LocalizedStrings.h"
#include "engine/OutputNaming.h"
#include "engine/SecondsRule.h"
#include "provenance/CardNames.h"
#include "platform/ShutdownSignals.h"
#include "platform/UsableCores.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

#include <csignal>
#include <pthread.h>

namespace {
// How long a signal waits for the output checks under way (each is one short look at a file).
constexpr int kCheckGraceMs = 2000;

using State = Conversion::State;

SlotCount::Encode encodeOf(const JobRow &row, int cores)
{
    SlotCount::Encode e;
    e.cores = cores;
    e.sourcePixels = row.record.geometry.frameWidth * row.record.geometry.frameHeight;
    const QStringList size = row.record.resolution.split(QLatin1Char('x'));
    e.outputPixels = size.size() == 2 ? size.at(0).toLongLong() * size.at(1).toLongLong() : 0;
    if (e.outputPixels <= 0)
        e.outputPixels = e.sourcePixels;
    return e;
}

bool isConverted(ConversionOutcome o)
{
    return o == ConversionOutcome::Converted || o == ConversionOutcome::Salvaged;
}
}

RunScheduler::RunScheduler(RunSettings settings, AbortablePrompter &front, QuestionHold &hold, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    qRegisterMetaType<JobRow>();
    qRegisterMetaType<ConversionProgress>();
    qRegisterMetaType<ConversionResult>();
    qRegisterMetaType<RunStop>();
    qRegisterMetaType<Conversion::State>();
    m_limit = m_settings.mostAtOnce();
    m_cores = UsableCores::now();
    m_shared = std::make_unique<SharedPrompter>(front, hold);
    m_clock.start();
    if (m_settings.atOnce <= 0) {
        m_admissionPoll.setInterval(ThroughputClimb::kPollMs);
        connect(&m_admissionPoll, &QTimer::timeout, this, &RunScheduler::startMore);
    }
}

RunScheduler::~RunScheduler()
{
    for (Lane &lane : m_lanes) {
        lane.thread->quit();
        lane.thread->wait();
        // Its thread has ended: nothing of it runs any more. Its engine ends the
        // encoder and deletes the partial output.
        delete lane.conversion;
        delete lane.thread;
    }
}

bool RunScheduler::holdsPlace(const Entry &e) const
{
    return e.state == State::Preparing || e.state == State::Encoding || e.state == State::Paused;
}

bool RunScheduler::laneAvailable() const
{
    if (std::any_of(m_lanes.begin(), m_lanes.end(), [](const Lane &l) { return !l.conversion; }))
        return true;
    // Each encoder may leave a file behind whose output is still checked.
    return m_lanes.size() < 2 * m_limit;
}

int RunScheduler::freeLane()
{
    for (int i = 0; i < m_lanes.size(); ++i)
        if (!m_lanes[i].conversion)
            return i;
    if (!laneAvailable())
        return -1;
    auto *thread = new QThread;
    // Shutdown signals go to the main thread only, so their handler has run
    // before the main thread hears of an encoder that the same Ctrl+C ended.
    connect(thread, &QThread::started, thread, [] {
        sigset_t set;
        sigemptyset(&set);
        for (int number : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, number);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }, Qt::DirectConnection);
    thread->setObjectName(QStringLiteral("lane %1").arg(m_lanes.size() + 1));
    thread->start();
    m_lanes.append(Lane{thread, nullptr, -1});
    return int(m_lanes.size()) - 1;
}

void RunScheduler::addJob(int id, const JobRow &row)
{
    Entry e;
    e.id = id;
    e.row = row;
    e.encode = encodeOf(row, m_cores);
    e.totalSeconds = row.record.duration == NONE_TEXT ? 0.0 : SecondsRule::secondsOf(row.record.duration);
    e.nameKey = OutputNaming::basePath(CardNames::outputFolderFor(m_settings.outputFolder, row.record.srcpath,
                                                                  m_settings.layout),
                                       row.record.srcpath);
    m_entries.append(std::move(e));
    startMore();
}

void RunScheduler::endOfJobs()
{
    if (m_jobsEnded)
        return;
    m_jobsEnded = true;
    startMore();
}

RunScheduler::Entry *RunScheduler::entryOf(int id)
{
    for (Entry &e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

const RunScheduler::Entry *RunScheduler::entryOf(int id) const
{
    for (const Entry &e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

Conversion::State RunScheduler::stateOf(int id) const
{
    const Entry *e = entryOf(id);
    return e ? e->state : State::Done;
}

RunScheduler::Counts RunScheduler::counts() const
{
    Counts c;
    for (const Entry &e : m_entries) {
        if (e.state != State::Done) {
            ++c.notConverted;
            continue;
        }
        switch (e.result.outcome) {
        case ConversionOutcome::Converted: ++c.converted; break;
        case ConversionOutcome::Skipped: ++c.skipped; break;
        case ConversionOutcome::Failed: ++c.failed; break;
        case ConversionOutcome::Interrupted: ++c.interrupted; break;
        case ConversionOutcome::AlreadyConverted: ++c.alreadyConverted; break;
        case ConversionOutcome::NotConverted: ++c.notConverted; break;
        case ConversionOutcome::Salvaged: ++c.salvaged; break;
        }
    }
    return c;
}

RunScheduler::Standing RunScheduler::standing() const
{
    Standing s;
    double left = 0;
    bool encoding = false;
    for (const Entry &e : m_entries) {
        // A file that left the run unconverted (its row removed, the run stopped) is no part of it.
        if (e.state == State::Done
            && (e.result.outcome == ConversionOutcome::NotConverted || e.result.outcome == ConversionOutcome::Interrupted))
            continue;
        ++s.files;
        s.totalSeconds += e.totalSeconds;
        if (e.state == State::Done) {
            ++s.filesEnded;
            s.doneSeconds += e.totalSeconds;
            continue;
        }
        const double at = std::min(e.seconds, e.totalSeconds);
        s.doneSeconds += at;
        left += e.totalSeconds - at;
        if (e.state != State::Waiting)
            ++s.filesRunning;
        encoding = encoding || e.state == State::Encoding;
    }
    if (encoding)
        s.secondsLeft = m_speed.secondsLeft(left);
    return s;
}

void RunScheduler::sampleSpeed()
{
    // The movie seconds encoded by every encoder of the run together.
    double encoded = 0;
    for (const Entry &e : std::as_const(m_entries))
        encoded += e.state == State::Done && isConverted(e.result.outcome) ? e.totalSeconds : e.seconds;
    m_speed.sample(encoded, double(m_clock.nsecsElapsed()) / 1e9);
}

void RunScheduler::pause(int id)
{
    const Entry *e = entryOf(id);
    if (!e || e->state != State::Encoding || !e->started || e->lane < 0)
        return;
    Conversion *c = m_lanes[e->lane].conversion;
    QMetaObject::invokeMethod(c, [c] { c->pause(); }, Qt::QueuedConnection);
}

void RunScheduler::resume(int id)
{
    const Entry *e = entryOf(id);
    if (!e || e->state != State::Paused || e->lane < 0)
        return;
    Conversion *c = m_lanes[e->lane].conversion;
    QMetaObject::invokeMethod(c, [c] { c->resume(); }, Qt::QueuedConnection);
}

void RunScheduler::abandon(int id)
{
    Entry *e = entryOf(id);
    if (!e || e->state == State::Done)
        return;
    if (e->state == State::Waiting) {
        e->state = State::Done;
        e->result = ConversionResult{};
        emit jobSettled(e->id, e->result);
        reportInOrder(false);
        QTimer::singleShot(0, this, &RunScheduler::startMore);
        return;
    }
    if (e->lane < 0)
        return;
    Conversion *c = m_lanes[e->lane].conversion;
    QMetaObject::invokeMethod(c, [c] { c->abandon(); }, Qt::QueuedConnection);
}

void RunScheduler::stop(const RunStop &why)
{
    onStop(why);
    startMore(); // nothing running: the run ends now
}

bool RunScheduler::memoryAllows(const Entry &entry) const
{
    if (m_settings.atOnce > 0)
        return true; // a number given: the user's choice
    // What the running encoders will still grow by, beyond what they hold now
    // (MemAvailable already counts that out).
    qint64 committed = 0;
    int running = 0;
    for (const Entry &e : m_entries) {
        if (!holdsPlace(e))
            continue;
        running += e.state != State::Paused;
        committed += std::max<qint64>(0, SlotCount::memoryEstimate(e.encode) - SlotCount::residentBytesOf(e.pid));
    }
    return SlotCount::mayStart(SlotCount::memAvailableNow(), committed, entry.encode, running);
}

bool RunScheduler::admits(bool memory)
{
    if (m_settings.atOnce > 0)
        return memory;
    const int running = encodingCount();
    if (!m_climb) {
        // The batch as far as it is known now tells whether it is a card of short clips.
        int files = 0, shortFiles = 0;
        for (const Entry &e : m_entries) {
            if (e.state != State::Waiting)
                continue;
            ++files;
            shortFiles += e.totalSeconds > 0 && e.totalSeconds <= ThroughputClimb::kShortSeconds;
        }
        m_climb = std::make_unique<ThroughputClimb>(m_cores, m_jobsEnded ? files : m_limit, shortFiles * 2 > files);
        emit autoStarted(m_climb->wanted(), m_cores, SlotCount::memAvailableNow());
    }
    // One encoder always runs, as one file after another would; the memory gate
    // holds back the ones above it.
    return running == 0 || (memory && running < m_climb->wanted());
}

void RunScheduler::tellClimb()
{
    if (!m_climb)
        return;
    const bool waiting = std::any_of(m_entries.begin() + m_next, m_entries.end(),
                                     [](const Entry &e) { return e.state == State::Waiting; });
    const double rate = m_climb->lastRate();
    const ThroughputClimb::Step step = m_climb->update(m_clock.elapsed(), m_pixelsDone, encodingCount(), waiting);
    if (step != ThroughputClimb::Step::Hold)
        emit autoCountChanged(m_climb->wanted(), step == ThroughputClimb::Step::Add,
                              (step == ThroughputClimb::Step::Add ? m_climb->lastRate() : rate) / 1e6);
}

int RunScheduler::encodingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) {
        return e.state == State::Preparing || e.state == State::Encoding;
    }));
}

bool RunScheduler::nameInFlight(const Entry &entry) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        return e.state != State::Waiting && e.state != State::Done && e.nameKey == entry.nameKey;
    });
}

void RunScheduler::startMore()
{
    tellClimb();
    // Files start in the order given. With several encoders, a file that waits
    // for another of its name lets the files after it go first. A paused file
    // keeps its place.
    const auto placesTaken = [this] {
        return int(std::count_if(m_entries.begin(), m_entries.end(), [this](const Entry &e) { return holdsPlace(e); }));
    };
    for (int i = m_next; !m_stopping && !m_ending && i < m_entries.size() && placesTaken() < m_limit; ++i) {
        Entry &e = m_entries[i];
        if (e.state != State::Waiting)
            continue;
        if (nameInFlight(e)) {
            if (m_limit == 1)
                break; // one after another: it goes next, once that file has settled
            continue;
        }
        const bool memory = memoryAllows(e);
        if (!memory && !m_waitingForMemory && encodingCount() > 0) {
            m_waitingForMemory = true;
            emit waitingForMemory(e.id);
        }
        if (!laneAvailable() || !admits(memory))
            break; // tried again when a conversion ends (with auto, also on the admission's timer)
        m_waitingForMemory = false;
        launch(e, freeLane());
    }
    while (m_next < m_entries.size() && m_entries[m_next].state != State::Waiting)
        ++m_next;
    if (m_settings.atOnce <= 0) {
        // With auto the run's throughput is measured while files wait for room.
        const bool waiting = !m_stopping && !m_ending && m_next < m_entries.size();
        if (waiting && !m_admissionPoll.isActive())
            m_admissionPoll.start();
        else if (!waiting)
            m_admissionPoll.stop();
    }
    const bool busy = std::any_of(m_lanes.begin(), m_lanes.end(), [](const Lane &l) { return l.conversion; });
    if (!busy && (m_stopping || (m_jobsEnded && m_next >= m_entries.size())))
        endLanes();
}

void RunScheduler::launch(Entry &e, int lane)
{
    e.state = State::Preparing;
    e.lane = lane;
    auto *c = new Conversion(e.id, e.row, m_settings, *m_shared);
    m_lanes[lane].conversion = c;
    m_lanes[lane].entry = int(&e - m_entries.data());
    c->moveToThread(m_lanes[lane].thread);
    connect(c, &Conversion::stateChanged, this, &RunScheduler::onStateChanged);
    connect(c, &Conversion::progressed, this, &RunScheduler::onProgress);
    connect(c, &Conversion::rowChanged, this, [this](int id, const JobRow &row) {
        if (entryOf(id))
            emit jobRowUpdated(id, row);
    });
    connect(c, &Conversion::finished, this, &RunScheduler::onFinished);
    connect(c, &Conversion::runStopRequested, this, [this](int, const RunStop &why) { onStop(why); });
    connect(c, &Conversion::ended, this, &RunScheduler::onEnded);
    QMetaObject::invokeMethod(c, [c] { c->start(); }, Qt::QueuedConnection);
}

void RunScheduler::onStateChanged(int id, Conversion::State state)
{
    Entry *e = entryOf(id);
    if (!e || e->state == State::Done || state == State::Done || state == State::Waiting)
        return;
    const State before = e->state;
    e->state = state;
    switch (state) {
    case State::Encoding:
        if (!e->started) {
            e->started = true;
            emit jobStarted(e->lane, id);
        } else if (before == State::Paused) {
            emit jobPausedChanged(id, false);
        }
        break;
    case State::Paused:
        m_speed.interrupt(); // the pause is no slowness
        emit jobPausedChanged(id, true);
        break;
    case State::Checking:
        emit laneLineEnded(e->lane);
        emit jobChecking(e->lane, id);
        startMore();
        break;
    default:
        break;
    }
}

void RunScheduler::onProgress(int id, const ConversionProgress &progress)
{
    Entry *e = entryOf(id);
    if (!e || e->state == State::Done)
        return;
    if (progress.encoderPid > 0)
        e->pid = progress.encoderPid;
    // The run's throughput in pixels: frames as the encoder counts them, else
    // the movie seconds at the source's rate.
    const qint64 frames = progress.frames >= 0
                              ? progress.frames
                              : qint64(progress.seconds * std::max(1.0, e->row.record.frameRate));
    if (frames > e->frames)
        m_pixelsDone += double(frames - e->frames) * double(e->encode.outputPixels);
    e->frames = std::max(e->frames, frames);
    e->seconds = progress.seconds;
    sampleSpeed();
    emit jobProgress(e->lane, id, progress);
}

void RunScheduler::onFinished(int id, const ConversionResult &result)
{
    Entry *e = entryOf(id);
    if (!e || e->state == State::Done)
        return;
    e->state = State::Done;
    e->result = result;
    // An encoder ended by the Ctrl+C that also reached us did not fail: it was interrupted.
    const ConversionOutcome o = e->result.outcome;
    if (ShutdownSignals::pending() && !isConverted(o) && o != ConversionOutcome::Skipped
        && o != ConversionOutcome::AlreadyConverted) {
        e->result.outcome = e->started ? ConversionOutcome::Interrupted : ConversionOutcome::NotConverted;
        e->result.detail = e->started ? getLocalString("IDS_CLI_INTERRUPTED_FILE") : QString();
        e->result.code = e->started ? QStringLiteral("interrupted") : QString();
    }
    sampleSpeed();
    emit laneLineEnded(e->lane);
    emit jobSettled(id, e->result);
    reportInOrder(false);
    // A file of the same name may go now; but first comes the stop that the
    // same answer may have asked for (queued right behind this result).
    QTimer::singleShot(0, this, &RunScheduler::startMore);
}

void RunScheduler::onStop(const RunStop &why)
{
    if (ShutdownSignals::pending())
        return; // the signal's own end is under way
    if (m_why.reason.isEmpty())
        m_why = why;
    if (m_stopping)
        return;
    m_stopping = true;
    // Later questions are not asked; the other running files end with the run.
    m_shared->abort();
    // A file whose output is being checked was encoded before the stop: it ends as it would have.
    for (const Entry &e : std::as_const(m_entries)) {
        if (!holdsPlace(e) || e.lane < 0)
            continue;
        Conversion *c = m_lanes[e.lane].conversion;
        QMetaObject::invokeMethod(c, [c] { c->abandon(); }, Qt::QueuedConnection);
    }
}

void RunScheduler::onEnded(int id)
{
    for (int i = 0; i < m_lanes.size(); ++i) {
        Lane &lane = m_lanes[i];
        if (!lane.conversion || lane.conversion->id() != id)
            continue;
        lane.conversion->deleteLater(); // on its own thread, after its last step
        lane.conversion = nullptr;
        lane.entry = -1;
        emit laneLineEnded(i);
        break;
    }
    if (m_ending)
        finishWhenIdle();
    else
        startMore();
}

void RunScheduler::interrupt()
{
    if (m_bySignal)
        return;
    m_bySignal = true;
    m_stopping = true;
    m_why = {getLocalString("IDS_CLI_NOT_CONVERTED_SIGNAL"), QStringLiteral("interrupted")};
    m_shared->abort();
    if (m_ending)
        return; // the run is already ending: no encoder runs
    // Every encoder ends now. A file whose encode is complete and whose output is
    // being checked keeps its short check, and its name if the check passes.
    bool checking = false;
    for (int i = 0; i < m_lanes.size(); ++i) {
        const int entry = m_lanes[i].entry;
        const bool checksOutput = entry >= 0 && m_entries[entry].state == State::Checking;
        checking = checking || checksOutput;
        if (!checksOutput)
            shutdownLane(i);
    }
    if (!checking) {
        endLanes();
        return;
    }
    // It ends when that conversion has ended (onEnded), or at the latest after a grace.
    QTimer::singleShot(kCheckGraceMs, this, &RunScheduler::endLanes);
}

void RunScheduler::shutdownLane(int lane)
{
    Conversion *c = m_lanes[lane].conversion;
    if (!c)
        return;
    const bool bySignal = m_bySignal;
    QMetaObject::invokeMethod(c, [c, bySignal] { c->shutdown(bySignal); }, Qt::QueuedConnection);
}

void RunScheduler::endLanes()
{
    if (m_ending)
        return;
    m_ending = true;
    for (int i = 0; i < m_lanes.size(); ++i)
        shutdownLane(i);
    finishWhenIdle();
}

void RunScheduler::finishWhenIdle()
{
    // Each conversion's result was sent before its end: all are in once every lane is idle.
    if (m_finishQueued || std::any_of(m_lanes.begin(), m_lanes.end(), [](const Lane &l) { return l.conversion; }))
        return;
    m_finishQueued = true;
    QTimer::singleShot(0, this, [this] {
        reportInOrder(true);
        m_finished = true;
        emit finished(m_why);
    });
}

void RunScheduler::reportInOrder(bool final)
{
    while (m_reported < m_entries.size()) {
        Entry &e = m_entries[m_reported];
        if (e.state != State::Done && !final)
            break;
        // At the end a file never started is not converted, for the run's reason
        // (a later one may have gone ahead of it and been converted).
        ++m_reported;
        ConversionResult result = e.state == State::Done ? e.result : ConversionResult{};
        if (result.outcome == ConversionOutcome::NotConverted && result.detail.isEmpty()) {
            result.detail = m_why.reason.isEmpty() ? getLocalString("IDS_CLI_NOT_CONVERTED") : m_why.reason;
            result.code = m_why.code.isEmpty() ? QStringLiteral("not-reached") : m_why.code;
        }
        emit fileSettled(e.id, result);
    }
}
