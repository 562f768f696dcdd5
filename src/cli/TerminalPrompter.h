// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's and the intake's questions on a terminal. An answer given on
// the command line (--on-conflict, --on-error) is taken without asking; on a
// terminal the question is asked; without one the question's default (its
// first button) is taken, except that files on a memory card are added, since
// a script named them on purpose and no window waits for them. Notices with
// a single button are printed. Every question is reported to the listener so
// the command line can tell each file's outcome.

#include "run/AbortablePrompter.h"

#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>
#include <optional>

class QEventLoop;

class TerminalPrompter : public QObject, public AbortablePrompter {
    Q_OBJECT
public:
    // terminalFd: where a terminal can be read, -1 when there is none.
    explicit TerminalPrompter(int terminalFd, QObject *parent = nullptr);

    std::optional<Choice> conflictAnswer;
    std::optional<Choice> errorAnswer;
    // Called before anything is printed (so a progress line can be cleared),
    // and after each question with its code.
    std::function<void()> beforePrint;
    std::function<void(QuestionKind, Choice)> answered;

    // Ends an open question (with its first button) and answers every later one so.
    // Any thread: a question may be open on a conversion slot's thread.
    void abortQuestions() override;
    bool isAborted() const override { return m_aborted; }
    // A terminal is there to ask on.
    bool canAsk() const { return m_terminal >= 0; }

    Answer ask(const Question &question) override;
    // The intake's questions, which come as box requests.
    qint64 popUpMesg(const QStringList &request) override;
    QStringList popUpMesgWithCheckBox(const QStringList &request) override;
    // Asked on a terminal, the extras are printed under the message.
    QStringList popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras) override;

private:
    // A question as the terminal sees it: its kind, message, choices (typed, or
    // only titles for a box request) and whether it offers "for all files".
    struct Asked {
        QuestionKind kind = QuestionKind::Notice;
        QString message;
        QStringList titles;
        QList<Choice> choices; // empty for a box request
        bool forAll = false;
    };
    struct Reply { int position = 0; bool all = false; };
    Reply decide(const Asked &q);
    Reply askTerminal(const QString &message, const QStringList &buttons, const QString &checkBoxLabel);
    Reply boxRequest(const QStringList &request, bool withCheckBox);
    std::optional<QString> readLine();

    int m_terminal = -1;
    std::optional<int> m_slowCardAnswer; // position of the slow-card answer given for all
    std::atomic_bool m_aborted{false};
    Extras m_extras; // of the question being asked
    QMutex m_loopMutex; // guards m_loop, which lives on the asking thread
    QEventLoop *m_loop = nullptr;
};
