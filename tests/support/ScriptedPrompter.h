// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers questions from a script, and records every request it was asked (a
// typed question as the box it would be shown as). Answers are queued by
// meaning (answer(Choice)) or, for the boxes of the window and the intake,
// by the button's code (push).

#include "Prompter.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class ScriptedPrompter : public Prompter {
public:
    struct Scripted {
        qint64 code = 1000;
        bool ticked = false;
        std::optional<Choice> choice; // a typed answer: the question's choice of that meaning
    };

    void push(qint64 code, bool ticked = false) { m_answers.append({code, ticked, std::nullopt}); }
    // The next question is answered with this choice (ticked: "for all files").
    void answer(Choice choice, bool forAll = false) { m_answers.append({1000, forAll, choice}); }
    // The kinds of the typed questions, in the order asked.
    QList<QuestionKind> kinds;
    // Requests in the order asked; element 0 of each is the message.
    QList<QStringList> asked;
    // The extras of each box, parallel to asked (empty for boxes without).
    QList<Prompter::Extras> extras;
    // Number of boxes asked that had no scripted answer (answered with 1000).
    int unscripted = 0;
    int pending() const { return m_answers.size(); }
    // Called as each box is asked, before it is answered: what was on screen then.
    std::function<void()> onAsk;

    ::Answer ask(const Question &question) override
    {
        kinds.append(question.kind);
        asked.append(Questions::requestOf(question));
        extras.append(Prompter::Extras{question.note, question.details});
        const Scripted a = next();
        if (a.choice)
            return {*a.choice, a.ticked && question.offersForAll};
        return {Questions::choiceAt(question, a.code), a.ticked && question.offersForAll};
    }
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
        const Scripted a = next();
        return {QString::number(a.code), a.ticked ? QStringLiteral("1") : QStringLiteral("0")};
    }

private:
    Scripted next()
    {
        if (onAsk)
            onAsk();
        if (m_answers.isEmpty()) {
            ++unscripted;
            return {};
        }
        return m_answers.takeFirst();
    }
    QList<Scripted> m_answers;
};
