// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's command line: `reelvane [--help] [--version] [--] [FILE...]`.
// "--" ends the options, so a file whose name starts with a dash can be opened.
// Help and version answer only to exactly -h, --help, -v and --version; any
// other word that begins with a dash (before "--") is a usage error that names
// it, so a file called "-video.mp4" never passes for an option.
// Qt's own options (-platform xcb, -style=Fusion, ...) are passed over, so the
// line can be judged before there is a display.

#include <QStringList>

struct WindowArguments {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QStringList files; // absolute paths, in the order given
    QString text;      // the help text, the version line or the error message

    // arguments: as QCoreApplication::arguments() gives them, program name first.
    // Texts come from the installed tables, so parse after they are installed.
    static WindowArguments parse(const QStringList &arguments);
};
