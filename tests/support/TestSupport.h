#pragma once
// Shared helpers for the test programs.

#include <QString>

namespace TestSupport {
// Path of a generated clip in the build's fixture folder.
inline QString fixture(const QString &name) { return QStringLiteral(FIXTURE_DIR "/") + name; }
// Installs the text tables once (English unless the environment asks otherwise).
void installTexts();
}
