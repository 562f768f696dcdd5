/*
 * Passes a slot's question to the one shared TerminalPrompter. Each override hands its call to
 * asked(), which takes the shared mutex, holds the progress display, asks, releases the display
 * and reports the answer's code to the listener. The mutex is kept until the listener returns, so
 * reports never overlap.
 */
#include "SlotPrompter.h"

#include "SlotProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <mutex>

namespace {
qint64 codeOf(qint64 code) { return code; }
qint64 codeOf(const QStringList &answer) { return answer.value(0).toLongLong(); }
}

template <typename Ask> auto SlotPrompter::asked(const QStringList &request, Ask ask)
{
    // A plain lock() would stall the main thread's events for as long as another slot's question
    // is open, so it tries for 10 ms and handles events between tries.
    if (m_waiting == Waiting::RunningEvents)
        while (!m_shared.m_mutex.tryLock(10))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    else
        m_shared.m_mutex.lock();
    std::unique_lock<QMutex> lock(m_shared.m_mutex, std::adopt_lock);
    m_shared.m_progress.hold();
    const auto answer = ask();
    m_shared.m_progress.release();
    if (m_answered)
        m_answered(TerminalPrompter::classify(request.value(0)), codeOf(answer));
    return answer;
}

qint64 SlotPrompter::popUpMesg(const QStringList &request)
{
    return asked(request, [&] { return m_shared.m_terminal.popUpMesg(request); });
}

QStringList SlotPrompter::popUpMesgWithCheckBox(const QStringList &request)
{
    return asked(request, [&] { return m_shared.m_terminal.popUpMesgWithCheckBox(request); });
}

QStringList SlotPrompter::popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras)
{
    return asked(request, [&] { return m_shared.m_terminal.popUpMesgWithCheckBoxAndExtras(request, extras); });
}
