// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlotPrompter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <mutex>

template <typename Ask> auto SlotPrompter::oneAtATime(Ask ask)
{
    // Events are handled only between attempts, while this thread does not hold the mutex, so a
    // long question elsewhere cannot freeze the main thread.
    if (m_waiting == Waiting::RunningEvents)
        while (!m_shared.m_mutex.tryLock(10))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    else
        m_shared.m_mutex.lock();
    // Both branches arrive with the mutex locked; the guard only takes over the unlocking, also
    // when ask() throws.
    std::unique_lock<QMutex> lock(m_shared.m_mutex, std::adopt_lock);
    return ask();
}

Answer SlotPrompter::ask(const Question &question)
{
    Answer answer{Choice::Ok, false};
    if (question.kind != QuestionKind::Summary) { // the run's own summary says it
        answer = oneAtATime([&] {
            // Looked up under the mutex: if two files raise the same kind together and the first
            // is answered for all files, the second, having waited, finds that choice here and
            // opens no question.
            const auto stored = m_shared.m_forAll.constFind(int(question.kind));
            if (question.offersForAll && stored != m_shared.m_forAll.constEnd())
                return Answer{*stored, false};
            if (m_shared.aborted())
                return Answer{question.safeAnswer(), false};
            m_shared.m_hold.hold();
            Answer given = m_shared.m_front.ask(question);
            m_shared.m_hold.release();
            // An abort can end the question while it is open, so what the front-end returned may
            // be nobody's choice. Returning before the insert keeps it out of the answers for
            // later files.
            if (m_shared.aborted())
                return Answer{question.safeAnswer(), false};
            if (question.offersForAll && given.forAll)
                m_shared.m_forAll.insert(int(question.kind), given.choice);
            return given;
        });
    }
    // Runs after the mutex is free, so the callback holds up no other file's question. It is told
    // stored and safe answers too, and Ok for a summary that was not shown.
    if (m_answered)
        m_answered(question, answer.choice);
    return answer;
}

qint64 SlotPrompter::popUpMesg(const QStringList &request)
{
    const qint64 code = oneAtATime([&] {
        m_shared.m_hold.hold();
        const qint64 c = m_shared.m_front.popUpMesg(request);
        m_shared.m_hold.release();
        return c;
    });
    if (m_answered && request.size() <= 2) { // a notice of the intake: its text is all there is to tell
        Question notice;
        notice.message = request.value(0);
        notice.choices = {Choice::Ok};
        m_answered(notice, Choice::Ok);
    }
    return code;
}

QStringList SlotPrompter::popUpMesgWithCheckBox(const QStringList &request)
{
    return oneAtATime([&] {
        m_shared.m_hold.hold();
        const QStringList answer = m_shared.m_front.popUpMesgWithCheckBox(request);
        m_shared.m_hold.release();
        return answer;
    });
}

QStringList SlotPrompter::popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras)
{
    return oneAtATime([&] {
        m_shared.m_hold.hold();
        const QStringList answer = m_shared.m_front.popUpMesgWithCheckBoxAndExtras(request, extras);
        m_shared.m_hold.release();
        return answer;
    });
}
