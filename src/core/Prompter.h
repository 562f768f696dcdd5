// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message-box calls as the engine and the intake see them. The window
// wires real message boxes; tests wire scripted answers.
//
// A request is a list of strings: element 0 the message, then the button
// titles in order (and, for the check-box form, the check box label last).
// Button codes are 999 + position in the request: 1000 for the first button.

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
};
