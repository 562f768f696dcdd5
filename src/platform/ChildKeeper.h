// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends our children when we end, however we end (SIGKILL, a crash), for
// children that PR_SET_PDEATHSIG cannot bind to the process: those forked by
// a thread other than the main one.
//
// A small shell, started once, reads "pid start-time" lines from a socket of
// ours; when the socket reaches its end (our process is gone, the kernel
// closed it) it kills every listed process that is still the one it was told
// of (same start time: a pid used again by another program is left alone).

#include <QtGlobal>

namespace ChildKeeper {
// Adds a running child; thread-safe. Starts the keeper on first use.
void watch(qint64 pid);
}
