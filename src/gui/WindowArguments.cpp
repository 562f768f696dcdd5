// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowArguments.h"

#include "LocalizedStrings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

WindowArguments WindowArguments::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(getLocalString("IDS_APP_DESCRIPTION"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), getLocalString("IDS_APP_ARG_FILES"),
                                 QStringLiteral("[FILE...]"));

    WindowArguments result;
    const bool parsed = parser.parse(arguments);
    // --help and --version win over everything else, also over a wrong option.
    if (parser.isSet(help)) {
        result.action = Action::Help;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::Version;
        result.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                   QCoreApplication::applicationVersion());
        return result;
    }
    if (!parsed) {
        result.action = Action::Error;
        result.text = parser.errorText();
        return result;
    }
    for (const QString &file : parser.positionalArguments())
        result.files << QFileInfo(file).absoluteFilePath();
    return result;
}
