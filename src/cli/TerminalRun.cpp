// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalRun.h"

#include "Console.h"
#include "LocalizedStrings.h"
#include "ProgressLine.h"
#include "TerminalPrompter.h"

TerminalRun::TerminalRun(const RunSettings &settings, TerminalPrompter &prompter, QObject *parent) : QObject(parent)
{
    // At least one line is made even if atOnce is 0. The scheduler keeps using this object, so it
    // is created first and, being declared first in the class, destroyed last.
    m_progress = std::make_unique<SlotProgress>(std::max(1, settings.atOnce), ProgressLine::standardErrorRedraws());
    m_scheduler = std::make_unique<RunScheduler>(settings, prompter, *m_progress);
    RunScheduler *s = m_scheduler.get();
    connect(s, &RunScheduler::autoStarted, this, [this](int cores, qint64 available) {
        // The available memory comes in bytes and is shown in units of 1024 * 1024, so 8589934592
        // reads 8192. No core count or a negative amount shows as "?".
        printNotice(getLocalString("IDS_CLI_JOBS_AUTO")
                       .arg(cores > 0 ? QString::number(cores) : QStringLiteral("?"))
                       .arg(available < 0 ? QStringLiteral("?") : QString::number(available / (1024 * 1024))));
    });
    connect(s, &RunScheduler::encoderAdded, this, [this](int count, double idleCores) {
        printNotice(getLocalString("IDS_CLI_JOBS_AUTO_MORE").arg(count).arg(idleCores, 0, 'f', 1));
    });
    connect(s, &RunScheduler::waitingForMemory, this, [this](int fileIndex) {
        printNotice(getLocalString("IDS_CLI_JOBS_WAIT_MEMORY").arg(m_labels.value(fileIndex).text));
    });
    // The slot is remembered so that setLabel() can find the file's progress line while it runs.
    connect(s, &RunScheduler::jobStarted, this, [this](int slot, int fileIndex) {
        Label &l = m_labels[fileIndex];
        l.started = true;
        l.slot = slot;
        m_progress->begin(slot, l.text, l.final);
    });
    connect(s, &RunScheduler::jobProgress, this, [this](int slot, int fileIndex, const ConversionProgress &p) {
        m_progress->update(slot, p.percent, p.seconds, p.totalSeconds);
        Label &l = m_labels[fileIndex];
        // The timer is invalid until the first event, which therefore passes at once; later ones
        // wait until 1000 ms have gone by. The progress line above is updated every time.
        if (!l.sinceProgressEvent.isValid() || l.sinceProgressEvent.elapsed() >= 1000) {
            l.sinceProgressEvent.start();
            emit fileProgress(fileIndex, p.percent, p.seconds, p.totalSeconds); // printed above the progress lines
        }
    });
    // From here setLabel() no longer touches the slot's line, though the line itself stays until
    // laneLineEnded.
    connect(s, &RunScheduler::jobChecking, this, [this](int, int fileIndex) { m_labels[fileIndex].slot = -1; });
    connect(s, &RunScheduler::jobSettled, this,
            [this](int fileIndex, const ConversionResult &) { m_labels[fileIndex].slot = -1; });
    connect(s, &RunScheduler::laneLineEnded, this, [this](int slot) { m_progress->end(slot); });
    connect(s, &RunScheduler::fileSettled, this, &TerminalRun::fileSettled);
    connect(s, &RunScheduler::finished, this, [this](const RunStop &why) {
        // The lines go before the signal, so whatever a listener prints starts on a free line.
        m_progress->clear();
        emit finished(why);
    });
}

TerminalRun::~TerminalRun() = default;

void TerminalRun::printNotice(const QString &line)
{
    if (Console::quiet())
        return; // --quiet: results and errors only
    m_progress->clear();
    Console::notice(line);
    m_progress->redraw();
}

void TerminalRun::addJob(Job job)
{
    // The label is stored before the scheduler gets the job, because the jobStarted handler reads
    // it from here.
    Label &l = m_labels[job.fileIndex];
    l.text = job.label;
    l.final = job.labelFinal;
    m_scheduler->addJob(job.fileIndex, job.row);
}

void TerminalRun::endOfJobs()
{
    m_scheduler->endOfJobs();
}

void TerminalRun::setLabel(int fileIndex, const QString &label)
{
    const auto it = m_labels.find(fileIndex);
    if (it == m_labels.end())
        return;
    it->text = label;
    // Must be tested before final is set: that makes the start line come once, even for a file
    // that has already settled, and ahead of the quarter line relabel() may write. A file not yet
    // started only stores its label, and begin() uses it later.
    if (it->started && !it->final)
        m_progress->startLine(label); // it began while its counter was not known
    it->final = true;
    if (it->started && it->slot >= 0)
        m_progress->relabel(it->slot, label);
}

void TerminalRun::interrupt()
{
    m_scheduler->interrupt();
}

void TerminalRun::printAbove(const QStringList &lines)
{
    // The progress lines share the screen with standard output, so they are erased first and drawn
    // again below the new text. While a question is open, redraw() draws nothing.
    m_progress->clear();
    for (const QString &line : lines)
        Console::outLine(line);
    m_progress->redraw();
}
