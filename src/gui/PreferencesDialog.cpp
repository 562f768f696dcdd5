// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesDialog.h"

#include "LocalizedStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

PreferencesDialog::PreferencesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(getLocalString("IDS_PREFS_TITLE"));
    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->addLayout(m_form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    addPreferenceRows(*this);
}

QComboBox *PreferencesDialog::addChoice(const QString &label, const QString &settingsKey, const QList<Choice> &choices,
                                        const std::function<QVariant()> &current)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(settingsKey);
    for (const Choice &choice : choices)
        combo->addItem(choice.text, choice.value);
    const int shown = combo->findData(current());
    combo->setCurrentIndex(shown < 0 ? 0 : shown);
    connect(combo, &QComboBox::activated, this, [this, combo, settingsKey](int index) {
        QSettings().setValue(settingsKey, combo->itemData(index));
        emit settingChanged(settingsKey);
    });
    m_form->addRow(label, combo);
    return combo;
}

QCheckBox *PreferencesDialog::addCheck(const QString &label, const QString &settingsKey,
                                       const std::function<bool()> &current)
{
    auto *tick = new QCheckBox(label, this);
    tick->setObjectName(settingsKey);
    tick->setChecked(current());
    connect(tick, &QCheckBox::toggled, this, [this, settingsKey](bool on) {
        QSettings().setValue(settingsKey, on);
        emit settingChanged(settingsKey);
    });
    m_form->addRow(tick);
    return tick;
}
