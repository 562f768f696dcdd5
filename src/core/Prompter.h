// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message boxes as the conversions and the intake see them. The window
// wires real message boxes; tests wire scripted answers.
//
// A conversion asks a typed Question and gets a typed Answer (ask). A
// front-end that shows boxes by their buttons keeps the other form, a list of
// strings: element 0 the message, then the button titles in order (and, for
// the check-box form, the check box label last), answered by position (999 +
// the button's position). ask() maps one onto the other in one place.

#include "Question.h"

#include <QStringList>

class Prompter {
public:
    // What a box may show besides its message: a note under the message and a
    // longer text behind a details button (the encoder's own error lines).
    struct Extras {
        QString note;
        QString details;
    };

    virtual ~Prompter() = default;
    virtual qint64 popUpMesg(const QStringList &request) = 0;
    // Returns {code as decimal text, "1" if the box was ticked else "0"}.
    virtual QStringList popUpMesgWithCheckBox(const QStringList &request) = 0;
    // The check-box form with extras; a prompter that cannot show them asks without.
    virtual QStringList popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras)
    {
        Q_UNUSED(extras);
        return popUpMesgWithCheckBox(request);
    }

    // The typed question; by default shown as a box of its choices' buttons.
    virtual Answer ask(const Question &question) { return askAsButtons(question); }

protected:
    // The choices as buttons in their order, the box's answer as the choice at that position.
    Answer askAsButtons(const Question &question);
};

namespace Questions {
// The box request of a question: message, button titles, and the check box label if it offers one.
QStringList requestOf(const Question &question);
// The choice at a box's answer code; the safe answer for a code of no button.
Choice choiceAt(const Question &question, qint64 code);
// The answer code of a choice's button (the terminal's --on-conflict words and the like).
qint64 codeOf(const Question &question, Choice choice);
}
