#pragma once
// Shared helpers for the test programs.

#include <QString>

namespace TestSupport {
// Path of a generated clip in the build's fixture folder.
inline QString fixture(const QString &name) { return QStringLiteral(FIXTURE_DIR "/") + name; }
// Installs the text tables once (English unless the environment asks otherwise).
void installTexts();
// Points HOME and the settings folder at a scratch folder, so remembered paths
// and answers of the user's own session never reach a test.
void useScratchHome(const QString &home);
}
