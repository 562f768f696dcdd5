#include "CliArguments.h"

#include "LocalizedStrings.h"
#include "ResolutionText.h"

#include <QRegularExpression>

namespace {
enum class Takes { Nothing, Value };
struct OptionSpec {
    const char *longName;
    char shortName;
    Takes takes;
    CliArguments::Command only; // None: any command
};
constexpr OptionSpec kOptions[] = {
    {"help", 'h', Takes::Nothing, CliArguments::Command::None},
    {"version", 0, Takes::Nothing, CliArguments::Command::None},
    {"json", 0, Takes::Nothing, CliArguments::Command::Probe},
    {"output", 'o', Takes::Value, CliArguments::Command::Convert},
    {"profile", 'p', Takes::Value, CliArguments::Command::Convert},
    {"resolution", 'r', Takes::Value, CliArguments::Command::Convert},
    {"on-conflict", 0, Takes::Value, CliArguments::Command::Convert},
    {"on-error", 0, Takes::Value, CliArguments::Command::Convert},
    {"no-metadata", 0, Takes::Nothing, CliArguments::Command::Convert},
    {"jobs", 'j', Takes::Value, CliArguments::Command::Convert},
};

const OptionSpec *findOption(const QString &name, bool isShort)
{
    for (const OptionSpec &o : kOptions) {
        if (isShort ? (o.shortName && name == QLatin1Char(o.shortName)) : name == QLatin1String(o.longName))
            return &o;
    }
    return nullptr;
}

QString commandName(CliArguments::Command c)
{
    return c == CliArguments::Command::Probe ? QStringLiteral("probe") : QStringLiteral("convert");
}
}

CliArguments CliArguments::parse(const QStringList &args)
{
    CliArguments a;
    struct Given { const OptionSpec *opt; QString spelled; QString value; };
    QList<Given> given;
    bool optionsEnded = false;
    bool commandSeen = false;
    auto fail = [&a](const QString &text) {
        if (a.error.isEmpty())
            a.error = text;
    };

    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const bool isLong = arg.startsWith(QLatin1String("--"));
        const bool isShort = !isLong && arg.size() > 1 && arg.startsWith(QLatin1Char('-'));
        if (optionsEnded || (!isLong && !isShort)) {
            if (!commandSeen) {
                commandSeen = true;
                if (arg == QLatin1String("probe"))
                    a.command = Command::Probe;
                else if (arg == QLatin1String("convert"))
                    a.command = Command::Convert;
                else if (arg == QLatin1String("help"))
                    a.command = Command::Help;
                else
                    fail(getLocalString("IDS_CLI_ERR_UNKNOWN_COMMAND").arg(arg));
            } else {
                a.files << arg;
            }
            continue;
        }
        QString name = isLong ? arg.mid(2) : arg.mid(1, 1);
        QString inlineValue;
        bool hasInline = false;
        if (isLong) {
            const qsizetype eq = name.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                inlineValue = name.mid(eq + 1);
                name = name.left(eq);
                hasInline = true;
            }
        } else if (arg.size() > 2) {
            inlineValue = arg.mid(2); // -oDIR
            hasInline = true;
        }
        const OptionSpec *opt = findOption(name, !isLong);
        if (!opt) {
            fail(getLocalString("IDS_CLI_ERR_UNKNOWN_OPTION").arg(isLong ? arg.section(QLatin1Char('='), 0, 0) : arg.left(2)));
            continue;
        }
        const QString spelled = isLong ? QStringLiteral("--") + name : arg.left(2);
        Given g{opt, spelled, {}};
        if (opt->takes == Takes::Value) {
            if (hasInline) {
                g.value = inlineValue;
            } else if (i + 1 < args.size()) {
                g.value = args.at(++i);
            } else {
                fail(getLocalString("IDS_CLI_ERR_MISSING_VALUE").arg(spelled));
                continue;
            }
        } else if (hasInline) {
            fail(getLocalString("IDS_CLI_ERR_NO_VALUE").arg(spelled));
            continue;
        }
        given.append(g);
    }

    // --help and --version win over everything else, as users expect.
    for (const Given &g : given) {
        if (g.opt->longName == QLatin1String("help")) {
            a.command = Command::Help;
            a.error.clear();
            return a;
        }
    }
    for (const Given &g : given) {
        if (g.opt->longName == QLatin1String("version")) {
            a.command = Command::Version;
            a.error.clear();
            return a;
        }
    }
    if (!a.error.isEmpty())
        return a;
    if (a.command == Command::None) {
        fail(getLocalString("IDS_CLI_ERR_NO_COMMAND"));
        return a;
    }
    if (a.command == Command::Help)
        return a;

    for (const Given &g : given) {
        if (g.opt->only != Command::None && g.opt->only != a.command) {
            fail(getLocalString("IDS_CLI_ERR_OPTION_NOT_FOR").arg(g.spelled, commandName(a.command)));
            return a;
        }
        const QLatin1String n(g.opt->longName);
        if (n == QLatin1String("json"))
            a.json = true;
        else if (n == QLatin1String("output"))
            a.output = g.value;
        else if (n == QLatin1String("profile"))
            a.profile = g.value;
        else if (n == QLatin1String("resolution"))
            a.resolution = g.value;
        else if (n == QLatin1String("on-conflict"))
            a.onConflict = g.value;
        else if (n == QLatin1String("on-error"))
            a.onError = g.value;
        else if (n == QLatin1String("no-metadata"))
            a.noMetadata = true;
        else if (n == QLatin1String("jobs"))
            a.jobs = g.value;
    }
    if (a.command == Command::Convert && a.output.isEmpty()) {
        fail(getLocalString("IDS_CLI_ERR_NO_OUTPUT"));
        return a;
    }
    if (a.files.isEmpty())
        fail(getLocalString("IDS_CLI_ERR_NO_FILES"));
    return a;
}

namespace CliValues {

std::optional<int> profileIndex(const QString &name, const QStringList &comboBoxItems)
{
    static const char *const tags[] = {"Pro", "HQ", "Normal"};
    for (int i = 0; i < 3; ++i)
        if (name.compare(QLatin1String(tags[i]), Qt::CaseInsensitive) == 0 && i < comboBoxItems.size())
            return i;
    const qsizetype k = comboBoxItems.indexOf(name);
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

std::optional<qint64> conflictCode(const QString &word)
{
    static const char *const words[] = {"cancel", "duplicate", "skip", "replace"};
    for (int i = 0; i < 4; ++i)
        if (word.compare(QLatin1String(words[i]), Qt::CaseInsensitive) == 0)
            return 1000 + i;
    return std::nullopt;
}

std::optional<qint64> errorCode(const QString &word)
{
    if (word.compare(QLatin1String("stop"), Qt::CaseInsensitive) == 0)
        return 1000;
    if (word.compare(QLatin1String("skip"), Qt::CaseInsensitive) == 0)
        return 1001;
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
