// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a file's failure is put on its result line and in its JSON event: the
// line's text (the cause, then what was found) and the stable code, both from
// the engine's record of why the job was not converted; and the notice of a
// converted file that could not be given its source's time.

#include "engine/JobFailure.h"

#include <QString>

#include <optional>

namespace FailureWording {

// The result line's text; fallbackKey's text when the engine recorded nothing.
QString text(const std::optional<JobFailure> &failure, const char *fallbackKey);
// The notice for a converted output that kept the time of its conversion.
QString timeNotKept(const QString &outputPath, const QString &problem);
// The JSON code ("drive-full", "verify-failed", ...); fallback when nothing was recorded.
QString code(const std::optional<JobFailure> &failure, const QString &fallback);

}
