// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliArguments.h"

#include "LocalizedStrings.h"
#include "ResolutionText.h"

#include <QCommandLineParser>

namespace {
using Command = CliArguments::Command;

struct OptionRule {
    QStringList names;  // short name first, when there is one
    const char *valueName; // nullptr: a flag
    Command only;       // None: any command
    QString CliArguments::*text = nullptr;
    bool CliArguments::*flag = nullptr;
};

const QList<OptionRule> &optionTable()
{
    static const QList<OptionRule> table{
        {{QStringLiteral("h"), QStringLiteral("help")}, nullptr, Command::None},
        {{QStringLiteral("v"), QStringLiteral("version")}, nullptr, Command::None},
        {{QStringLiteral("json")}, nullptr, Command::None, nullptr, &CliArguments::json},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, nullptr, Command::None, nullptr, &CliArguments::quiet},
        {{QStringLiteral("files-from")}, "FILE", Command::None, &CliArguments::filesFrom},
        {{QStringLiteral("null")}, nullptr, Command::None, nullptr, &CliArguments::nullSeparated},
        {{QStringLiteral("o"), QStringLiteral("output")}, "DIR", Command::Convert, &CliArguments::output},
        {{QStringLiteral("p"), QStringLiteral("profile")}, "NAME", Command::Convert, &CliArguments::profile},
        {{QStringLiteral("r"), QStringLiteral("resolution")}, "WxH", Command::Convert, &CliArguments::resolution},
        {{QStringLiteral("on-conflict")}, "ANSWER", Command::Convert, &CliArguments::onConflict},
        {{QStringLiteral("on-error")}, "ANSWER", Command::Convert, &CliArguments::onError},
        {{QStringLiteral("damaged")}, "ANSWER", Command::Convert, &CliArguments::damaged},
        {{QStringLiteral("no-metadata")}, nullptr, Command::Convert, nullptr, &CliArguments::noMetadata},
        {{QStringLiteral("j"), QStringLiteral("jobs")}, "N", Command::Convert, &CliArguments::jobs},
        {{QStringLiteral("again")}, nullptr, Command::Convert, nullptr, &CliArguments::again},
        {{QStringLiteral("layout")}, "LAYOUT", Command::Convert, &CliArguments::layout},
        {{QStringLiteral("thorough")}, nullptr, Command::Check, nullptr, &CliArguments::thorough},
    };
    return table;
}

const OptionRule *optionNamed(const QString &name)
{
    for (const OptionRule &o : optionTable())
        if (o.names.contains(name))
            return &o;
    return nullptr;
}

// The option as the user can type it: "-o", "--output".
QString spelled(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString commandName(Command c)
{
    if (c == Command::Check)
        return QStringLiteral("check");
    return c == Command::Probe ? QStringLiteral("probe") : QStringLiteral("convert");
}

// check takes the output folder too (optional there).
bool optionFits(const OptionRule &o, Command c)
{
    if (o.only == Command::None || o.only == c)
        return true;
    return c == Command::Check && o.names.contains(QStringLiteral("output"));
}

// What the words of the line are, read as the parser will read them (an
// option's value is the next word, or the rest of "--name=value" or of "-oDIR"),
// up to "--". Help and version count only as a word of their own: a file
// named "-hv.MP4" is no request for help.
struct Words {
    bool help = false;
    bool version = false;
    QString notAnOption; // the first word that begins with "-" and is no option
};

Words readWords(const QStringList &args)
{
    Words w;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(QLatin1Char('-')) || arg.size() == 1)
            continue; // a file, a command, or "-" (standard input)
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help"))
            w.help = true;
        else if (arg == QLatin1String("-v") || arg == QLatin1String("--version"))
            w.version = true;
        if (arg.startsWith(QLatin1String("--"))) {
            const QString name = arg.mid(2).section(QLatin1Char('='), 0, 0);
            const OptionRule *o = name.size() > 1 ? optionNamed(name) : nullptr;
            if (!o) {
                if (w.notAnOption.isEmpty())
                    w.notAnOption = arg;
                continue;
            }
            if (o->valueName && !arg.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        // Short options, several in one word; one with a value takes the rest of the word.
        for (qsizetype k = 1; k < arg.size(); ++k) {
            const OptionRule *o = optionNamed(arg.mid(k, 1));
            if (!o) {
                if (w.notAnOption.isEmpty())
                    w.notAnOption = arg;
                break;
            }
            if (o->valueName) {
                if (k == arg.size() - 1)
                    ++i;
                break;
            }
        }
    }
    return w;
}

// The parser reports its errors in its own words; ours name the option the
// same way whatever the language. It stops at a value missing only at the end
// of the line, and at a value given to a flag only as "--flag=value".
QString parseErrorText(const QCommandLineParser &parser, const QStringList &args)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString &name = unknown.first();
        // A one-letter name may have been typed as "--x": tell it as typed.
        for (const QString &arg : args) {
            if (arg == QLatin1String("--"))
                break;
            if (arg == QStringLiteral("--") + name || arg.startsWith(QStringLiteral("--") + name + QLatin1Char('=')))
                return getLocalString("IDS_CLI_ERR_UNKNOWN_OPTION").arg(QStringLiteral("--") + name);
        }
        return getLocalString("IDS_CLI_ERR_UNKNOWN_OPTION").arg(spelled(name));
    }
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(QLatin1String("--")) || !arg.contains(QLatin1Char('=')))
            continue;
        const QString name = arg.mid(2).section(QLatin1Char('='), 0, 0);
        if (const OptionRule *o = optionNamed(name); o && !o->valueName)
            return getLocalString("IDS_CLI_ERR_NO_VALUE").arg(QStringLiteral("--") + name);
    }
    const QString last = args.value(args.size() - 1);
    if (last.startsWith(QLatin1String("--")))
        return getLocalString("IDS_CLI_ERR_MISSING_VALUE").arg(last);
    return getLocalString("IDS_CLI_ERR_MISSING_VALUE").arg(last.left(1) + last.right(1));
}
}

