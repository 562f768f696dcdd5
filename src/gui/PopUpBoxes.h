// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's message boxes: product name as title, our own icon, the
// caller's buttons with the first one as default at the right-hand edge.

#include "Prompter.h"

class QWidget;

class PopUpBoxes : public Prompter {
public:
    explicit PopUpBoxes(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    qint64 popUpMesg(const QStringList &request) override;
    QStringList popUpMesgWithCheckBox(const QStringList &request) override;
    QStringList popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras) override;

private:
    QStringList show(const QStringList &request, bool withCheckBox, const Extras &extras = {});
    QWidget *m_parent;
};
