// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunScheduler.h"

#include "LocalizedStrings.h"
#include "provenance/CardNames.h"
#include "engine/OutputNaming.h"
#include "platform/ShutdownSignals.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

#include <csignal>
#include <pthread.h>

namespace {
// How long a signal waits for the output checks under way (each is one short look at a file).
constexpr int kCheckGraceMs = 2000;

SlotCount::Encode encodeOf(const JobRow &row)
{
    SlotCount::Encode e;
    e.sourcePixels = row.record.geometry.frameWidth * row.record.geometry.frameHeight;
    const QStringList size = row.record.resolution.split(QLatin1Char('x'));
    e.outputPixels = size.size() == 2 ? size.at(0).toLongLong() * size.at(1).toLongLong() : 0;
    if (e.outputPixels <= 0)
        e.outputPixels = e.sourcePixels;
    return e;
}
}

RunScheduler::RunScheduler(Setup setup, AbortablePrompter &front, QuestionHold &hold, QObject *parent)
    : QObject(parent), m_setup(std::move(setup))
{
    qRegisterMetaType<JobRow>();
    m_limit = std::max(1, m_setup.jobs);
    m_shared = std::make_unique<SharedPrompter>(front, hold);
    if (m_setup.jobs <= 0) {
        m_limit = SlotCount::kMaxSlots; // the admission decides each start below that
        m_admission = std::make_unique<EncoderAdmission>(IdleCpu::procReading());
        m_clock.start();
        m_admissionPoll.setInterval(EncoderAdmission::kPollMs);
        connect(&m_admissionPoll, &QTimer::timeout, this, &RunScheduler::startMore);
    }
}

RunScheduler::~RunScheduler()
{
    for (int i = 0; i < m_threads.size(); ++i) {
        m_threads[i]->quit();
        m_threads[i]->wait();
        delete m_slots[i]; // its thread has ended: nothing of it runs any more
        delete m_threads[i];
    }
}

bool RunScheduler::slotAvailable() const
{
    if (m_busy.contains(false))
        return true;
    // Each encoder may leave a file behind whose output is still checked, and a paused file keeps its slot.
    const int paused = int(std::count_if(m_entries.begin(), m_entries.end(),
                                         [](const Entry &e) { return e.state == JobState::Paused; }));
    return m_slots.size() < 2 * m_limit + paused;
}

int RunScheduler::freeSlot()
{
    if (const int idle = int(m_busy.indexOf(false)); idle >= 0)
        return idle;
    if (!slotAvailable())
        return -1;
    const int i = int(m_slots.size());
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
    thread->setObjectName(QStringLiteral("slot %1").arg(i + 1));
    auto *slot = new ConversionSlot(i, {m_setup.outputFolder, m_setup.keepMetadata, m_setup.noticeTimeNotKept, m_setup.layout,
                                        m_setup.damagedSources},
                                    *m_shared);
    slot->moveToThread(thread);
    connect(slot, &ConversionSlot::started, this, &RunScheduler::onStarted);
    connect(slot, &ConversionSlot::position, this, &RunScheduler::onPosition);
    connect(slot, &ConversionSlot::pausedChanged, this, &RunScheduler::onPausedChanged);
    connect(slot, &ConversionSlot::rowUpdated, this, [this](int, int fileIndex, const JobRow &row) {
        if (entryOf(fileIndex))
            emit jobRowUpdated(fileIndex, row);
    });
    connect(slot, &ConversionSlot::encoderDone, this, &RunScheduler::onEncoderDone);
    connect(slot, &ConversionSlot::settled, this, &RunScheduler::onSettled);
    connect(slot, &ConversionSlot::runStopRequested, this, &RunScheduler::onStop);
    connect(slot, &ConversionSlot::idle, this, &RunScheduler::onIdle);
    connect(slot, &ConversionSlot::shutDown, this, &RunScheduler::onShutDown);
    m_slots.append(slot);
    m_threads.append(thread);
    m_busy.append(false);
    m_shutRequested.append(false);
    thread->start();
    return i;
}

