#pragma once
// Answers the next QMessageBox that becomes the active modal widget by clicking
// one of its buttons, and records what it said. Polls from a timer, so it works
// while the box runs its own event loop; gives up after a bounded time.

#include <QObject>
#include <QString>
#include <QTimer>

class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    // buttonText empty: the first button.
    explicit ModalAnswerer(QString buttonText = QString(), int giveUpMs = 20000, QObject *parent = nullptr);

    bool answered = false;
    QString title;
    QString text;
    QString informativeText;
    QStringList buttons;
    int iconValue = -1; // QMessageBox::Icon

private:
    void poll();

    QString m_buttonText;
    QTimer m_timer;
    int m_polls = 0;
    int m_maxPolls;
};
