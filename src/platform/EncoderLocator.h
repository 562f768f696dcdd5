#pragma once
// Where the encoder lives: "ffmpeg" in the resources folder next to the
// executable. REELVANE_FFMPEG (environment) or the setting "encoder/path"
// may point elsewhere, which tests use.

#include <QString>

namespace EncoderLocator {
QString resourcesFolder();
QString encoderPath();
}