void RunScheduler::addJob(int fileIndex, const JobRow &row)
{
    Entry e;
    e.fileIndex = fileIndex;
    e.row = row;
    e.encode = encodeOf(row);
    e.nameKey = OutputNaming::basePath(CardNames::outputFolderFor(m_setup.outputFolder, row.record.srcpath,
                                                                  CardNames::layoutOf(m_setup.layout)),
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

RunScheduler::Entry *RunScheduler::entryOf(int fileIndex)
{
    for (Entry &e : m_entries)
        if (e.fileIndex == fileIndex)
            return &e;
    return nullptr;
}

const RunScheduler::Entry *RunScheduler::entryOf(int fileIndex) const
{
    for (const Entry &e : m_entries)
        if (e.fileIndex == fileIndex)
            return &e;
    return nullptr;
}

RunScheduler::JobState RunScheduler::stateOf(int fileIndex) const
{
    const Entry *e = entryOf(fileIndex);
    return e ? e->state : JobState::Done;
}

RunScheduler::Counts RunScheduler::counts() const
{
    Counts c;
    for (const Entry &e : m_entries) {
        if (e.state != JobState::Done) {
            ++c.notConverted;
            continue;
        }
        switch (e.outcome) {
        case SlotOutcome::Converted: ++c.converted; break;
        case SlotOutcome::Skipped: ++c.skipped; break;
        case SlotOutcome::Failed: ++c.failed; break;
        case SlotOutcome::Interrupted: ++c.interrupted; break;
        case SlotOutcome::AlreadyConverted: ++c.alreadyConverted; break;
        case SlotOutcome::NotConverted: ++c.notConverted; break;
        case SlotOutcome::Salvaged: ++c.salvaged; break;
        }
    }
    return c;
}

void RunScheduler::pause(int fileIndex)
{
    const Entry *e = entryOf(fileIndex);
    if (!e || e->state != JobState::Encoding || !e->started || e->slot < 0)
        return;
    ConversionSlot *s = m_slots[e->slot];
    QMetaObject::invokeMethod(s, [s] { s->pause(); }, Qt::QueuedConnection);
}

void RunScheduler::resume(int fileIndex)
{
    const Entry *e = entryOf(fileIndex);
    if (!e || e->state != JobState::Paused || e->slot < 0)
        return;
    ConversionSlot *s = m_slots[e->slot];
    QMetaObject::invokeMethod(s, [s] { s->resume(); }, Qt::QueuedConnection);
}

void RunScheduler::abandon(int fileIndex)
{
    Entry *e = entryOf(fileIndex);
    if (!e || e->state == JobState::Done)
        return;
    if (e->state == JobState::Waiting) {
        e->state = JobState::Done;
        e->outcome = SlotOutcome::NotConverted;
        emit jobSettled(e->fileIndex, e->outcome, e->detail, e->code, e->output);
        reportInOrder(false);
        QTimer::singleShot(0, this, &RunScheduler::startMore);
        return;
    }
    if (e->slot < 0)
        return;
    ConversionSlot *s = m_slots[e->slot];
    QMetaObject::invokeMethod(s, [s] { s->abandon(); }, Qt::QueuedConnection);
}

void RunScheduler::stop(const QString &reason, const QString &code)
{
    onStop(reason, code);
    startMore(); // nothing running: the run ends now
}

bool RunScheduler::memoryAllows(const Entry &entry) const
{
    if (m_setup.jobs > 0)
        return true; // a number given: the user's choice
    // What the running encoders will still grow by, beyond what they hold now
    // (MemAvailable already counts that out).
    qint64 committed = 0;
    int running = 0;
    for (const Entry &e : m_entries) {
        if (e.state != JobState::Encoding && e.state != JobState::Paused)
            continue;
        running += e.state == JobState::Encoding;
        committed += std::max<qint64>(0, SlotCount::memoryEstimate(e.encode) - SlotCount::residentBytesOf(e.pid));
    }
    return SlotCount::mayStart(SlotCount::memAvailableNow(), committed, entry.encode, running);
}

bool RunScheduler::admits(bool memory)
{
    if (!m_admission)
        return memory;
    const int before = m_admission->carried();
    if (!m_admission->mayStart(encodingCount(), memory, m_clock.elapsed()))
        return false;
    if (!m_autoAnnounced) {
        m_autoAnnounced = true;
        emit autoStarted(m_admission->cores(), SlotCount::memAvailableNow());
    }
    if (m_admission->carried() > before)
        emit encoderAdded(m_admission->carried(), m_admission->lastIdleCores());
    return true;
}

int RunScheduler::encodingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.state == JobState::Encoding; }));
}

bool RunScheduler::nameInFlight(const Entry &entry) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        return (e.state == JobState::Encoding || e.state == JobState::Checking) && e.nameKey == entry.nameKey;
    });
}

