// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions of conversion slots on several threads, shared: one question
// open at a time, asked on the thread of the slot whose file needs the
// answer, so only that slot waits. A "for all files" answer holds for every
// later file of the run (each slot's engine starts afresh for each file), and
// a one-file slot's own end-of-run summary is never shown: the run has one
// summary of its own.

#include "AbortablePrompter.h"
#include "PromptKind.h"

#include <QHash>
#include <QMutex>
#include <functional>

class SharedPrompter {
public:
    SharedPrompter(AbortablePrompter &front, QuestionHold &hold) : m_front(front), m_hold(hold) {}

    // Ends an open question and answers every later one with its first button. Any thread.
    void abort() { m_front.abortQuestions(); }
    bool aborted() const { return m_front.isAborted(); }

private:
    friend class SlotPrompter;
    AbortablePrompter &m_front;
    QuestionHold &m_hold;
    QMutex m_mutex;
    QHash<int, qint64> m_forAll; // PromptKind -> the code ticked "for all files"; under m_mutex
};

class SlotPrompter : public Prompter {
public:
    using Answered = std::function<void(PromptKind, qint64 code)>;
    // Blocking: a slot's thread simply waits for the answer. RunningEvents:
    // the main thread keeps handling its events (a signal, the slots' results)
    // while another question is open.
    enum class Waiting { Blocking, RunningEvents };
    SlotPrompter(SharedPrompter &shared, Answered answered, Waiting waiting = Waiting::Blocking)
        : m_shared(shared), m_answered(std::move(answered)), m_waiting(waiting) {}

    qint64 popUpMesg(const QStringList &request) override;
    QStringList popUpMesgWithCheckBox(const QStringList &request) override;
    QStringList popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras) override;

private:
    QStringList asked(const QStringList &request, bool withCheckBox, const Extras *extras);

    SharedPrompter &m_shared;
    Answered m_answered;
    Waiting m_waiting;
};
