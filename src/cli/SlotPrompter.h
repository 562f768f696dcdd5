#pragma once
// The terminal's questions shared by conversion slots on several threads: one
// question on the terminal at a time, asked on the thread of the slot whose
// file needs the answer, so only that slot waits. The "for all files" answers
// live in the one TerminalPrompter and so hold across the slots.

#include "Prompter.h"
#include "TerminalPrompter.h"

#include <QMutex>
#include <functional>

class SlotProgress;

class SharedPrompter {
public:
    SharedPrompter(TerminalPrompter &terminal, SlotProgress &progress) : m_terminal(terminal), m_progress(progress) {}

    // Ends an open question and answers every later one with its first button. Any thread.
    void abort() { m_terminal.abortQuestions(); }
    bool aborted() const { return m_terminal.isAborted(); }

private:
    friend class SlotPrompter;
    TerminalPrompter &m_terminal;
    SlotProgress &m_progress;
    QMutex m_mutex;
};

class SlotPrompter : public Prompter {
public:
    using Answered = std::function<void(TerminalPrompter::Question, qint64 code)>;
    // Blocking: a slot's thread simply waits for the terminal. RunningEvents:
    // the main thread keeps handling its events (a signal, the slots' results)
    // while another question is open.
    enum class Waiting { Blocking, RunningEvents };
    SlotPrompter(SharedPrompter &shared, Answered answered, Waiting waiting = Waiting::Blocking)
        : m_shared(shared), m_answered(std::move(answered)), m_waiting(waiting) {}

    qint64 popUpMesg(const QStringList &request) override;
    QStringList popUpMesgWithCheckBox(const QStringList &request) override;
    QStringList popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras) override;

private:
    template <typename Ask> auto asked(const QStringList &request, Ask ask);

    SharedPrompter &m_shared;
    Answered m_answered;
    Waiting m_waiting;
};
