// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainThreadPrompter.h"

#include <QSemaphore>
#include <QThread>
#include <memory>

namespace {
// Carries questions from worker threads to the main thread and blocks the asker until an answer or
// an abort. The four public questions differ only in the call they wrap and the answer they give
// when aborted; onMainThread() does the rest.
const QStringList kFirstButton{QStringLiteral("1000"), QStringLiteral("0")};
}

template <typename T> T MainThreadPrompter::onMainThread(const std::function<T()> &ask, T unanswered)
{
    if (m_aborted)
        return unanswered;
    // Queuing here would deadlock: this thread would wait for a call that only its own event loop
    // can run.
    if (QThread::currentThread() == m_anchor->thread())
        return ask();
    struct Pending {
        QSemaphore done;
        T answer;
    };
    // Shared, because an abort lets the waiting thread return while the queued call still has to
    // write its answer and release the semaphore.
    auto pending = std::make_shared<Pending>();
    pending->answer = unanswered;
    std::atomic_bool *aborted = &m_aborted;
    QMetaObject::invokeMethod(m_anchor, [pending, ask, aborted] {
        if (!*aborted)
            pending->answer = ask();
        pending->done.release();
    }, Qt::QueuedConnection);
    // Waits in steps of 50 ms so that an abort is noticed even while the box stays open.
    while (!pending->done.tryAcquire(1, 50))
        if (m_aborted)
            return unanswered;
    return pending->answer;
}

Answer MainThreadPrompter::ask(const Question &question)
{
    return onMainThread<Answer>([this, question] { return m_prompter.ask(question); },
                                Answer{question.safeAnswer(), false});
}

qint64 MainThreadPrompter::popUpMesg(const QStringList &request)
{
    return onMainThread<qint64>([this, request] { return m_prompter.popUpMesg(request); }, 1000);
}

QStringList MainThreadPrompter::popUpMesgWithCheckBox(const QStringList &request)
{
    return onMainThread<QStringList>([this, request] { return m_prompter.popUpMesgWithCheckBox(request); }, kFirstButton);
}

QStringList MainThreadPrompter::popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras)
{
    return onMainThread<QStringList>(
        [this, request, extras] { return m_prompter.popUpMesgWithCheckBoxAndExtras(request, extras); }, kFirstButton);
}
