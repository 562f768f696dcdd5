#include "ConversionSlots.h"

#include "Console.h"
#include "LocalizedStrings.h"
#include "ProgressLine.h"
#include "TerminalPrompter.h"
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

ConversionSlots::ConversionSlots(Setup setup, TerminalPrompter &prompter, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_prompter(prompter)
{
    m_limit = std::max(1, m_setup.jobs);
    m_progress = std::make_unique<SlotProgress>(m_limit, ProgressLine::standardErrorRedraws());
    m_shared = std::make_unique<SharedPrompter>(m_prompter, *m_progress);
}

ConversionSlots::~ConversionSlots()
{
    for (int i = 0; i < m_threads.size(); ++i) {
        m_threads[i]->quit();
        m_threads[i]->wait();
        delete m_slots[i]; // its thread has ended: nothing of it runs any more
        delete m_threads[i];
    }
}

int ConversionSlots::freeSlot()
{
    if (const int idle = int(m_busy.indexOf(false)); idle >= 0)
        return idle;
    // Each encoder may leave a file behind whose output is still checked.
    if (m_slots.size() >= 2 * m_limit)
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
    auto *slot = new ConversionSlot(i, {m_setup.outputFolder, m_setup.keepMetadata, m_setup.damagedSources}, *m_shared);
    slot->moveToThread(thread);
    connect(slot, &ConversionSlot::started, this, &ConversionSlots::onStarted);
    connect(slot, &ConversionSlot::position, this, &ConversionSlots::onPosition);
    connect(slot, &ConversionSlot::encoderDone, this, &ConversionSlots::onEncoderDone);
    connect(slot, &ConversionSlot::settled, this, &ConversionSlots::onSettled);
    connect(slot, &ConversionSlot::runStopRequested, this, &ConversionSlots::onStop);
    connect(slot, &ConversionSlot::idle, this, &ConversionSlots::onIdle);
    connect(slot, &ConversionSlot::shutDown, this, &ConversionSlots::onShutDown);
    m_slots.append(slot);
    m_threads.append(thread);
    m_busy.append(false);
    m_shutRequested.append(false);
    thread->start();
    return i;
}

void ConversionSlots::addJob(Job job)
{
    Entry e;
    e.encode = encodeOf(job.row);
    e.nameKey = OutputNaming::basePath(m_setup.outputFolder, job.row.record.srcpath);
    e.job = std::move(job);
    m_entries.append(std::move(e));
    startMore();
}

void ConversionSlots::endOfJobs()
{
    if (m_jobsEnded)
        return;
    m_jobsEnded = true;
    if (m_setup.jobs <= 0 && !m_stopping && !m_entries.isEmpty()) {
        QList<SlotCount::Encode> batch;
        for (const Entry &e : std::as_const(m_entries))
            batch.append(e.encode);
        const int cores = QThread::idealThreadCount();
        const qint64 available = SlotCount::memAvailableNow();
        m_limit = std::max(1, SlotCount::chooseAuto(cores, available, batch));
        m_progress->clear();
        Console::error(getLocalString("IDS_CLI_JOBS_AUTO")
                           .arg(m_limit)
                           .arg(cores)
                           .arg(available < 0 ? QStringLiteral("?") : QString::number(available / (1024 * 1024))));
        m_progress->redraw();
    }
    startMore();
}

void ConversionSlots::setLabel(int fileIndex, const QString &label)
{
    Entry *e = entryOf(fileIndex);
    if (!e)
        return;
    e->job.label = label;
    if (e->started && !e->job.labelFinal)
        m_progress->startLine(label); // it began while its counter was not known
    e->job.labelFinal = true;
    if (e->state == State::Encoding && e->started)
        m_progress->relabel(e->slot, label);
}

void ConversionSlots::printAbove(const QStringList &lines)
{
    m_progress->clear();
    for (const QString &line : lines)
        Console::outLine(line);
    m_progress->redraw();
}

ConversionSlots::Entry *ConversionSlots::entryOf(int fileIndex)
{
    for (Entry &e : m_entries)
        if (e.job.fileIndex == fileIndex)
            return &e;
    return nullptr;
}

bool ConversionSlots::memoryAllows(const Entry &entry) const
{
    if (m_setup.jobs > 0)
        return true; // a number given: the user's choice
    // What the running encoders will still grow by, beyond what they hold now
    // (MemAvailable already counts that out).
    qint64 committed = 0;
    int running = 0;
    for (const Entry &e : m_entries) {
        if (e.state != State::Encoding)
            continue;
        ++running;
        committed += std::max<qint64>(0, SlotCount::memoryEstimate(e.encode) - SlotCount::residentBytesOf(e.pid));
    }
    return SlotCount::mayStart(SlotCount::memAvailableNow(), committed, entry.encode, running);
}

int ConversionSlots::encodingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.state == State::Encoding; }));
}

bool ConversionSlots::nameInFlight(const Entry &entry) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        return (e.state == State::Encoding || e.state == State::Checking) && e.nameKey == entry.nameKey;
    });
}

