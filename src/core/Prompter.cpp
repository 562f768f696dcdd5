// SPDX-License-Identifier: GPL-3.0-or-later
#include "Prompter.h"

#include "LocalizedStrings.h"

namespace {
constexpr qint64 kFirstButton = 1000;
}

namespace Questions {

QStringList requestOf(const Question &question)
{
    QStringList request{question.message};
    request << question.labels();
    if (question.offersForAll)
        request << getLocalString("IDS_TXT_POPUP_DOFORERROR");
    return request;
}

Choice choiceAt(const Question &question, qint64 code)
{
    // Code 1002 gives position 2, the third choice. A code below 1000 turns negative and gets the
    // safe answer.
    const qint64 position = code - kFirstButton;
    if (position < 0 || position >= question.choices.size())
        return question.safeAnswer();
    return question.choices.at(int(position));
}

qint64 codeOf(const Question &question, Choice choice)
{
    const qsizetype position = question.choices.indexOf(choice);
    // A choice the question does not offer yields the first button's code.
    return position < 0 ? kFirstButton : kFirstButton + position;
}

}

Answer Prompter::askAsButtons(const Question &question)
{
    const QStringList request = Questions::requestOf(question);
    // Without the check box the answer can never apply to all.
    if (!question.offersForAll)
        return {Questions::choiceAt(question, popUpMesg(request)), false};
    const QStringList answer = question.note.isEmpty() && question.details.isEmpty()
        ? popUpMesgWithCheckBox(request)
        : popUpMesgWithCheckBoxAndExtras(request, {question.note, question.details});
    // An empty reply reads as code 0, which choiceAt() turns into the safe answer, and only the
    // exact text "1" counts as ticked.
    return {Questions::choiceAt(question, answer.value(0).toLongLong()), answer.value(1) == QLatin1String("1")};
}
