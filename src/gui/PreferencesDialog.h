// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Preferences dialog (Ctrl+, or the window's Preferences button): one form
// row per setting, each bound to its key in the application's settings file.
// A change is saved the moment it is made, as desktop preference dialogs do;
// Close only closes. Which rows there are is said in PreferenceRows.cpp.

#include <QDialog>
#include <QVariant>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget *parent = nullptr);

    struct Choice {
        QString text;   // as shown
        QVariant value; // as stored
    };

    // A combo box of choices stored under settingsKey. current gives the value
    // to show (the stored one, read as its reader reads it); a value that is
    // none of the choices shows the first.
    QComboBox *addChoice(const QString &label, const QString &settingsKey, const QList<Choice> &choices,
                         const std::function<QVariant()> &current);
    // A tick stored under settingsKey as true or false.
    QCheckBox *addCheck(const QString &label, const QString &settingsKey, const std::function<bool()> &current);
    // A line that explains the row above it, under its field.
    QLabel *addNote(const QString &text, const QString &name);

    // The least room between a label and its field, in pixels.
    static constexpr int kLabelGap = 12;

signals:
    // A setting was changed and saved.
    void settingChanged(const QString &settingsKey);

private:
    QFormLayout *m_form;
};

// Adds every row of the dialog (defined in PreferenceRows.cpp).
void addPreferenceRows(PreferencesDialog &dialog);
