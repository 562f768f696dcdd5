// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

// Polls every 20 ms for an active message box, copies its contents and presses a button, at once
// or after a wait. poll() has two states: with no box remembered it looks for one, otherwise it
// counts ticks until answer() is due. answer() forgets the box, so a later tick can find another
// while boxes allows it. The limit counts ticks from construction, waiting included: 20000 ms
// gives 1000 polls.
ModalAnswerer::ModalAnswerer(QString buttonText, int giveUpMs, QObject *parent)
    : QObject(parent), m_buttonText(std::move(buttonText)), m_maxPolls(giveUpMs / 20)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start(20);
}

void ModalAnswerer::poll()
{
    if (++m_polls > m_maxPolls) {
        m_timer.stop();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (m_box) {
        // Waiting, as a user reads the box, before answering.
        if (modal != m_box && coveredBy.isEmpty())
            coveredBy = modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("nothing");
        // With answerAfterMs at 50, the third poll after the box was found answers it, at about 60
        // ms.
        if (++m_waitedPolls * 20 >= answerAfterMs)
            answer();
        return;
    }
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return;
    title = box->windowTitle();
    text = box->text();
    informativeText = box->informativeText();
    iconValue = box->icon();
    buttons.clear();
    for (QAbstractButton *button : box->buttons())
        buttons << button->text();
    m_box = box;
    m_waitedPolls = 0;
    if (answerAfterMs <= 0)
        answer();
}

void ModalAnswerer::answer()
{
    // The click can close and delete the box, so the check after it needs a guarded pointer.
    QPointer<QMessageBox> box = m_box;
    m_box = nullptr;
    if (!box)
        return;
    QAbstractButton *target = nullptr;
    for (QAbstractButton *button : box->buttons())
        if (!target && (m_buttonText.isEmpty() || button->text() == m_buttonText))
            target = button;
    if (tickCheckBox && box->checkBox())
        box->checkBox()->setChecked(true);
    // Settled before the click, which may open the next box in an event loop of its own.
    answered = true;
    ++answeredCount;
    if (answeredCount >= boxes)
        m_timer.stop();
    if (!target)
        return;
    if (answerAfterMs <= 0) {
        target->click();
        return;
    }
    // As a user would: a click that modality can block.
    QTest::mouseClick(target, Qt::LeftButton);
    if (box && box->isVisible())
        target->click(); // it was blocked (coveredBy says by what): unblock the test
}
