// SPDX-License-Identifier: GPL-3.0-or-later
#include "Question.h"

#include "LocalizedStrings.h"

// Chooses the answer to a question nobody answered and builds the button titles for its choices.
// Six kinds have a fixed answer that does not depend on the offered choices; the other kinds fall
// back to the first choice, or Ok when there is none. Titles come from the general text of a
// choice, except that the two questions about ending work in progress word their Ok and Cancel
// themselves.
Choice Question::safeAnswer() const
{
    switch (kind) {
    case QuestionKind::NameConflict: return Choice::Cancel;   // nothing replaced, nothing more started
    case QuestionKind::EncoderError: return Choice::Stop;
    case QuestionKind::DamagedSource: return Choice::Stop;    // the source stays as it is
    case QuestionKind::SourceUnavailable: return Choice::Skip;
    case QuestionKind::StopConfirmation: return Choice::Cancel;
    case QuestionKind::RemoveConverting: return Choice::Cancel;
    // Kinds such as DiskFull or Notice land here, so for them the order of the choices also
    // decides the unattended answer.
    default: break;
    }
    return choices.isEmpty() ? Choice::Ok : choices.first();
}

QStringList Question::labels() const
{
    QStringList titles;
    // One title is added per choice in the same order, so a title's index is also the index of its
    // choice.
    for (Choice c : choices) {
        // OK and Cancel say what they do where a question ends work in progress.
        if (kind == QuestionKind::StopConfirmation && c == Choice::Ok)
            titles << getLocalString("IDS_BTN_POPUP_STOP_CONVERTING");
        else if (kind == QuestionKind::RemoveConverting && c == Choice::Ok)
            titles << getLocalString("IDS_BTN_POPUP_REMOVE_ROWS");
        else if ((kind == QuestionKind::StopConfirmation || kind == QuestionKind::RemoveConverting) && c == Choice::Cancel)
            titles << getLocalString("IDS_BTN_POPUP_GO_ON");
        else
            titles << Questions::labelOf(c);
    }
    return titles;
}

namespace Questions {

QString labelOf(Choice choice)
{
    switch (choice) {
    case Choice::Ok: return getLocalString("IDS_BTN_POPUP_OK");
    case Choice::Cancel: return getLocalString("IDS_BTN_POPUP_CANCEL");
    case Choice::Replace: return getLocalString("IDS_BTN_POPUP_REPLACE");
    case Choice::Skip: return getLocalString("IDS_BTN_POPUP_SKIP");
    case Choice::KeepBoth: return getLocalString("IDS_BTN_POPUP_DUPLICATE");
    case Choice::Stop: return getLocalString("IDS_BTN_STOP");
    case Choice::Salvage: return getLocalString("IDS_BTN_POPUP_SALVAGE");
    case Choice::TryAgain: return getLocalString("IDS_TXT_POPUP_TRYAGAIN");
    case Choice::OpenFolder: return getLocalString("IDS_BTN_OPEN_FOLDER");
    }
    // Reached only by a value outside the enum. Without a default label, compilers can warn when a
    // new choice has no text.
    return QString();
}

}
