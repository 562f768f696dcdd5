// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sets up a QProcess the way every encoder run needs it: argument list, no
// shell, stdin from /dev/null, stdout forwarded, stderr read; the child starts
// with an empty signal mask and default signal dispositions, whatever the
// starting thread blocks or the program ignores, and dies with us.

#include <QProcess>
#include <optional>

namespace ChildProcess {

// Low: below the desktop's own work, for encoders, which would otherwise take
// every core and the disk from whatever the user does meanwhile: nice 10 and
// the lowest level of the best-effort I/O class. Not the idle I/O class: that
// one gets the disk only when nobody else wants it, and an encoder starved of
// its card for seconds would read as a failing card.
enum class Priority { Normal, Low };
constexpr int kLowNice = 10;
constexpr int kLowIoLevel = 7;

void prepare(QProcess &process, const QString &program, const QStringList &arguments,
             Priority priority = Priority::Normal);

// The I/O class and level of a process (ioprio_get): class 0 none (follows
// its nice value), 1 real time, 2 best effort, 3 idle; -1 when unreadable.
struct IoPriority {
    int ioClass = -1;
    int level = -1;
};
IoPriority ioPriorityOf(qint64 pid);
// The nice value of a process (/proc/PID/stat); nothing when it is gone.
std::optional<int> niceOf(qint64 pid);

}
