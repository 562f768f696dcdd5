// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowArguments.h"

#include "LocalizedStrings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {
// The options QGuiApplication, QApplication and the X11 platform take out of
// the line, with one dash or two, and those of them that take a value (as the
// next word, or after "=").
const QStringList &toolkitOptionsWithValue()
{
    static const QStringList names{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"),
        QStringLiteral("geometry"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("title"), QStringLiteral("icon"), QStringLiteral("name"), QStringLiteral("visual")};
    return names;
}

// A word counts as one of these only without "=": "-sync" is taken out, while "-sync=1" stays in
// the line and parse() reports it as an unknown option.
const QStringList &toolkitFlags()
{
    static const QStringList names{QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("testability")};
    return names;
}

// The reverse of the plain flags: "-dialogs=x" is taken out, while a bare "-dialogs" stays and
// ends as a usage error in parse().
const QStringList &toolkitOptionsOnlyWithEquals()
{
    static const QStringList names{QStringLiteral("qmljsdebugger"), QStringLiteral("dialogs"),
                                   QStringLiteral("fontengine")};
    return names;
}

// The line as QApplication leaves it; the first word (the program) stays.
QStringList withoutToolkitOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        // From "--" on, the words are copied untouched, the "--" included: parse() still needs it
        // to tell options from files, and a file named "-style" after it must not be dropped.
        if (i == 0 || word == QLatin1String("--")) {
            kept << word;
            if (i > 0) {
                kept << arguments.mid(i + 1);
                break;
            }
            continue;
        }
        // File names and a lone "-" are no options.
        if (!word.startsWith(QLatin1Char('-')) || word.size() < 2) {
            kept << word;
            continue;
        }
        // One dash or two give the same name, and the name ends at the first "=": "-style=Fusion"
        // and "--style=Fusion" both become "style".
        const QString bare = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString name = bare.section(QLatin1Char('='), 0, 0);
        const bool hasValue = bare.contains(QLatin1Char('='));
        if (toolkitOptionsWithValue().contains(name)) {
            // Without "=" the next word is the value and goes too, whatever it looks like:
            // "-platform xcb a.mp4" leaves "a.mp4". As the last word, the option just ends the
            // loop.
            if (!hasValue)
                ++i; // its value
            continue;
        }
        if ((toolkitFlags().contains(name) && !hasValue) || (toolkitOptionsOnlyWithEquals().contains(name) && hasValue))
            continue;
        kept << word;
    }
    return kept;
}
}

// Scans the words by hand before the parser sees them, because the order of the checks below
// decides which result wins: help, then version, then the first unknown option. With "-x -y
// --help" the result is Help; without "--help" it is an error that names "-x". A lone "-" is left
// to the parser as a file name.
WindowArguments WindowArguments::parse(const QStringList &arguments)
{
    const QStringList line = withoutToolkitOptions(arguments);
    WindowArguments result;
    bool help = false;
    bool version = false;
    QString notAnOption;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QString &word = line.at(i);
        if (word == QLatin1String("--"))
            break;
        if (word == QLatin1String("-h") || word == QLatin1String("--help") || word == QLatin1String("--help-all"))
            help = true;
        else if (word == QLatin1String("-v") || word == QLatin1String("--version"))
            version = true;
        else if (word.startsWith(QLatin1Char('-')) && word.size() > 1 && notAnOption.isEmpty())
            notAnOption = word;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(getLocalString("IDS_APP_DESCRIPTION"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), getLocalString("IDS_APP_ARG_FILES"),
                                 QStringLiteral("[FILE...]"));
    // --help and --version win over everything else, also over a wrong option.
    if (help) {
        result.action = Action::Help;
        result.text = parser.helpText();
        return result;
    }
    if (version) {
        result.action = Action::Version;
        result.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                   QCoreApplication::applicationVersion());
        return result;
    }
    if (!notAnOption.isEmpty()) {
        result.action = Action::Error;
        result.text = getLocalString("IDS_APP_ERR_UNKNOWN_OPTION").arg(notAnOption);
        return result;
    }
    // parse() only reports a failure, where process() would print the message and end the program
    // itself; here the caller gets the text and decides.
    if (!parser.parse(line)) {
        result.action = Action::Error;
        result.text = parser.errorText();
        return result;
    }
    // Relative names are resolved against the current folder now: "b.mp4" started in /home/a
    // becomes "/home/a/b.mp4". Whether the file exists is not checked here.
    for (const QString &file : parser.positionalArguments())
        result.files << QFileInfo(file).absoluteFilePath();
    return result;
}
