// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's prompter (message boxes, which live on the main thread) for the
// slots of a run, which ask from their own threads: a question from another
// thread is asked on the main thread while the slot's thread waits for its
// answer. Once aborted (stop, close), open and later questions get their first
// button (a typed question its safe answer), so no conversion's thread waits
// on a window that is going away.

#include "AbortablePrompter.h"

#include <QObject>
#include <atomic>
#include <functional>

class MainThreadPrompter : public AbortablePrompter {
public:
    // prompter and anchor live on the main thread.
    MainThreadPrompter(Prompter &prompter, QObject *anchor) : m_prompter(prompter), m_anchor(anchor) {}

    Answer ask(const Question &question) override;
    qint64 popUpMesg(const QStringList &request) override;
    QStringList popUpMesgWithCheckBox(const QStringList &request) override;
    QStringList popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras) override;
    void abortQuestions() override { m_aborted = true; }
    bool isAborted() const override { return m_aborted; }

private:
    // What ask gives on the main thread; unanswered once aborted (the box may still be open then).
    template <typename T> T onMainThread(const std::function<T()> &ask, T unanswered);

    Prompter &m_prompter;
    QObject *m_anchor;
    std::atomic_bool m_aborted{false};
};

// A display with nothing to keep clear of questions.
class NoQuestionHold : public QuestionHold {
public:
    void hold() override {}
    void release() override {}
};
