// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalPrompter.h"

#include "Console.h"
#include "LocalizedStrings.h"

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

Answer TerminalPrompter::ask(const Question &question)
{
    Asked q{question.kind, question.message, question.labels(), question.choices, question.offersForAll};
    for (QString &t : q.titles)
        t = plainTitle(t);
    m_extras = {question.note, question.details};
    const Reply r = decide(q);
    m_extras = {};
    if (m_aborted)
        return {question.safeAnswer(), false};
    const Choice choice = question.choices.value(r.position, question.safeAnswer());
    if (answered)
        answered(question.kind, choice);
    return {choice, r.all};
}

TerminalPrompter::Reply TerminalPrompter::boxRequest(const QStringList &request, bool withCheckBox)
{
    Asked q;
    q.message = request.value(0);
    q.titles = request.mid(1);
    if (withCheckBox && !q.titles.isEmpty()) {
        q.titles.removeLast();
        q.forAll = true;
    }
    for (QString &t : q.titles)
        t = plainTitle(t);
    // The intake's questions that the terminal answers in its own way.
    const QString head = q.message.section(QLatin1Char('\n'), 0, 0);
    if (head == getLocalString("IDS_TXT_SDCARD_DELAY").section(QLatin1Char('\n'), 0, 0))
        q.kind = QuestionKind::SlowCard;
    else if (head == getLocalString("IDS_TXT_UNSUPPORTED").section(QLatin1Char('\n'), 0, 0))
        q.kind = QuestionKind::Unsupported;
    return decide(q);
}

qint64 TerminalPrompter::popUpMesg(const QStringList &request)
{
    return 1000 + boxRequest(request, false).position;
}

QStringList TerminalPrompter::popUpMesgWithCheckBox(const QStringList &request)
{
    const Reply r = boxRequest(request, true);
    return {QString::number(1000 + r.position), r.all ? QStringLiteral("1") : QStringLiteral("0")};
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

TerminalPrompter::Reply TerminalPrompter::decide(const Asked &q)
{
    using K = QuestionKind;
    const QString &message = q.message;
    const QStringList &buttons = q.titles;
    // An answer given on the command line, at its choice's place.
    const auto given = [&](Choice c) { return Reply{std::max(0, int(q.choices.indexOf(c))), false}; };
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
        return {};
    switch (q.kind) {
    case K::Summary:          // the summary line of the command says it
    case K::StopConfirmation: // a signal stops without asking
    case K::Unsupported:      // each refused file is named with its reason
        return {};
    case K::NameConflict:
        if (conflictAnswer)
            return given(*conflictAnswer);
        break;
    case K::SlowCard:
        if (m_slowCardAnswer)
            return {*m_slowCardAnswer, false};
        break;
    case K::EncoderError:
        if (errorAnswer)
            return given(*errorAnswer);
        break;
    default:
        break;
    }
    if (buttons.size() <= 1) { // a notice: nothing to choose
        print(QStringLiteral("reelvane-cli: ") + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return {};
    }
    if (m_terminal >= 0) {
        Reply r = askTerminal(message, buttons, q.forAll ? plainTitle(getLocalString("IDS_TXT_POPUP_DOFORERROR")) : QString());
        // "Do this for all files" is kept here rather than in the run, so every
        // later occurrence still comes through and its file's outcome is known.
        if (r.all) {
            r.all = false;
            if (q.kind == K::NameConflict)
                conflictAnswer = q.choices.value(r.position, Choice::Cancel);
            else if (q.kind == K::EncoderError)
                errorAnswer = q.choices.value(r.position, Choice::Stop);
            else if (q.kind == K::SlowCard)
                m_slowCardAnswer = r.position;
        }
        return r;
    }
    // Without a terminal the first choice is taken; a slow card's files are
    // added (its second), and a damaged source is skipped: nothing is lost, and the run goes on.
    Reply r;
    if (q.kind == K::SlowCard)
        r.position = 1;
    else if (q.kind == K::DamagedSource)
        r = given(Choice::Skip);
    QString hint;
    if (q.kind == K::NameConflict)
        hint = QStringLiteral("--on-conflict");
    else if (q.kind == K::EncoderError)
        hint = QStringLiteral("--on-error");
    else if (q.kind == K::DamagedSource)
        hint = QStringLiteral("--damaged");
    print(QStringLiteral("reelvane-cli: ") + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    print(QStringLiteral("reelvane-cli: ")
          + (hint.isEmpty() ? getLocalString("IDS_CLI_ANSWERED").arg(buttons.value(r.position))
                            : getLocalString("IDS_CLI_ANSWERED_HINT").arg(buttons.value(r.position), hint)));
    return r;
}

TerminalPrompter::Reply TerminalPrompter::askTerminal(const QString &message, const QStringList &buttons,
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
        Reply a;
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
            a.position = n - 1;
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
