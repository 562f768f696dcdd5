// SPDX-License-Identifier: GPL-3.0-or-later
// reelvane-cli: the window's intake and conversion engine from a terminal.
#include "CliArguments.h"
#include "CheckCommand.h"
#include "CliChecks.h"
#include "provenance/OutputIndex.h"
#include "engine/DamagedSources.h"
#include "Console.h"
#include "ConvertCommand.h"
#include "DeveloperLog.h"
#include "JsonValues.h"
#include "ListedFiles.h"
#include "LocalizedStrings.h"
#include "PreRunFailure.h"
#include "ProbeCommand.h"
#include "ProfileChoices.h"
#include "intake/MovieFolders.h"
#include "output/MetadataSetting.h"
#include "provenance/CardNames.h"
#include "TerminalPrompter.h"
#include "platform/EncoderLocator.h"
#include "platform/ShutdownSignals.h"
#include "platform/StandardStreams.h"
#include "platform/VolumeInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>

namespace {
constexpr int kUsageError = 2;

int usageError(const CliArguments &args, const QString &text)
{
    Console::error(text);
    Console::errLine(getLocalString("IDS_CLI_USAGE"));
    return Console::finalStatus(
        PreRunFailure::summary(args, int(args.files.size()), kUsageError, QStringLiteral("usage"), text), kUsageError);
}

// Any other error before the command begins: the line, and the summary with --json.
int preRunError(const CliArguments &args, int fileCount, const QString &code, const QString &text)
{
    Console::error(text);
    return Console::finalStatus(PreRunFailure::summary(args, fileCount, 1, code, text));
}

bool encoderRunnable(const QString &program)
{
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}
}

