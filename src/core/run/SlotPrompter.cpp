// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlotPrompter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <mutex>

QStringList SlotPrompter::asked(const QStringList &request, bool withCheckBox, const Extras *extras)
{
    const PromptKind kind = PromptKinds::classify(request.value(0));
    QStringList answer;
    if (kind == PromptKind::Summary) {
        answer = {QStringLiteral("1000"), QStringLiteral("0")}; // the run's own summary says it
    } else {
        if (m_waiting == Waiting::RunningEvents)
            while (!m_shared.m_mutex.tryLock(10))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        else
            m_shared.m_mutex.lock();
        std::unique_lock<QMutex> lock(m_shared.m_mutex, std::adopt_lock);
        const auto stored = m_shared.m_forAll.constFind(int(kind));
        if (withCheckBox && stored != m_shared.m_forAll.constEnd()) {
            answer = {QString::number(*stored), QStringLiteral("0")};
        } else {
            m_shared.m_hold.hold();
            AbortablePrompter &front = m_shared.m_front;
            if (!withCheckBox)
                answer = {QString::number(front.popUpMesg(request))};
            else if (extras)
                answer = front.popUpMesgWithCheckBoxAndExtras(request, *extras);
            else
                answer = front.popUpMesgWithCheckBox(request);
            m_shared.m_hold.release();
            if (withCheckBox && answer.value(1) == QLatin1String("1") && !m_shared.aborted())
                m_shared.m_forAll.insert(int(kind), answer.value(0).toLongLong());
        }
    }
    if (m_answered)
        m_answered(kind, answer.value(0).toLongLong());
    return answer;
}

qint64 SlotPrompter::popUpMesg(const QStringList &request)
{
    return asked(request, false, nullptr).value(0).toLongLong();
}

QStringList SlotPrompter::popUpMesgWithCheckBox(const QStringList &request)
{
    return asked(request, true, nullptr);
}

QStringList SlotPrompter::popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras)
{
    return asked(request, true, &extras);
}
