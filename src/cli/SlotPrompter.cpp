#include "SlotPrompter.h"

#include "SlotProgress.h"

namespace {
qint64 codeOf(qint64 code) { return code; }
qint64 codeOf(const QStringList &answer) { return answer.value(0).toLongLong(); }
}

template <typename Ask> auto SlotPrompter::asked(const QStringList &request, Ask ask)
{
    QMutexLocker lock(&m_shared.m_mutex);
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
