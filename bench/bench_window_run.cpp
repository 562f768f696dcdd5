// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the window on a batch: the files dropped onto the table (the real
// intake), the setting "Conversions at once" as given, Convert pressed, and the
// time until the run's summary. Offscreen; every question gets its first
// button. Prints "window SECONDS CONVERTED" on standard output.
//
//   bench_window_run [--shot PNG] OUTPUT_DIR AT_ONCE(auto|N) FILE...
// --shot: a picture of the window 8 s into the conversions, to look at.
#include "AppDelegate.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "WindowRun.h"
#include "engine/ConversionEngine.h"
#include "intake/IntakeBatch.h"
#include "run/ConversionsSetting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
struct FirstButton : Prompter {
    int summaries = 0;
    QString lastMessage;
    qint64 popUpMesg(const QStringList &request) override
    {
        lastMessage = request.value(0);
        return 1000;
    }
    QStringList popUpMesgWithCheckBox(const QStringList &request) override
    {
        lastMessage = request.value(0);
        return {QStringLiteral("1000"), QStringLiteral("0")};
    }
};
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config; // the setting of this run only
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", config.path().toLocal8Bit()); // its own kept table
    QApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Reelvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Reelvane"));
    installLocalizedStrings(qapp);
    QLoggingCategory::setFilterRules(QStringLiteral("reelvane.*.debug=false")); // as the window runs
    QStringList args = qapp.arguments().mid(1);
    QString shot;
    if (args.size() > 1 && args.first() == QLatin1String("--shot")) {
        shot = args.at(1);
        args = args.mid(2);
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_window_run OUTPUT_DIR AT_ONCE(auto|N) FILE...\n");
        return 2;
    }
    const QString out = args.at(0);
    QSettings().setValue(QLatin1String(ConversionsSetting::kKey), args.at(1) == QLatin1String("auto") ? 0 : args.at(1).toInt());

    FirstButton prompter;
    QTemporaryDir docs;
    AppDelegate app(prompter, docs.path());
    app.awakeFromNib();
    app.applicationDidFinishLaunching();
    app.volumeQuery = [](const QString &) { return VolumeQueryResult{}; }; // a fixed disk
    app.window()->findChild<QLineEdit *>(QStringLiteral("outputFolderPath"))->setText(out);
    app._outputFolderPath = out;

    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QObject::connect(app.intake(), &IntakeBatch::finished, &loop, &QEventLoop::quit);
    app.addDroppedFiles(args.mid(2));
    if (app.intake()->isRunning())
        loop.exec();
    const auto over = [&] { loop.quit(); };
    QObject::connect(app.windowRun(), &WindowRun::runEnded, &loop, over);
    app.window()->resize(1100, 420);
    app.window()->show();
    if (!shot.isEmpty())
        QTimer::singleShot(8000, app.window(), [&app, shot] { app.window()->grab().save(shot); });
    app.window()->findChild<QPushButton *>(QStringLiteral("btnConvertFile"))->click();
    // How many encoders the run came to (auto adds them as it measures the machine).
    if (RunScheduler *s = app.windowRun()->scheduler())
        QObject::connect(s, &RunScheduler::encoderAdded, [&t](int count, double idle) {
            std::fprintf(stderr, "%.1f s: %d encoders at once (%.1f cores were idle)\n", t.elapsed() / 1000.0, count, idle);
        });
    loop.exec();
    std::printf("window %.3f\n", t.elapsed() / 1000.0);
    std::fprintf(stderr, "summary: %s\n", qPrintable(QString(prompter.lastMessage).replace('\n', ' ')));
    return 0;
}
