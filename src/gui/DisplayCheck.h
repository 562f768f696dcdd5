// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the window can be shown at all. Without a display Qt ends the
// program with an abort and a hint to reinstall it; a user who typed
// `reelvane FILE` over ssh deserves one line that says what is missing.

#include <QByteArray>
#include <QString>

namespace DisplayCheck {

// The platform Qt will use: -platform NAME among the arguments, else
// QT_QPA_PLATFORM, else empty (Qt's own choice: xcb or wayland).
QByteArray requestedPlatform(int argc, char *argv[]);

// True when platform needs a display server (xcb, wayland or Qt's own choice)
// and neither DISPLAY nor WAYLAND_DISPLAY names one.
bool displayMissing(const QByteArray &platform);

// Between these two calls (around the construction of QApplication) Qt's
// fatal end for a platform that cannot start (a DISPLAY that does not answer)
// becomes message on standard error and exit status 1, and the platform's own
// warnings of that attempt are dropped; when the start succeeds they are
// passed on at endGuardedStart.
void beginGuardedStart(const QString &message);
void endGuardedStart();

}
