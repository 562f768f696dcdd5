// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window as the intake tests start it, with whatever prompter the test
// answers its boxes with, and files added the way the add-files dialog hands
// them over.

#include <QString>
#include <QStringList>

class AppDelegate;

namespace TestSupport {

// Launched, then shown at the window's design size (1024x640). Folders below
// removableFolder count as a memory card; the folder is read at each query,
// so it must outlive the window.
void startIntakeWindow(AppDelegate &app, const QString &removableFolder);
// The files as the dialog returns them; true once their batch has ended, within ms.
bool addThroughDialog(AppDelegate &app, const QStringList &files, int ms = 60000);

}
