// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which of the engine's and the intake's questions a request is, told by the
// first line of its message. The run model answers some of them itself (the
// summary of a one-file slot, the stop question) and keeps "for all files"
// answers across the files of a run by kind.

#include <QString>

enum class PromptKind {
    NameConflict, EncoderError, SlowCard, SourceUnavailable, UnexpectedRemove,
    Summary, DiskFull, EncoderMissing, Unsupported, StopConfirmation, DamagedSource, Notice
};

namespace PromptKinds {
PromptKind classify(const QString &message);
}
