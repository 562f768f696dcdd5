// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions of the conversions of a run, on several threads, shared: one
// question open at a time, asked on the thread of the conversion whose file
// needs the answer, so only that one waits. A "for all files" answer holds
// for every later file of the run, by the question's kind; a conversion's
// own end-of-run summary is never shown: the run has one summary of its own.
// A question that nobody answered (the run was stopped, a signal came) gets
// its safe answer.

#include "AbortablePrompter.h"

#include <QHash>
#include <QMutex>
#include <functional>

class SharedPrompter {
public:
    SharedPrompter(AbortablePrompter &front, QuestionHold &hold) : m_front(front), m_hold(hold) {}

    // Ends an open question and gives every later one its safe answer. Any thread.
    void abort() { m_front.abortQuestions(); }
    bool aborted() const { return m_front.isAborted(); }

private:
    friend class SlotPrompter;
    AbortablePrompter &m_front;
    QuestionHold &m_hold;
    QMutex m_mutex;
    QHash<int, Choice> m_forAll; // QuestionKind -> the choice ticked "for all files"; under m_mutex
};

class SlotPrompter : public Prompter {
public:
    using Answered = std::function<void(const Question &, Choice)>;
    // Blocking: a conversion's thread simply waits for the answer. RunningEvents:
    // the main thread keeps handling its events (a signal, the conversions'
    // results) while another question is open.
    enum class Waiting { Blocking, RunningEvents };
    explicit SlotPrompter(SharedPrompter &shared, Answered answered = {}, Waiting waiting = Waiting::Blocking)
        : m_shared(shared), m_answered(std::move(answered)), m_waiting(waiting) {}

    Answer ask(const Question &question) override;
    // The intake's questions, which come as box requests; a notice among them
    // is told to Answered as a Question of kind Notice with its message.
    qint64 popUpMesg(const QStringList &request) override;
    QStringList popUpMesgWithCheckBox(const QStringList &request) override;
    QStringList popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras) override;

private:
    template <typename Ask> auto oneAtATime(Ask ask);

    SharedPrompter &m_shared;
    Answered m_answered;
    Waiting m_waiting;
};
