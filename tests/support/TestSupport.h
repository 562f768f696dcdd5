// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared helpers for the test programs.

#include "platform/ChildProcess.h"
#include "platform/VolumeInfo.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace TestSupport {
// Path of a generated clip in the build's fixture folder.
inline QString fixture(const QString &name) { return QStringLiteral(FIXTURE_DIR "/") + name; }
// The built reelvane-cli, beside the test programs.
QString cliPath();
// The text of an IDS_ key in the tables installed.
QString text(const char *key);
// A volume query for the window's intake: a fixed ext4 disk, except that
// folders below removableFolder (when it is set, at the time of asking) count
// as a memory card. The folder is read through the reference each time.
std::function<VolumeQueryResult(const QString &)> cardsBelow(const QString &removableFolder);
// Installs the text tables once (English unless the environment asks otherwise).
void installTexts();
// Points HOME and the settings folder at a scratch folder, so remembered paths
// and answers of the user's own session never reach a test.
void useScratchHome(const QString &home);
// Whether the process has a handler of its own for the signal (its SigCgt in
// /proc): a program that installs its handlers last has come up by then.
bool catchesSignal(qint64 pid, int signalNumber);
// A child's nice value and I/O priority against ours: ten below us and the
// lowest best-effort level when low, else ours. Fails the running test.
void compareChildPriority(int childNice, ChildProcess::IoPriority childIo, bool low);
// A shell script ("#!/bin/sh" and body) at path that its owner can run: a
// stand-in for the encoder. The path, or empty when it could not be written.
QString writeShellScript(const QString &path, const QByteArray &body);
// What reelvane-cli runs with in the tests: HOME and its settings in home,
// English texts, the system's encoder.
QProcessEnvironment cliEnvironment(const QString &home);
// REELVANE_PROBE_SILENCE_MS for a test with a probe that hangs on purpose: ten
// times what a real `ffmpeg -i` of a fixture takes on this machine at this
// moment (at least 2 s, at most 20 s), so that the healthy probes beside the
// hung one answer in time also on a loaded machine. Measured once a process.
QByteArray probeSilenceLimitMs();
}
