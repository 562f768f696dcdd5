// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Add Files dialog: movies first (the extensions' sixteen spellings out
// of sight), several files at once. Where Qt draws the dialog itself (no
// desktop dialog), it opens large enough that its name, size, type and date
// columns all show; Qt's own default (624x412) cuts them.

#include <QSize>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace AddFilesDialog {

// The size the dialog opens at: kPreferred, but never above 90 % of the
// screen's available area (a small laptop screen).
inline constexpr QSize kPreferred{960, 600};

// The dialog, not yet shown (tests look at it as the user would).
QFileDialog *make(QWidget *parent, const QString &startFolder);
// Runs the dialog; the chosen files, empty when cancelled.
QStringList choose(QWidget *parent, const QString &startFolder);

}