void RunScheduler::startMore()
{
    // Files start in the order given. With several encoders, a file that waits
    // for another of its name lets the files after it go first.
    const auto placesTaken = [this] {
        if (!m_setup.pausedHoldsPlace)
            return encodingCount();
        return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) {
            return e.state == JobState::Encoding || e.state == JobState::Paused;
        }));
    };
    for (int i = m_next; !m_stopping && !m_ending && i < m_entries.size() && placesTaken() < m_limit; ++i) {
        Entry &e = m_entries[i];
        if (e.state != JobState::Waiting)
            continue;
        if (nameInFlight(e)) {
            if (m_limit == 1)
                break; // one after another: it goes next, once that file has settled
            continue;
        }
        const bool memory = memoryAllows(e);
        if (!memory && !m_waitingForMemory && encodingCount() > 0) {
            m_waitingForMemory = true;
            emit waitingForMemory(e.fileIndex);
        }
        if (!slotAvailable() || !admits(memory))
            break; // tried again when a slot ends (with auto, also on the admission's timer)
        const int slot = freeSlot();
        m_waitingForMemory = false;
        e.state = JobState::Encoding;
        e.slot = slot;
        m_busy[slot] = true;
        ConversionSlot *s = m_slots[slot];
        const int fileIndex = e.fileIndex;
        const JobRow row = e.row;
        QMetaObject::invokeMethod(s, [s, fileIndex, row] { s->convert(fileIndex, row); }, Qt::QueuedConnection);
    }
    while (m_next < m_entries.size() && m_entries[m_next].state != JobState::Waiting)
        ++m_next;
    if (m_admission) {
        // The machine is looked at again while files wait for room.
        const bool waiting = !m_stopping && !m_ending && m_next < m_entries.size();
        if (waiting && !m_admissionPoll.isActive())
            m_admissionPoll.start();
        else if (!waiting)
            m_admissionPoll.stop();
    }
    if (!m_busy.contains(true) && (m_stopping || (m_jobsEnded && m_next >= m_entries.size())))
        endSlots();
}

void RunScheduler::onStarted(int slot, int fileIndex)
{
    if (Entry *e = entryOf(fileIndex)) {
        e->started = true;
        emit jobStarted(slot, fileIndex);
    }
}

void RunScheduler::onPosition(int slot, int fileIndex, qint64 percent, double seconds, double total, qint64 pid)
{
    if (Entry *e = entryOf(fileIndex)) {
        e->pid = pid;
        emit jobPosition(slot, fileIndex, percent, seconds, total);
    }
}

void RunScheduler::onPausedChanged(int, int fileIndex, bool paused)
{
    Entry *e = entryOf(fileIndex);
    if (!e || (e->state != JobState::Encoding && e->state != JobState::Paused))
        return;
    e->state = paused ? JobState::Paused : JobState::Encoding;
    emit jobPausedChanged(fileIndex, paused);
    startMore(); // a paused encoder leaves its room to the next file (unless it holds its place)
}

void RunScheduler::onEncoderDone(int slot, int fileIndex)
{
    Entry *e = entryOf(fileIndex);
    if (!e || e->state != JobState::Encoding)
        return;
    e->state = JobState::Checking;
    emit slotLineEnded(slot);
    emit jobChecking(slot, fileIndex);
    startMore();
}

void RunScheduler::onSettled(int slot, int fileIndex, int outcome, const QString &detail, const QString &code,
                                const QString &output)
{
    Entry *e = entryOf(fileIndex);
    if (!e || e->state == JobState::Done)
        return;
    e->state = JobState::Done;
    e->outcome = SlotOutcome(outcome);
    e->detail = detail;
    e->code = code;
    e->output = output;
    // An encoder ended by the Ctrl+C that also reached us did not fail: it was interrupted.
    if (ShutdownSignals::pending() && e->outcome != SlotOutcome::Converted && e->outcome != SlotOutcome::Skipped
        && e->outcome != SlotOutcome::AlreadyConverted
        && e->outcome != SlotOutcome::Salvaged) {
        e->outcome = e->started ? SlotOutcome::Interrupted : SlotOutcome::NotConverted;
        e->detail = e->started ? getLocalString("IDS_CLI_INTERRUPTED_FILE") : QString();
        e->code = e->started ? QStringLiteral("interrupted") : QString();
    }
    emit slotLineEnded(slot);
    emit jobSettled(fileIndex, e->outcome, e->detail, e->code, e->output);
    reportInOrder(false);
    // A file of the same name may go now; but first comes the stop that the
    // same answer may have asked for (queued right behind this result).
    QTimer::singleShot(0, this, &RunScheduler::startMore);
}

