// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"
#include "DeveloperLog.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "PopUpBoxes.h"
#include "WindowArguments.h"
#include "WindowHandoff.h"
#include "table/SavedTable.h"
#include "platform/ShutdownSignals.h"
#include "update/UpdateSettings.h"
#include "update/VersionCheck.h"
#include "update/ZuDownloadController.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kUsageError = 2;

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Reelvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Reelvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(REELVANE_VERSION));
}

// False when the text could not be written (standard output on a full disk).
bool print(FILE *stream, const QString &text)
{
    const bool written = std::fputs(text.toLocal8Bit().constData(), stream) >= 0;
    return std::fflush(stream) == 0 && written;
}
}

int main(int argc, char *argv[])
{
    // The line is judged before the GUI starts: --help, --version and a
    // wrong option answer without a display (QApplication aborts without one).
    // Debug lines are for developers: REELVANE_DEBUG=1 shows them. Set before
    // the text tables are loaded, which log the tables they found.
    DeveloperLog::hideUnlessAsked(DeveloperLog::Warnings::Shown);
    {
        QCoreApplication early(argc, argv);
        setNames();
        installLocalizedStrings(early);
        const WindowArguments first = WindowArguments::parse(QCoreApplication::arguments());
        if (first.action == WindowArguments::Action::Help || first.action == WindowArguments::Action::Version) {
            // A help or version text that cannot be written is an error, as in GNU tools.
            if (!print(stdout, first.text)) {
                const int number = errno != 0 ? errno : EIO;
                print(stderr, QStringLiteral("reelvane: %1\n")
                                  .arg(getLocalString("IDS_CLI_ERR_WRITE")
                                           .arg(QString::fromLocal8Bit(std::strerror(number)))));
                return first.action == WindowArguments::Action::Help ? kUsageError : 1;
            }
            return 0;
        }
        if (first.action == WindowArguments::Action::Error) {
            print(stderr, QStringLiteral("reelvane: %1\n%2\n%3\n")
                              .arg(first.text, getLocalString("IDS_APP_USAGE"), getLocalString("IDS_APP_USAGE_HINT")));
            return kUsageError;
        }
    }

    QApplication app(argc, argv);
    setNames();
    QApplication::setDesktopFileName(QStringLiteral(REELVANE_APP_ID));
    installLocalizedStrings(app);
    const WindowArguments arguments = WindowArguments::parse(QCoreApplication::arguments());
    if (arguments.action == WindowArguments::Action::Error) {
        print(stderr, QStringLiteral("reelvane: %1\n%2\n%3\n")
                          .arg(arguments.text, getLocalString("IDS_APP_USAGE"), getLocalString("IDS_APP_USAGE_HINT")));
        return kUsageError;
    }

    // One window per user: a second start hands its files to the open window.
    // The table is kept by the first window only; one that opens anyway
    // (the first does not answer) leaves the file to it.
    const QString tableFile = SavedTable::defaultPath();
    WindowHandoff handoff(tableFile);
    const WindowHandoff::Role role = handoff.claim(arguments.files);
    if (role == WindowHandoff::Role::HandedOver)
        return 0;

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
    if (role == WindowHandoff::Role::First)
        controller.keepTable(tableFile);
    boxes.setParent(controller.window());
    controller.window()->show();
    controller.applicationDidFinishLaunching();

    // A logout or kill ends the application the orderly way.
    ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &ShutdownSignals::received, &app, [&controller] {
        controller.closeWithoutQuestion();
        QCoreApplication::quit();
    });
    // So does the end of the desktop session: no question holds up the logout.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &controller,
                     [&controller](QSessionManager &) { controller.closeWithoutQuestion(); },
                     Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller, &AppDelegate::shutdown);

    // "reelvane FILE..." (and "Open with" in a file manager) adds the files as a
    // drop would, after the rows of last time if the user takes them back; the
    // window is on screen before that question.
    QObject::connect(&handoff, &WindowHandoff::filesArrived, &controller, &AppDelegate::openFiles);
    QTimer::singleShot(0, &controller, [&controller, files = arguments.files] { controller.offerSavedTable(files); });
    return app.exec();
}