void ConversionSlots::startMore()
{
    // Files start in the order given. With several encoders, a file that waits
    // for another of its name lets the files after it go first.
    for (int i = m_next; !m_stopping && !m_ending && i < m_entries.size() && encodingCount() < m_limit; ++i) {
        Entry &e = m_entries[i];
        if (e.state != State::Waiting)
            continue;
        if (nameInFlight(e)) {
            if (m_limit == 1)
                break; // one after another: it goes next, once that file has settled
            continue;
        }
        if (!memoryAllows(e)) {
            if (!m_waitingForMemory) {
                m_waitingForMemory = true;
                m_progress->clear();
                Console::error(getLocalString("IDS_CLI_JOBS_WAIT_MEMORY").arg(e.job.label));
                m_progress->redraw();
            }
            break; // tried again when a slot ends
        }
        const int slot = freeSlot();
        if (slot < 0)
            break;
        m_waitingForMemory = false;
        e.state = State::Encoding;
        e.slot = slot;
        m_busy[slot] = true;
        ConversionSlot *s = m_slots[slot];
        const int fileIndex = e.job.fileIndex;
        const JobRow row = e.job.row;
        QMetaObject::invokeMethod(s, [s, fileIndex, row] { s->convert(fileIndex, row); }, Qt::QueuedConnection);
    }
    while (m_next < m_entries.size() && m_entries[m_next].state != State::Waiting)
        ++m_next;
    if (!m_busy.contains(true) && (m_stopping || (m_jobsEnded && m_next >= m_entries.size())))
        endSlots();
}

void ConversionSlots::onStarted(int slot, int fileIndex)
{
    if (Entry *e = entryOf(fileIndex)) {
        e->started = true;
        m_progress->begin(slot, e->job.label, e->job.labelFinal);
    }
}

void ConversionSlots::onPosition(int slot, int fileIndex, qint64 percent, double seconds, double total, qint64 pid)
{
    if (Entry *e = entryOf(fileIndex)) {
        e->pid = pid;
        m_progress->update(slot, percent, seconds, total);
        if (!e->sinceProgressEvent.isValid() || e->sinceProgressEvent.elapsed() >= 1000) {
            e->sinceProgressEvent.start();
            emit fileProgress(fileIndex, percent, seconds, total); // printed above the progress lines
        }
    }
}

void ConversionSlots::onEncoderDone(int slot, int fileIndex)
{
    Entry *e = entryOf(fileIndex);
    if (!e || e->state != State::Encoding)
        return;
    e->state = State::Checking;
    m_progress->end(slot);
    startMore();
}

void ConversionSlots::onSettled(int slot, int fileIndex, int outcome, const QString &detail, const QString &code,
                                const QString &output)
{
    Entry *e = entryOf(fileIndex);
    if (!e || e->state == State::Done)
        return;
    e->state = State::Done;
    e->outcome = SlotOutcome(outcome);
    e->detail = detail;
    e->code = code;
    e->output = output;
    // An encoder ended by the Ctrl+C that also reached us did not fail: it was interrupted.
    if (ShutdownSignals::pending() && e->outcome != SlotOutcome::Converted && e->outcome != SlotOutcome::Skipped
        && e->outcome != SlotOutcome::Salvaged) {
        e->outcome = e->started ? SlotOutcome::Interrupted : SlotOutcome::NotConverted;
        e->detail = e->started ? getLocalString("IDS_CLI_INTERRUPTED_FILE") : QString();
        e->code = e->started ? QStringLiteral("interrupted") : QString();
    }
    m_progress->end(slot);
    reportInOrder(false);
    // A file of the same name may go now; but first comes the stop that the
    // same answer may have asked for (queued right behind this result).
    QTimer::singleShot(0, this, &ConversionSlots::startMore);
}

void ConversionSlots::onStop(const QString &reason, const QString &code)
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
        if (e.state != State::Encoding || e.slot < 0)
            continue;
        ConversionSlot *s = m_slots[e.slot];
        QMetaObject::invokeMethod(s, [s] { s->abandon(); }, Qt::QueuedConnection);
    }
}

void ConversionSlots::onIdle(int slot)
{
    m_busy[slot] = false;
    m_progress->end(slot);
    startMore();
}

void ConversionSlots::interrupt()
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
            return e.slot == i && e.state == State::Checking;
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
    QTimer::singleShot(kCheckGraceMs, this, &ConversionSlots::endSlots);
}

void ConversionSlots::shutdownSlot(int slot)
{
    if (m_shutRequested[slot])
        return;
    m_shutRequested[slot] = true;
    m_busy[slot] = false; // it is ending: nothing more is handed to it
    ConversionSlot *s = m_slots[slot];
    const bool bySignal = m_bySignal;
    QMetaObject::invokeMethod(s, [s, bySignal] { s->shutdown(bySignal); }, Qt::QueuedConnection);
}

void ConversionSlots::endSlots()
{
    if (m_ending)
        return;
    m_ending = true;
    if (m_slots.isEmpty()) { // no file was started
        QTimer::singleShot(0, this, [this] { emit finished(m_reason, m_reasonCode); });
        return;
    }
    for (int i = 0; i < m_slots.size(); ++i)
        shutdownSlot(i);
}

void ConversionSlots::onShutDown(int)
{
    // Each slot's results were sent before its shutDown: all are in once every slot has ended.
    if (++m_shutDown < m_slots.size())
        return;
    reportInOrder(true);
    m_progress->clear();
    emit finished(m_reason, m_reasonCode);
}

void ConversionSlots::reportInOrder(bool final)
{
    while (m_reported < m_entries.size()) {
        Entry &e = m_entries[m_reported];
        if (e.state != State::Done && !final)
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
        emit fileSettled(e.job.fileIndex, e.outcome, detail, code, e.output); // printed above the progress lines
    }
}
