// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the next QMessageBox that becomes the active modal widget by clicking
// one of its buttons, and records what it said. Polls from a timer, so it works
// while the box runs its own event loop; gives up after a bounded time.
//
// With answerAfterMs the answer comes as late as a user's would, with a mouse
// click that is delivered only if nothing modal covers the box; coveredBy names
// whatever took the box's place meanwhile (the box is then answered anyway, so
// that the test can go on and fail).

#include <QObject>
#include <QString>
#include <QTimer>

class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    // buttonText empty: the first button.
    explicit ModalAnswerer(QString buttonText = QString(), int giveUpMs = 20000, QObject *parent = nullptr);

    int answerAfterMs = 0;
    bool tickCheckBox = false;
    // Answer the next box as well, up to this many in all.
    int boxes = 1;

    bool answered = false;
    int answeredCount = 0;
    QString coveredBy;
    QString title;
    QString text;
    QString informativeText;
    QStringList buttons;
    int iconValue = -1; // QMessageBox::Icon

private:
    void poll();
    void answer();

    QString m_buttonText;
    QTimer m_timer;
    int m_polls = 0;
    int m_maxPolls;
    class QMessageBox *m_box = nullptr;
    int m_waitedPolls = 0;
};
