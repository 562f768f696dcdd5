// SPDX-License-Identifier: GPL-3.0-or-later
// Intake benchmark: adding N real clips through the application's intake
// against running "ffmpeg -i" on each of them back to back, in one run.
// Reports the wall-time ratio and the longest gap between two turns of the
// event loop during the intake (goal under 100 ms), per round, with the
// median and the spread of the rounds.
//
// Usage: bench_intake [N=100] [rounds=3] [--on-screen] [--parallel-probes]
//   Offscreen by default. With --on-screen the window is shown on the display
//   it is given (e.g. under xvfb-run -a) and the table really draws every row.
//   With --parallel-probes the other side is `xargs -P<cores> ffmpeg -i`, one
//   probe per file and as many at once as the machine has cores.
#include "AppDelegate.h"
#include "MainWindow.h"
#include "LocalizedStrings.h"
#include "Prompter.h"
#include "intake/IntakeBatch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
struct SilentPrompter : Prompter {
    qint64 popUpMesg(const QStringList &) override { return 1000; }
    QStringList popUpMesgWithCheckBox(const QStringList &) override { return {"1001", "0"}; }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double plainProbes(const QStringList &files)
{
    QElapsedTimer t;
    t.start();
    for (const QString &f : files) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-i"), f});
        p.waitForFinished(-1);
        p.readAllStandardError();
    }
    return t.elapsed() / 1000.0;
}

double parallelProbes(const QStringList &files)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("xargs"), {QStringLiteral("-0"), QStringLiteral("-P"), QString::number(QThread::idealThreadCount()),
                                      QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("ffmpeg"),
                                      QStringLiteral("-hide_banner"), QStringLiteral("-i")});
    p.waitForStarted(-1);
    p.write(files.join(QChar(0)).toLocal8Bit());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return t.elapsed() / 1000.0;
}

bool onScreen = false;
bool againstParallel = false;

double intake(const QStringList &files, double &longestGapMs, double &gapAtS)
{
    SilentPrompter prompter;
    QTemporaryDir docs;
    AppDelegate app(prompter, docs.path());
    app.awakeFromNib();
    app.applicationDidFinishLaunching();
    if (onScreen) {
        app.window()->resize(1024, 640);
        app.window()->show();
        if (!QTest::qWaitForWindowExposed(app.window()))
            std::fprintf(stderr, "warning: the window was not shown\n");
    }
    app.volumeQuery = [](const QString &) { return VolumeQueryResult{}; }; // a fixed disk
    app.intake()->encoderPath = [] { return QStringLiteral("ffmpeg"); };
    QElapsedTimer gap;
    longestGapMs = 0;
    // A 10 ms heartbeat: how late it comes is how long the loop was busy. A
    // zero-interval timer would keep one core spinning and slow the probes.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QElapsedTimer t;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (gap.nsecsElapsed() / 1e6 > longestGapMs) {
            longestGapMs = gap.nsecsElapsed() / 1e6;
            gapAtS = t.elapsed() / 1000.0;
        }
        gap.restart();
    });
    t.start();
    gap.start();
    ticker.start();
    // A plain event loop, as the application runs: QTest::qWaitFor would sleep
    // 10 ms between its turns and hold every step of the intake back.
    QEventLoop loop;
    QObject::connect(app.intake(), &IntakeBatch::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, [&] {
        std::fprintf(stderr, "warning: intake still running after 10 minutes\n");
        loop.quit();
    });
    app.addDroppedFiles(files);
    if (app.intake()->isRunning())
        loop.exec();
    const double seconds = t.elapsed() / 1000.0;
    ticker.stop();
    if (app.fileInfoArr().size() != files.size())
        std::fprintf(stderr, "warning: %d of %d files added\n", int(app.fileInfoArr().size()), int(files.size()));
    return seconds;
}
}

int main(int argc, char *argv[])
{
    QStringList numbers;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--on-screen")
            onScreen = true;
        else if (QByteArray(argv[i]) == "--parallel-probes")
            againstParallel = true;
        else
            numbers << QString::fromLocal8Bit(argv[i]);
    }
    if (!onScreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    installLocalizedStrings(qapp);
    const int n = numbers.size() > 0 ? numbers.at(0).toInt() : 100;
    const int rounds = numbers.size() > 1 ? numbers.at(1).toInt() : 3;
    std::printf("platform %s, %d files, %d rounds, probes at once: %s\n", qPrintable(QGuiApplication::platformName()),
                n, rounds, qEnvironmentVariableIsSet("REELVANE_PROBE_JOBS") ? qgetenv("REELVANE_PROBE_JOBS").constData()
                                                                             : "default (cores, at most 16)");

    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.MP4");
    QProcess make;
    make.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30",
                          "-f", "lavfi", "-i", "sine", "-t", "1", "-c:v", "libx265", "-preset", "ultrafast",
                          "-x265-params", "log-level=error", "-tag:v", "hvc1", "-c:a", "aac", clip});
    make.waitForFinished(-1);
    QStringList files;
    for (int i = 0; i < n; ++i) {
        const QString f = dir.filePath(QStringLiteral("clip%1.MP4").arg(i, 3, 10, QLatin1Char('0')));
        QFile::copy(clip, f);
        files << f;
    }

    QList<double> plain, ours, ratios, gaps;
    for (int r = 0; r < rounds; ++r) {
        double gapMs = 0;
        double gapAt = 0;
        // Alternate the order so neither side always runs on a warm cache.
        double a, b;
        const auto other = [&] { return againstParallel ? parallelProbes(files) : plainProbes(files); };
        if (r % 2 == 0) {
            a = other();
            b = intake(files, gapMs, gapAt);
        } else {
            b = intake(files, gapMs, gapAt);
            a = other();
        }
        plain << a;
        ours << b;
        ratios << b / a;
        gaps << gapMs;
        std::printf(againstParallel
                        ? "round %d: xargs -P ffmpeg -i %.3f s, intake %.3f s, ratio %.3f, longest event-loop gap %.1f ms (at %.2f s)\n"
                        : "round %d: ffmpeg -i %.3f s, intake %.3f s, ratio %.3f, longest event-loop gap %.1f ms (at %.2f s)\n",
                    r + 1, a, b, b / a, gapMs, gapAt);
    }
    std::printf(againstParallel ? "median: xargs -P ffmpeg -i %.3f s, intake %.3f s, ratio %.3f (spread %.3f to %.3f), longest gap %.1f ms (goal < 100)\n"
                                : "median: ffmpeg -i %.3f s, intake %.3f s, ratio %.3f (spread %.3f to %.3f), longest gap %.1f ms (goal < 100)\n",
                median(plain), median(ours), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), median(gaps));
    return 0;
}
