#pragma once
// How a file's failure is put on its result line and in its JSON event: the
// line's text (the cause, then what was found) and the stable code, both from
// the engine's record of why the job was not converted.

#include "engine/JobFailure.h"

#include <QString>

#include <optional>

namespace FailureWording {

// The result line's text; fallbackKey's text when the engine recorded nothing.
QString text(const std::optional<JobFailure> &failure, const char *fallbackKey);
// The JSON code ("drive-full", "verify-failed", ...); fallback when nothing was recorded.
QString code(const std::optional<JobFailure> &failure, const QString &fallback);

}
