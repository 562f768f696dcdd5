// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run of several conversions at once needs of the front-end that asks
// its questions: the questions themselves, asked from any slot's thread, and a
// way to end an open question when the run ends (a signal, a stop, a close).
// And a display that must not be drawn over while a question is open.

#include "Prompter.h"

class AbortablePrompter : public Prompter {
public:
    // Ends an open question (with its first button) and answers every later one so. Any thread.
    virtual void abortQuestions() = 0;
    virtual bool isAborted() const = 0;
};

class QuestionHold {
public:
    virtual ~QuestionHold() = default;
    // A question is open: nothing is drawn until it has been answered. Any thread.
    virtual void hold() = 0;
    virtual void release() = 0;
};
