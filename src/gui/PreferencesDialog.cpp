// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesDialog.h"

#include "LocalizedStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

// Builds the Preferences form and ties each field to a settings key. addPreferenceRows() calls
// back into the add functions, so m_form must exist before it runs. Each field is filled from its
// reader first and connected afterwards; from then on a user's change is written at once and
// announced with settingChanged().
PreferencesDialog::PreferencesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(getLocalString("IDS_PREFS_TITLE"));
    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    // Every combo as wide as the widest (one column, one edge), and a label
    // never up against its field, whatever the language makes of its length.
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widens a narrow style spacing but never shrinks a wide one: 6 becomes 12, 20 stays 20.
    m_form->setHorizontalSpacing(qMax(m_form->horizontalSpacing(), kLabelGap));
    layout->addLayout(m_form);
    addPreferenceRows(*this);
    // What every change here waits for.
    auto *when = new QLabel(getLocalString("IDS_PREFS_APPLY_NEXT"), this);
    when->setObjectName(QStringLiteral("preferencesApplyNote"));
    when->setWordWrap(true);
    layout->addWidget(when);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so this is the signal it sends. Nothing is undone, as
    // changes are already saved.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QLabel *PreferencesDialog::addNote(const QString &text, const QString &name)
{
    auto *note = new QLabel(text, this);
    note->setObjectName(name);
    note->setWordWrap(true);
    // Under its field, in the field's column, smaller than the labels.
    QFont font = note->font();
    // Relative to the user's font: 10 points become 9.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    note->setFont(font);
    m_form->addRow(QString(), note);
    return note;
}

QComboBox *PreferencesDialog::addChoice(const QString &label, const QString &settingsKey, const QList<Choice> &choices,
                                        const std::function<QVariant()> &current)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(settingsKey);
    for (const Choice &choice : choices)
        combo->addItem(choice.text, choice.value);
    // findData() gives -1 for a value that is not offered. The first choice is then shown, but the
    // stored value stays until the user picks one.
    const int shown = combo->findData(current());
    combo->setCurrentIndex(shown < 0 ? 0 : shown);
    // activated comes only from the user, so setting the index in code writes nothing.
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
    // Set before the connection below, because toggled also fires for changes made in code and
    // would write the setting just by opening the dialog.
    tick->setChecked(current());
    connect(tick, &QCheckBox::toggled, this, [this, settingsKey](bool on) {
        QSettings().setValue(settingsKey, on);
        emit settingChanged(settingsKey);
    });
    m_form->addRow(tick);
    return tick;
}
