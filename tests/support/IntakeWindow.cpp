// SPDX-License-Identifier: GPL-3.0-or-later
#include "IntakeWindow.h"

#include "AppDelegate.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include "intake/IntakeBatch.h"

#include <QTest>

namespace TestSupport {

void startIntakeWindow(AppDelegate &app, const QString &removableFolder)
{
    app.awakeFromNib();
    app.applicationDidFinishLaunching();
    app.window()->resize(1024, 640);
    app.window()->show();
    app.volumeQuery = cardsBelow(removableFolder);
}

bool addThroughDialog(AppDelegate &app, const QStringList &files, int ms)
{
    // Captured by value, as the function stored in app outlives this call.
    app.chooseFiles = [files](const QString &) { return files; };
    app.addData(); // starts the batch before it returns
    return QTest::qWaitFor([&app] { return !app.intake()->isRunning(); }, ms);
}

}
