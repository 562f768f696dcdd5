// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sets up a QProcess the way every encoder run needs it: argument list, no
// shell, stdin from /dev/null, stdout forwarded, stderr read; the child starts
// with an empty signal mask and default signal dispositions, whatever the
// starting thread blocks or the program ignores, and dies with us.

#include <QProcess>

namespace ChildProcess {
void prepare(QProcess &process, const QString &program, const QStringList &arguments);
}
