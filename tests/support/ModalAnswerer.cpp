#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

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
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    m_timer.stop();
    title = box->windowTitle();
    text = box->text();
    informativeText = box->informativeText();
    iconValue = box->icon();
    QAbstractButton *target = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        buttons << button->text();
        if (!target && (m_buttonText.isEmpty() || button->text() == m_buttonText))
            target = button;
    }
    answered = true;
    if (target)
        target->click();
}