CliArguments CliArguments::parse(const QStringList &args)
{
    CliArguments a;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const OptionRule &o : optionTable()) {
        QCommandLineOption option(o.names);
        if (o.valueName)
            option.setValueName(QString::fromLatin1(o.valueName));
        parser.addOption(option);
    }
    const bool parsed = parser.parse(QStringList{QStringLiteral("reelvane-cli")} + args);
    const Words words = readWords(args);

    // --help and --version win over everything else, as users expect.
    if (words.help) {
        a.command = Command::Help;
        return a;
    }
    if (words.version) {
        a.command = Command::Version;
        return a;
    }

    QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        const QString word = positional.takeFirst();
        if (word == QLatin1String("probe"))
            a.command = Command::Probe;
        else if (word == QLatin1String("convert"))
            a.command = Command::Convert;
        else if (word == QLatin1String("check"))
            a.command = Command::Check;
        else if (word == QLatin1String("help"))
            a.command = Command::Help;
        else
            a.error = getLocalString("IDS_CLI_ERR_UNKNOWN_COMMAND").arg(word);
    }
    a.files = positional;
    // The first fault on the line is told: a command word comes before its options.
    if (!words.notAnOption.isEmpty() && a.error.isEmpty())
        a.error = getLocalString("IDS_CLI_ERR_UNKNOWN_OPTION").arg(words.notAnOption);
    if (!parsed && a.error.isEmpty())
        a.error = parseErrorText(parser, args);
    if (!a.error.isEmpty())
        return a;
    if (a.command == Command::None) {
        a.error = getLocalString("IDS_CLI_ERR_NO_COMMAND");
        return a;
    }
    if (a.command == Command::Help)
        return a;

    for (const QString &name : parser.optionNames()) {
        const OptionRule *o = optionNamed(name);
        if (!optionFits(*o, a.command)) {
            a.error = getLocalString("IDS_CLI_ERR_OPTION_NOT_FOR").arg(spelled(name), commandName(a.command));
            return a;
        }
    }
    for (const OptionRule &o : optionTable()) {
        if (!parser.isSet(o.names.last()))
            continue;
        if (o.text)
            a.*o.text = parser.values(o.names.last()).constLast(); // the last one given counts
        if (o.flag)
            a.*o.flag = true;
    }
    if (a.command == Command::Convert && a.output.isEmpty()) {
        a.error = getLocalString("IDS_CLI_ERR_NO_OUTPUT");
        return a;
    }
    if (a.nullSeparated && !parser.isSet(QStringLiteral("files-from"))) {
        a.error = getLocalString("IDS_CLI_ERR_NULL_WITHOUT_LIST");
        return a;
    }
    if (parser.isSet(QStringLiteral("files-from")) && a.filesFrom.isEmpty()) {
        a.error = getLocalString("IDS_CLI_ERR_MISSING_VALUE").arg(QStringLiteral("--files-from"));
        return a;
    }
    if (a.files.isEmpty() && a.filesFrom.isEmpty())
        a.error = getLocalString("IDS_CLI_ERR_NO_FILES");
    return a;
}

namespace CliValues {

std::optional<int> profileIndex(const QString &name, const QStringList &profileNames)
{
    static const char *const tags[] = {"Pro", "HQ", "Normal"};
    for (int i = 0; i < 3; ++i)
        if (name.compare(QLatin1String(tags[i]), Qt::CaseInsensitive) == 0 && i < profileNames.size())
            return i;
    const qsizetype k = profileNames.indexOf(name);
    if (k >= 0)
        return int(k);
    return std::nullopt;
}

bool isValidResolution(const QString &text)
{
    // The same rule as a size typed into the window's table; the value is
    // used as given, so no blanks around it either.
    return text == text.trimmed() && ResolutionText::parse(text).has_value();
}

std::optional<Choice> conflictChoice(const QString &word)
{
    const struct { const char *word; Choice choice; } words[] = {
        {"cancel", Choice::Cancel}, {"duplicate", Choice::KeepBoth}, {"skip", Choice::Skip}, {"replace", Choice::Replace}};
    for (const auto &w : words)
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return w.choice;
    return std::nullopt;
}

std::optional<Choice> errorChoice(const QString &word)
{
    if (word.compare(QLatin1String("stop"), Qt::CaseInsensitive) == 0)
        return Choice::Stop;
    if (word.compare(QLatin1String("skip"), Qt::CaseInsensitive) == 0)
        return Choice::Skip;
    return std::nullopt;
}

std::optional<int> jobsCount(const QString &text)
{
    if (text.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > kMaxJobs || text.trimmed() != text)
        return std::nullopt;
    return n;
}

}
