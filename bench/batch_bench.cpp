// SPDX-License-Identifier: GPL-3.0-or-later
// Batch benchmark: several real 1080p clips through the conversion engine,
// against the very same encoder commands run back to back, in one run.
// Reports the wall-time ratio (engine / back to back), the program's own peak
// memory while the engine runs (the encoders are separate processes), and the
// longest stall of the event loop during the engine's run.
//
//   batch_bench [clips=3] [seconds=10] [rounds=2]
// Uses the ffmpeg on PATH (or REELVANE_FFMPEG) for the clips and the conversions.

#include "JobList.h"
#include "LocalizedStrings.h"
#include "ProfileChoices.h"
#include "Prompter.h"
#include "RunState.h"
#include "engine/ConversionEngine.h"
#include "engine/EncoderCommandLine.h"
#include "engine/OutputNaming.h"
#include "platform/EncoderLocator.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {
// Answers each question at once with a fixed reply, so an unattended run does not wait for a
// person. The reply 1000 is the first button; the check box variant returns the same button plus
// "0" as text.
class AnswerFirst : public Prompter {
public:
    qint64 popUpMesg(const QStringList &) override { return 1000; }
    QStringList popUpMesgWithCheckBox(const QStringList &) override { return {QStringLiteral("1000"), QStringLiteral("0")}; }
};

// Finds the line of /proc/self/status that starts with the name and returns the trimmed rest, e.g.
// "VmHWM:" gives "51200 kB". The name must include the colon, or the colon would stay in front of
// the number. An unreadable file or an absent field gives an empty string.
QString statusField(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The whole file is read at once because files under /proc report a size of zero, which makes
    // a line loop on atEnd() stop immediately.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return QString::fromLatin1(line.mid(qstrlen(name))).trimmed();
    return {};
}

// The kernel's peak figure only rises during a process's life. Without this reset an engine run
// would report a peak reached in an earlier round or while the clips were made. If the file cannot
// be opened, the old peak stays.
void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5"); // resets VmHWM to the current RSS
}

// Takes the number before the first space, so "51200 kB" gives 51200. An empty field gives 0.
double kib(const QString &field)
{
    return field.section(QLatin1Char(' '), 0, 0).toDouble();
}

