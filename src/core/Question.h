// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A question of a conversion as a value: what it is about (its kind and its
// file), the choices it offers in the order they are shown, and the answer
// that holds when nobody answered (the run was stopped, a signal came). A
// front-end maps the choices to its buttons or its terminal words; nothing
// behind it ever sees a button's position.

#include <QList>
#include <QString>
#include <QStringList>

enum class QuestionKind {
    NameConflict, EncoderError, SlowCard, SourceUnavailable, UnexpectedRemove,
    Summary, DiskFull, EncoderMissing, Unsupported, StopConfirmation, DamagedSource,
    FolderGone, FolderUnavailable, RemoveConverting, Notice
};

enum class Choice { Ok, Cancel, Replace, Skip, KeepBoth, Stop, Salvage, TryAgain, OpenFolder };

struct Answer {
    Choice choice = Choice::Ok;
    bool forAll = false; // "Do this for all files" was ticked
};

struct Question {
    QuestionKind kind = QuestionKind::Notice;
    QString file;          // the file it is about; empty when none
    QString message;       // as shown, all its lines
    QList<Choice> choices; // in the order shown; one choice (Ok): a notice
    bool offersForAll = false;
    QString note;          // under the message (the log file of a failed conversion)
    QString details;       // behind a details button (the encoder's own error lines)

    // The answer when nobody answered: whatever loses and risks nothing.
    Choice safeAnswer() const;
    // The button titles of the choices, as the window and the terminal show them.
    QStringList labels() const;
};

namespace Questions {
QString labelOf(Choice choice);
}
