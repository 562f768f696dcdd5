#include "AppDelegate.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "PopUpBoxes.h"
#include "platform/ShutdownSignals.h"
#include "update/UpdateSettings.h"
#include "update/VersionCheck.h"
#include "update/ZuDownloadController.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Debug lines are for developers: REELVANE_DEBUG=1 shows them.
    if (qEnvironmentVariableIsEmpty("REELVANE_DEBUG"))
        QLoggingCategory::setFilterRules(QStringLiteral("reelvane.*.debug=false"));
    QApplication::setApplicationName(QStringLiteral("Reelvane"));
    QApplication::setOrganizationName(QStringLiteral("Reelvane"));
    QApplication::setApplicationVersion(QStringLiteral(REELVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(REELVANE_APP_ID));
    installLocalizedStrings(app);

    // The version check hands a newer installer's address to this thread, which
    // opens the download window; the windows end with the check object.
    const UpdateSettings updateSettings = UpdateSettings::load();
    UpdateCheck updateCheck(updateSettings, QCoreApplication::applicationVersion(),
                            [&updateCheck, &updateSettings](const QString &installerUrl) {
                                ZuDownloadController::offer(installerUrl,
                                                            DownloadEnvironment::fromSettings(updateSettings),
                                                            &updateCheck);
                            });

    PopUpBoxes boxes;
    AppDelegate controller(boxes);
    controller.startUpdateCheck = [&updateCheck] { updateCheck.checkVintrelVersionThread(); };
    controller.awakeFromNib();
    boxes.setParent(controller.window());
    controller.window()->show();
    controller.applicationDidFinishLaunching();

    // A logout or kill ends the application the orderly way.
    ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &ShutdownSignals::received, &app, [&controller] {
        controller.window()->close();
        QCoreApplication::quit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller, &AppDelegate::shutdown);

    // "reelvane FILE..." (and "Open with" in a file manager) adds the files as a drop would.
    QStringList files;
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        if (!argument.startsWith(QLatin1Char('-')))
            files << QFileInfo(argument).absoluteFilePath();
    if (!files.isEmpty())
        controller.addDroppedFiles(files);
    return app.exec();
}