// Blocks until the program ends, with no time limit and no event loop. It succeeds only when the
// program started, did not crash and returned 0.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    // Standard output passes straight through to ours, while standard error is captured and then
    // dropped below.
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start(program, args);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1))
        return false;
    p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString ffmpegVersion(const QString &program)
{
    QProcess p;
    p.start(program, {QStringLiteral("-version")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
}

struct EngineResult {
    double seconds = 0;
    double encoderSeconds = 0; // the encoders' own lifetimes, launch to exit, as seen every 5 ms
    double peakKiB = 0;
    // How far the worst gap between two probe ticks exceeded the 5 ms interval, not the gap
    // itself.
    double stallMs = 0;
    int converted = 0;
};
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("reelvane.*.debug=false\nreelvane.*.info=false"));
    installLocalizedStrings(app);
    const QStringList a = app.arguments();
    const int clips = a.value(1, QStringLiteral("3")).toInt();
    const int seconds = a.value(2, QStringLiteral("10")).toInt();
    const int rounds = a.value(3, QStringLiteral("2")).toInt();
    const QString ffmpeg = EncoderLocator::encoderPath();

    QTemporaryDir work;
    const QString srcDir = work.filePath(QStringLiteral("src"));
    QDir().mkpath(srcDir);
    std::printf("making %d HEVC clips of %d s at 1920x1080 ...\n", clips, seconds);
    std::fflush(stdout);
    QStringList sources;
    for (int i = 0; i < clips; ++i) {
        // The number is padded to two digits, so the first clip is clip01.MP4.
        const QString path = QStringLiteral("%1/clip%2.MP4").arg(srcDir).arg(i + 1, 2, 10, QLatin1Char('0'));
        // Both lavfi sources are endless; -t after them limits the output to the wanted length.
        // The tone differs per clip: 300, 400 and 500 Hz for the first three.
        if (!run(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("testsrc2=size=1920x1080:rate=30"), "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(300 + 100 * i), "-t",
                          QString::number(seconds), "-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                          "log-level=error", "-tag:v", "hvc1", "-c:a", "aac", path})) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return 1;
        }
        sources << path;
    }
    // Written as clock text with the seconds in the last field, so 10 gives 00:00:10.00. The
    // engine's rows get it ready-made instead of from a probe.
    const QString duration = QStringLiteral("00:00:%1.00").arg(seconds, 2, 10, QLatin1Char('0'));
    const ProfileChoices choices;

    // The same commands, one after the other.
    auto backToBack = [&](const QString &outDir) {
        QElapsedTimer t;
        t.start();
        for (const QString &src : sources) {
            const QString out = OutputNaming::partialPathFor(
                OutputNaming::firstChoice(OutputNaming::basePath(outDir, src), QStringLiteral("HQ"), QStringLiteral("1920x1080")));
            const QStringList args = EncoderCommandLine::conversionArguments(
                src, EncoderCommandLine::scaleText(QStringLiteral("1920x1080")), QStringLiteral("15"),
                EncoderCommandLine::outputLevel(QStringLiteral("1920x1080"), {}, 30.0), QStringLiteral("AAC"), out,
                false);
            // A failed conversion is only reported; the loop goes on and its time stays in the
            // total.
            if (!run(ffmpeg, args))
                std::fprintf(stderr, "baseline conversion failed: %s\n", qPrintable(src));
        }
        return t.nsecsElapsed() / 1e9;
    };

    // Builds a fresh list, state and engine for each round, so nothing carries over from the last
    // one. The rows are filled by hand, which keeps the intake and its probing out of the
    // measurement.
    auto throughEngine = [&](const QString &outDir) {
        JobList jobs;
        RunState state;
        AnswerFirst prompter;
        EngineHost host;
        host.outputFolderFieldText = [&] { return outDir; };
        host.outputFolderPath = [&] { return outDir; };
        for (const QString &src : sources) {
            JobRow row;
            FileInfo &r = row.record;
            r.id = qint32(++state.itemId);
            r.name = src.section(QLatin1Char('/'), -1);
            r.srcpath = src;
            r.path = outDir + QLatin1Char('/') + r.name;
            r.audio = QStringLiteral("AAC");
            r.video = QStringLiteral("HEVC");
            r.duration = duration;
            // The profile and its column text are both taken at index 1, so the two lists must
            // stay in step. The count of outputs below expects this choice to produce names with
            // HQ.
            r.profile = choices.comboBoxItems.value(1);
            r.cmb = r.profileForCol = choices.cmbItems.value(1);
            r.resolutionID = 3;
            r.resolution = row.resolutionForTable = QStringLiteral("1920x1080");
            row.cmb = r.cmb;
            jobs.append(row);
        }
        ConversionEngine engine(jobs, state, choices, prompter, host);
        EngineResult result;
        QElapsedTimer tick;
        QTimer stallProbe;
        stallProbe.setTimerType(Qt::PreciseTimer);
        stallProbe.setInterval(5);
        // Negative means no tick has come yet, so the first tick sets the reference without
        // counting as a stall.
        qint64 lastTick = -1;
        QHash<qint64, QPair<qint64, qint64>> lifetimes; // pid -> first and last time seen
        QObject::connect(&stallProbe, &QTimer::timeout, [&] {
            const qint64 now = tick.nsecsElapsed();
            // Ticks 17 ms apart count as a stall of 12 ms. A tick that comes early gives a
            // negative value, which loses to the 0 the result starts with.
            if (lastTick >= 0)
                result.stallMs = qMax(result.stallMs, (now - lastTick) / 1e6 - 5.0);
            lastTick = now;
            for (qint64 pid : engine.encoderPids()) {
                // The first sighting opens the span and each later one moves its end. An encoder
                // seen from 1.0 s to 4.5 s counts 3.5 s; one seen on a single tick counts nothing.
                auto it = lifetimes.find(pid);
                if (it == lifetimes.end())
                    lifetimes.insert(pid, {now, now});
                else
                    it->second = now;
            }
        });
        // Connected before the run starts, so that its end cannot be missed; this is what makes
        // app.exec() return.
        QObject::connect(&engine, &ConversionEngine::runEnded, &app, &QCoreApplication::quit);
        resetPeakMemory();
        QElapsedTimer t;
        t.start();
        tick.start();
        stallProbe.start();
        // Queued so that convert() runs inside the event loop. A quit() called before exec() would
        // have no effect, and the loop would then not end.
        QTimer::singleShot(0, &engine, &ConversionEngine::convert);
        app.exec();
        result.seconds = t.nsecsElapsed() / 1e9;
        stallProbe.stop();
        for (const auto &span : std::as_const(lifetimes))
            result.encoderSeconds += (span.second - span.first) / 1e9;
        result.peakKiB = kib(statusField("VmHWM:"));
        // Counted from the files in this round's own folder rather than from what the engine
        // reports.
        result.converted = int(QDir(outDir).entryList({QStringLiteral("*_HQ_1920x1080.mp4")}, QDir::Files).size());
        return result;
    };

    std::printf("encoder: %s\n%s\ncores: %d\n\n", qPrintable(ffmpeg), qPrintable(ffmpegVersion(ffmpeg)),
                QThread::idealThreadCount());
    std::printf("round  back-to-back s  engine s  ratio  engine-added s  added share  peak RSS MiB  longest stall ms  converted\n");
    double sumRatio = 0, sumAdded = 0, sumEngine = 0, worstStall = 0, worstPeak = 0;
    for (int round = 1; round <= rounds; ++round) {
        const QString baseDir = work.filePath(QStringLiteral("base%1").arg(round));
        const QString engDir = work.filePath(QStringLiteral("engine%1").arg(round));
        QDir().mkpath(baseDir);
        QDir().mkpath(engDir);
        // Alternate the order so that a machine getting busier or quieter favours neither.
        double base = 0;
        EngineResult e;
        if (round % 2) {
            base = backToBack(baseDir);
            e = throughEngine(engDir);
        } else {
            e = throughEngine(engDir);
            base = backToBack(baseDir);
        }
        const double ratio = e.seconds / base;
        // Engine time outside its encoders. Their spans are summed, so this reads as overhead only
        // while encoders run one after another.
        const double added = e.seconds - e.encoderSeconds;
        sumRatio += ratio;
        sumAdded += added;
        sumEngine += e.seconds;
        worstStall = qMax(worstStall, e.stallMs);
        worstPeak = qMax(worstPeak, e.peakKiB / 1024.0);
        std::printf("%5d  %14.2f  %8.2f  %5.3f  %14.3f  %10.2f%%  %12.1f  %16.1f  %d/%d\n", round, base, e.seconds, ratio,
                    added, 100.0 * added / e.seconds, e.peakKiB / 1024.0, e.stallMs, e.converted, clips);
        std::fflush(stdout);
    }
    // The engine's total minus the added time is the encoders' own time. With 60 s in the engine
    // and 59.4 s in encoders, 0.6 s was added: a share of 1.00% and a ratio of 1.0101. The goals
    // are only printed and do not affect the exit status.
    std::printf("\nmean wall ratio %.3f; time the engine added beyond its encoders' own run time: %.2f%% "
                "(ratio 1 + that = %.4f; goal <= 1.02)\nworst peak RSS %.1f MiB (goal < 150); worst stall %.1f ms (goal < 50)\n",
                sumRatio / rounds, 100.0 * sumAdded / sumEngine, 1.0 + sumAdded / (sumEngine - sumAdded), worstPeak, worstStall);
    return 0;
}
