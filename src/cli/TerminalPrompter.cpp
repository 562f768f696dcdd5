// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalPrompter.h"

#include "Console.h"
#include "LocalizedStrings.h"
#include "run/PromptKind.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace {
// Button titles carry the window's keyboard accelerators.
QString plainTitle(QString title)
{
    title.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    title.remove(QLatin1Char('&'));
    title.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return title;
}
}

TerminalPrompter::TerminalPrompter(int terminalFd, QObject *parent)
    : QObject(parent), m_terminal(terminalFd)
{
}

TerminalPrompter::Question TerminalPrompter::classify(const QString &message)
{
    return PromptKinds::classify(message);
}

qint64 TerminalPrompter::popUpMesg(const QStringList &request)
{
    return ask(request, false).code;
}

QStringList TerminalPrompter::popUpMesgWithCheckBox(const QStringList &request)
{
    const Answer a = ask(request, true);
    return {QString::number(a.code), a.all ? QStringLiteral("1") : QStringLiteral("0")};
}

QStringList TerminalPrompter::popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras)
{
    m_extras = extras;
    const QStringList answer = popUpMesgWithCheckBox(request);
    m_extras = {};
    return answer;
}

void TerminalPrompter::abortQuestions()
{
    m_aborted = true;
    QMutexLocker lock(&m_loopMutex);
    if (m_loop) // quit() posted: the loop may run on another thread
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
}

TerminalPrompter::Answer TerminalPrompter::ask(const QStringList &request, bool withCheckBox)
{
    const QString message = request.value(0);
    QStringList buttons = request.mid(1);
    QString checkBoxLabel;
    if (withCheckBox && !buttons.isEmpty())
        checkBoxLabel = plainTitle(buttons.takeLast());
    for (QString &b : buttons)
        b = plainTitle(b);
    const Question q = classify(message);
    Answer a;
    auto done = [&] {
        if (answered)
            answered(q, a.code);
        return a;
    };
    // What nobody is asked (a notice, the default answer taken without a
    // terminal) is a notice: --quiet leaves it out; the result line still tells.
    auto print = [this](const QString &text) {
        if (Console::quiet())
            return;
        if (beforePrint)
            beforePrint();
        Console::errLine(text);
    };

    if (m_aborted)
        return done();
    switch (q) {
    case Question::Summary:          // the summary line of the command says it
    case Question::StopConfirmation: // a signal stops without asking
    case Question::Unsupported:      // each refused file is named with its reason
        return done();
    case Question::NameConflict:
        if (conflictAnswer) {
            a.code = *conflictAnswer;
            return done();
        }
        break;
    case Question::SlowCard:
        if (m_slowCardAnswer) {
            a.code = *m_slowCardAnswer;
            return done();
        }
        break;
    case Question::EncoderError:
        if (errorAnswer) {
            a.code = *errorAnswer;
            return done();
        }
        break;
    default:
        break;
    }
    if (buttons.size() <= 1) { // a notice: nothing to choose
        print(QStringLiteral("reelvane-cli: ") + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return done();
    }
    if (m_terminal >= 0) {
        a = askTerminal(message, buttons, checkBoxLabel);
        // "Do this for all files" is kept here rather than in the run state, so
        // every later occurrence still comes through and its file's outcome is known.
        if (a.all) {
            a.all = false;
            if (q == Question::NameConflict)
                conflictAnswer = a.code;
            else if (q == Question::EncoderError)
                errorAnswer = a.code;
            else if (q == Question::SlowCard)
                m_slowCardAnswer = a.code;
        }
        return done();
    }
    // Without a terminal a damaged source is skipped: nothing is lost, and the run goes on.
    a.code = q == Question::SlowCard || q == Question::DamagedSource ? 1001 : 1000;
    QString hint;
    if (q == Question::NameConflict)
        hint = QStringLiteral("--on-conflict");
    else if (q == Question::EncoderError)
        hint = QStringLiteral("--on-error");
    else if (q == Question::DamagedSource)
        hint = QStringLiteral("--damaged");
    print(QStringLiteral("reelvane-cli: ") + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    print(QStringLiteral("reelvane-cli: ")
          + (hint.isEmpty() ? getLocalString("IDS_CLI_ANSWERED").arg(buttons.value(int(a.code - 1000)))
                            : getLocalString("IDS_CLI_ANSWERED_HINT").arg(buttons.value(int(a.code - 1000)), hint)));
    return done();
}

TerminalPrompter::Answer TerminalPrompter::askTerminal(const QString &message, const QStringList &buttons,
                                                       const QString &checkBoxLabel)
{
    if (beforePrint)
        beforePrint();
    Console::errLine(message);
    for (const QString &line : m_extras.details.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        Console::errLine(QStringLiteral("  ") + line);
    if (!m_extras.note.isEmpty())
        Console::errLine(m_extras.note);
    QStringList choices;
    for (int i = 0; i < buttons.size(); ++i)
        choices << QStringLiteral("%1) %2").arg(i + 1).arg(buttons.at(i));
    Console::errLine(QStringLiteral("  ") + choices.join(QStringLiteral("   ")));
    const QString prompt = checkBoxLabel.isEmpty()
        ? getLocalString("IDS_CLI_ASK").arg(buttons.size())
        : getLocalString("IDS_CLI_ASK_ALL").arg(buttons.size()).arg(checkBoxLabel);
    for (;;) {
        Console::err(prompt);
        const std::optional<QString> line = readLine();
        if (!line) { // end of input, or the run is being stopped
            Console::errLine(QString());
            return {};
        }
        QString text = line->trimmed();
        Answer a;
        if (!checkBoxLabel.isEmpty() && text.endsWith(QLatin1Char('*'))) {
            a.all = true;
            text.chop(1);
            text = text.trimmed();
        }
        if (text.isEmpty())
            return a;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (ok && n >= 1 && n <= buttons.size()) {
            a.code = 999 + n;
            return a;
        }
    }
}

std::optional<QString> TerminalPrompter::readLine()
{
    QByteArray line;
    bool ended = false;
    QEventLoop loop;
    QSocketNotifier notifier(m_terminal, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        char buffer[256];
        const ssize_t n = ::read(m_terminal, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            ended = true;
            loop.exit();
            return;
        }
        line.append(buffer, n);
        if (line.contains('\n'))
            loop.exit();
    });
    {
        QMutexLocker lock(&m_loopMutex);
        m_loop = &loop;
    }
    // The engine's questions are asked inside its steps, as a message box is;
    // the loop keeps signals and timers going while the user thinks.
    if (!m_aborted)
        loop.exec();
    {
        QMutexLocker lock(&m_loopMutex);
        m_loop = nullptr;
    }
    if (m_aborted || (ended && line.isEmpty()))
        return std::nullopt;
    return QString::fromUtf8(line.left(line.indexOf('\n') < 0 ? line.size() : line.indexOf('\n')));
}
