// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `convert` on a terminal: the run model of the core with its progress on
// standard error (one line per running file) and its notices said there. The
// result lines come in the order the files were given (fileSettled).

#include "SlotProgress.h"
#include "run/RunScheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <memory>

class TerminalPrompter;

class TerminalRun : public QObject {
    Q_OBJECT
public:
    struct Job {
        int fileIndex = 0;   // the caller's index of the file
        QString label;       // "[i/n] name"
        JobRow row;
        bool labelFinal = true; // false while the count of files is not known (setLabel)
    };
    TerminalRun(const RunSettings &settings, TerminalPrompter &prompter, QObject *parent = nullptr);
    ~TerminalRun() override;

    void addJob(Job job);
    // No more files come; with auto the number of encoders at once is said on standard error.
    void endOfJobs();
    // A file's label, for its progress line (its counter became known).
    void setLabel(int fileIndex, const QString &label);
    // A signal: see RunScheduler::interrupt.
    void interrupt();

    // The questions of the slots and of the intake go through this, one at a time.
    SharedPrompter &sharedPrompter() { return m_scheduler->sharedPrompter(); }
    // A question is on the terminal: nothing may be printed into it.
    bool questionOpen() const { return m_progress->isHeld(); }
    // Lines for standard output, printed above the progress lines.
    void printAbove(const QStringList &lines);

signals:
    // As RunScheduler::fileSettled. Whoever prints it holds it while a question is open (questionOpen).
    void fileSettled(int fileIndex, const ConversionResult &result);
    // A running file's progress, at most about once a second per file (for the JSON events).
    void fileProgress(int fileIndex, qint64 percent, double seconds, double totalSeconds);
    void finished(const RunStop &why);

private:
    struct Label {
        QString text;
        bool final = true;
        bool started = false;
        int slot = -1;
        QElapsedTimer sinceProgressEvent;
    };
    void printNotice(const QString &line);

    std::unique_ptr<SlotProgress> m_progress;
    std::unique_ptr<RunScheduler> m_scheduler;
    QHash<int, Label> m_labels;
};
