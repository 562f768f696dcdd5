// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"
#include "DeveloperLog.h"
#include "DisplayCheck.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "PopUpBoxes.h"
#include "WindowArguments.h"
#include "WindowHandoff.h"
#include "intake/IntakeBatch.h"
#include "table/SavedTable.h"
#include "platform/ShutdownSignals.h"
#include "platform/StandardStreams.h"
#if REELVANE_UPDATE_CHECK
#include "update/UpdateSettings.h"
#include "update/VersionCheck.h"
#include "update/ZuDownloadController.h"
#endif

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
    // Before anything opens a file: a closed standard stream gets /dev/null.
    StandardStreams::guard();
    // The line is judged before the GUI starts: --help, --version and a
    // wrong option answer without a display (QApplication aborts without one).
    // Debug lines are for developers: REELVANE_DEBUG=1 shows them. Set before
    // the text tables are loaded, which log the tables they found.
    DeveloperLog::hideUnlessAsked(DeveloperLog::Warnings::Shown);
    QString noDisplay; // looked up while the early application's text tables are there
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
        // No display to open the window on (ssh, a console): one line, not Qt's abort.
        noDisplay = QStringLiteral("reelvane: %1").arg(getLocalString("IDS_APP_NO_DISPLAY"));
        if (DisplayCheck::displayMissing(DisplayCheck::requestedPlatform(argc, argv))) {
            print(stderr, noDisplay + QLatin1Char('\n'));
            return 1;
        }
    }

    // A display that is named but does not answer ends the same way.
    DisplayCheck::beginGuardedStart(noDisplay);
    QApplication app(argc, argv);
    DisplayCheck::endGuardedStart();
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

    PopUpBoxes boxes;
    AppDelegate controller(boxes);
#if REELVANE_UPDATE_CHECK
    // The version check hands a verified offer to this thread, which opens the
    // download window; the windows end with the check object. A finished
    // download waits for a run (and any question) to end before it quits.
    const UpdateSettings updateSettings = UpdateSettings::load();
    DownloadEnvironment downloadEnvironment = DownloadEnvironment::fromSettings(updateSettings);
    downloadEnvironment.busy = [&controller] {
        return controller.state().isConversionRunning || controller.intake()->isRunning()
            || QApplication::activeModalWidget() != nullptr;
    };
    UpdateCheck updateCheck(updateSettings, QCoreApplication::applicationVersion(),
                            [&updateCheck, &downloadEnvironment](const UpdateOffer &offer) {
                                ZuDownloadController::offer(offer, downloadEnvironment, &updateCheck);
                            });
    controller.startUpdateCheck = [&updateCheck] { updateCheck.checkVintrelVersionThread(); };
#endif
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