void RunScheduler::onStop(const QString &reason, const QString &code)
{
    if (ShutdownSignals::pending())
        return; // the signal's own end is under way
    if (m_reason.isEmpty()) {
        m_reason = reason;
        m_reasonCode = code;
    }
    if (m_stopping)
        return;
    m_stopping = true;
    // Later questions are not asked; the other running files end with the run.
    m_shared->abort();
    // A file whose output is being checked was encoded before the stop: it ends as it would have.
    for (const Entry &e : std::as_const(m_entries)) {
        if ((e.state != JobState::Encoding && e.state != JobState::Paused) || e.slot < 0)
            continue;
        ConversionSlot *s = m_slots[e.slot];
        QMetaObject::invokeMethod(s, [s] { s->abandon(); }, Qt::QueuedConnection);
    }
}

void RunScheduler::onIdle(int slot)
{
    m_busy[slot] = false;
    emit slotLineEnded(slot);
    startMore();
}

void RunScheduler::interrupt()
{
    if (m_bySignal)
        return;
    m_bySignal = true;
    m_stopping = true;
    m_reason = getLocalString("IDS_CLI_NOT_CONVERTED_SIGNAL");
    m_reasonCode = QStringLiteral("interrupted");
    m_shared->abort();
    if (m_ending)
        return; // the slots are already ending: all of them were idle, no encoder runs
    // Every encoder ends now. A file whose encode is complete and whose output is
    // being checked keeps its short check, and its name if the check passes.
    bool checking = false;
    for (int i = 0; i < m_slots.size(); ++i) {
        const bool checksOutput = std::any_of(m_entries.begin(), m_entries.end(), [i](const Entry &e) {
            return e.slot == i && e.state == JobState::Checking;
        });
        checking = checking || checksOutput;
        if (!checksOutput)
            shutdownSlot(i);
    }
    if (!checking) {
        endSlots();
        return;
    }
    // It ends when that slot goes idle (onIdle), or at the latest after a grace.
    QTimer::singleShot(kCheckGraceMs, this, &RunScheduler::endSlots);
}

void RunScheduler::shutdownSlot(int slot)
{
    if (m_shutRequested[slot])
        return;
    m_shutRequested[slot] = true;
    m_busy[slot] = false; // it is ending: nothing more is handed to it
    ConversionSlot *s = m_slots[slot];
    const bool bySignal = m_bySignal;
    QMetaObject::invokeMethod(s, [s, bySignal] { s->shutdown(bySignal); }, Qt::QueuedConnection);
}

void RunScheduler::endSlots()
{
    if (m_ending)
        return;
    m_ending = true;
    if (m_slots.isEmpty()) { // no file was started
        QTimer::singleShot(0, this, [this] {
            reportInOrder(true);
            m_finished = true;
            emit finished(m_reason, m_reasonCode);
        });
        return;
    }
    for (int i = 0; i < m_slots.size(); ++i)
        shutdownSlot(i);
}

void RunScheduler::onShutDown(int)
{
    // Each slot's results were sent before its shutDown: all are in once every slot has ended.
    if (++m_shutDown < m_slots.size())
        return;
    reportInOrder(true);
    m_finished = true;
    emit finished(m_reason, m_reasonCode);
}

void RunScheduler::reportInOrder(bool final)
{
    while (m_reported < m_entries.size()) {
        Entry &e = m_entries[m_reported];
        if (e.state != JobState::Done && !final)
            break;
        // At the end a file never started is not converted, for the run's reason
        // (a later one may have gone ahead of it and been converted).
        ++m_reported;
        QString detail = e.detail;
        QString code = e.code;
        if (e.outcome == SlotOutcome::NotConverted && detail.isEmpty()) {
            detail = m_reason.isEmpty() ? getLocalString("IDS_CLI_NOT_CONVERTED") : m_reason;
            code = m_reasonCode.isEmpty() ? QStringLiteral("not-reached") : m_reasonCode;
        }
        emit fileSettled(e.fileIndex, e.outcome, detail, code, e.output);
    }
}
