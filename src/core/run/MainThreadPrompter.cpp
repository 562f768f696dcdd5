// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainThreadPrompter.h"

#include <QSemaphore>
#include <QThread>
#include <memory>

QStringList MainThreadPrompter::onMainThread(const std::function<QStringList()> &ask)
{
    if (m_aborted)
        return {QStringLiteral("1000"), QStringLiteral("0")};
    if (QThread::currentThread() == m_anchor->thread())
        return ask();
    struct Pending {
        QSemaphore done;
        QStringList answer{QStringLiteral("1000"), QStringLiteral("0")};
    };
    auto pending = std::make_shared<Pending>();
    std::atomic_bool *aborted = &m_aborted;
    QMetaObject::invokeMethod(m_anchor, [pending, ask, aborted] {
        if (!*aborted)
            pending->answer = ask();
        pending->done.release();
    }, Qt::QueuedConnection);
    // The answer, or the first button once the run is aborted (the box may still be open then).
    while (!pending->done.tryAcquire(1, 50))
        if (m_aborted)
            return {QStringLiteral("1000"), QStringLiteral("0")};
    return pending->answer;
}

qint64 MainThreadPrompter::popUpMesg(const QStringList &request)
{
    return onMainThread([this, request] { return QStringList{QString::number(m_prompter.popUpMesg(request))}; })
        .value(0)
        .toLongLong();
}

QStringList MainThreadPrompter::popUpMesgWithCheckBox(const QStringList &request)
{
    return onMainThread([this, request] { return m_prompter.popUpMesgWithCheckBox(request); });
}

QStringList MainThreadPrompter::popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras)
{
    return onMainThread([this, request, extras] { return m_prompter.popUpMesgWithCheckBoxAndExtras(request, extras); });
}
