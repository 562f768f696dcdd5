// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Descriptors 0, 1 and 2 as the program found them at start.
//
// A program started with one of them closed (`>&-`, `2>&-`, `<&-`) would hand
// that number to the next file it opens (a translation table, an event
// descriptor, a socket to the display), and its output would then go into
// that file. The guard puts /dev/null on every closed one first and remembers
// which were closed, so that writes to them can be reported as what they are.

namespace StandardStreams {

// Call first thing in main, before anything opens a file. Safe to call again.
void guard();

// Whether descriptor 1 (standard output) was closed when guard() ran.
bool outputWasClosed();

}