int main(int argc, char *argv[])
{
    // Before anything opens a file: a closed standard stream gets /dev/null.
    StandardStreams::guard();
    // A reader that goes away (| head) must not kill us in the middle of a
    // conversion: the run goes on to its orderly end, only the lines are lost.
    std::signal(SIGPIPE, SIG_IGN);
    // The log lines are for developers (REELVANE_DEBUG=1 or QT_LOGGING_RULES
    // shows them; each job's own lines are in its conversion log): what a
    // user must know is said as a message of its own.
    DeveloperLog::hideUnlessAsked(DeveloperLog::Warnings::Hidden);
    QCoreApplication app(argc, argv);
    // The same names as the window: the same settings (encoder/path) apply.
    QCoreApplication::setApplicationName(QStringLiteral("Reelvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Reelvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(REELVANE_VERSION));
    installLocalizedStrings(app);

    CliArguments args = CliArguments::parse(QCoreApplication::arguments().mid(1));
    if (!args.error.isEmpty())
        return usageError(args, args.error);
    // Standard output that cannot be written (a full disk, a closed pipe) is
    // an error as in GNU tools: said on standard error, and a failure status.
    if (args.command == CliArguments::Command::Help) {
        Console::out(getLocalString("IDS_CLI_HELP"));
        return Console::finalStatus(0, kUsageError);
    }
    if (args.command == CliArguments::Command::Version) {
        Console::outLine(QStringLiteral("reelvane-cli ") + QCoreApplication::applicationVersion());
        return Console::finalStatus(0);
    }
    Console::setQuiet(args.quiet);
    // Once, even with --quiet: the answers still come from the files, but slower.
    OutputIndex::setTroubleReporter([](const QString &sentence) { Console::error(sentence); });

    ConvertCommand::Settings settings;
    settings.json = args.json;
    std::optional<Choice> conflictAnswer, errorAnswer;
    if (args.command == CliArguments::Command::Convert) {
        const ProfileChoices choices;
        if (!args.profile.isEmpty()) {
            settings.profileIndex = CliValues::profileIndex(args.profile, choices.comboBoxItems);
            if (!settings.profileIndex)
                return usageError(args, getLocalString("IDS_CLI_ERR_PROFILE")
                                      .arg(args.profile, choices.comboBoxItems.join(QStringLiteral("\", \""))));
        }
        if (!args.resolution.isEmpty() && !CliValues::isValidResolution(args.resolution))
            return usageError(args, getLocalString("IDS_CLI_ERR_RESOLUTION").arg(args.resolution));
        settings.resolution = args.resolution;
        settings.keepMetadata = !args.noMetadata && MetadataSetting::keep();
        if (!args.onConflict.isEmpty() && !(conflictAnswer = CliValues::conflictChoice(args.onConflict)))
            return usageError(args, getLocalString("IDS_CLI_ERR_ANSWER")
                                  .arg(QStringLiteral("--on-conflict"), args.onConflict,
                                       QStringLiteral("cancel, duplicate, skip, replace")));
        if (!args.onError.isEmpty() && !(errorAnswer = CliValues::errorChoice(args.onError)))
            return usageError(args, getLocalString("IDS_CLI_ERR_ANSWER")
                                  .arg(QStringLiteral("--on-error"), args.onError, QStringLiteral("stop, skip")));
        if (!args.damaged.isEmpty()) {
            const std::optional<DamagedSources> damaged = DamagedSourcesChoice::fromWord(args.damaged);
            if (!damaged)
                return usageError(args, getLocalString("IDS_CLI_ERR_ANSWER")
                                      .arg(QStringLiteral("--damaged"), args.damaged,
                                           QStringLiteral("ask, salvage, skip, stop")));
            settings.damagedSources = *damaged;
        }
        const QString problem = CliChecks::outputFolderProblem(
            args.output, [](const QString &path) { return VolumeInfo().query(path); });
        if (!problem.isEmpty()) {
            // Every file named, those of the list too, is one not started.
            int files = int(args.files.size());
            if (!args.filesFrom.isEmpty()) {
                QString listProblem;
                files += int(ListedFiles::read(args.filesFrom, args.nullSeparated, &listProblem).size());
            }
            return preRunError(args, files, QStringLiteral("folder-refused"), problem);
        }
        if (!args.jobs.isEmpty()) {
            const std::optional<int> jobs = CliValues::jobsCount(args.jobs);
            if (!jobs)
                return usageError(args, getLocalString("IDS_CLI_ERR_JOBS").arg(args.jobs).arg(CliValues::kMaxJobs));
            settings.jobs = *jobs;
        }
        if (!args.layout.isEmpty() && !CardNames::isLayoutWord(args.layout))
            return usageError(args, getLocalString("IDS_CLI_ERR_ANSWER")
                                  .arg(QStringLiteral("--layout"), args.layout, QStringLiteral("flat, per-card, mirror")));
        settings.layout = args.layout.isEmpty() ? QStringLiteral("flat") : args.layout;
        settings.again = args.again;
        settings.outputFolder = QDir::cleanPath(QFileInfo(args.output).absoluteFilePath());
    }

    // Read once the options are known to be fine, so a usage error comes first.
    if (!args.filesFrom.isEmpty()) {
        QString problem;
        const QStringList listed = ListedFiles::read(args.filesFrom, args.nullSeparated, &problem);
        if (!problem.isEmpty())
            return preRunError(args, int(args.files.size()), QStringLiteral("list-unreadable"), problem);
        args.files += listed;
    }
    // A card or folder stands for the movie files inside it.
    {
        QStringList expanded;
        for (const QString &path : std::as_const(args.files)) {
            if (path.isEmpty() || !QFileInfo(path).isDir()) {
                expanded.append(path);
                continue;
            }
            const QStringList movies = MovieFolders::moviesIn(path);
            if (movies.isEmpty()) {
                Console::error(getLocalString("IDS_CLI_FOLDER_NO_MOVIES").arg(path));
                expanded.append(path); // and refused as a folder, so the run is not called a success
            }
            expanded += movies;
        }
        args.files = expanded;
    }

    const QString encoder = EncoderLocator::encoderPath();
    if (!encoderRunnable(encoder)) {
        // One line, as every error of the command line.
        return preRunError(args, int(args.files.size()), QStringLiteral("encoder-missing"),
                           getLocalString("IDS_TXT_ENCODER_MISSING").replace(QLatin1Char('\n'), QLatin1Char(' ')).arg(encoder));
    }

    ShutdownSignals shutdownSignals;
    int status = 0;
    if (args.command == CliArguments::Command::Probe) {
        ProbeCommand probe(args.files, args.json);
        QObject::connect(&shutdownSignals, &ShutdownSignals::received, &probe,
                         [&probe](int number) { probe.interrupt(number); });
        QObject::connect(&probe, &ProbeCommand::finished, &app, [](int code) { QCoreApplication::exit(code); });
        probe.start();
        status = app.exec();
    } else if (args.command == CliArguments::Command::Check) {
        const QString folder = args.output.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(args.output).absoluteFilePath());
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            return preRunError(args, int(args.files.size()), QStringLiteral("folder-refused"),
                               getLocalString("IDS_CLI_ERR_CHECK_FOLDER").arg(args.output));
        CheckCommand check(args.files, folder, args.json, args.thorough);
        QObject::connect(&shutdownSignals, &ShutdownSignals::received, &check,
                         [&check](int number) { check.interrupt(number); });
        QObject::connect(&check, &CheckCommand::finished, &app, [](int code) { QCoreApplication::exit(code); });
        check.start();
        status = app.exec();
    } else {
        // With the list on standard input no answer can be read there: each
        // question takes its default, as without a terminal.
        const bool listOnInput = args.filesFrom == QLatin1String("-");
        TerminalPrompter prompter(listOnInput ? -1 : Console::terminalInput());
        // Without a terminal nobody can be asked: a damaged source is skipped, the run goes on.
        if (!settings.damagedSources)
            settings.damagedSources = prompter.canAsk() ? DamagedSources::Ask : DamagedSources::Skip;
        prompter.conflictAnswer = conflictAnswer;
        prompter.errorAnswer = errorAnswer;
        ConvertCommand convert(args.files, settings, prompter);
        QObject::connect(&shutdownSignals, &ShutdownSignals::received, &convert,
                         [&convert](int number) { convert.interrupt(number); });
        QObject::connect(&convert, &ConvertCommand::finished, &app, [](int code) { QCoreApplication::exit(code); });
        convert.start();
        status = app.exec();
    }
    // The run went to its end whatever became of its lines; that they were
    // lost is a failure of its own, unless the status already tells one.
    return Console::finalStatus(status);
}
