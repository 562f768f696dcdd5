// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers message boxes from a script, and records every request it was asked.

#include "Prompter.h"

#include <QList>
#include <QStringList>

#include <functional>

class ScriptedPrompter : public Prompter {
public:
    struct Answer { qint64 code = 1000; bool ticked = false; };

    void push(qint64 code, bool ticked = false) { m_answers.append({code, ticked}); }
    // Requests in the order asked; element 0 of each is the message.
    QList<QStringList> asked;
    // The extras of each box, parallel to asked (empty for boxes without).
    QList<Prompter::Extras> extras;
    // Number of boxes asked that had no scripted answer (answered with 1000).
    int unscripted = 0;
    int pending() const { return m_answers.size(); }
    // Called as each box is asked, before it is answered: what was on screen then.
    std::function<void()> onAsk;

    qint64 popUpMesg(const QStringList &request) override
    {
        asked.append(request);
        extras.append(Prompter::Extras{});
        return next().code;
    }
    QStringList popUpMesgWithCheckBox(const QStringList &request) override
    {
        return popUpMesgWithCheckBoxAndExtras(request, {});
    }
    QStringList popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &boxExtras) override
    {
        asked.append(request);
        extras.append(boxExtras);
        const Answer a = next();
        return {QString::number(a.code), a.ticked ? QStringLiteral("1") : QStringLiteral("0")};
    }

private:
    Answer next()
    {
        if (onAsk)
            onAsk();
        if (m_answers.isEmpty()) {
            ++unscripted;
            return {};
        }
        return m_answers.takeFirst();
    }
    QList<Answer> m_answers;
};
