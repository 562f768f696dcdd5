// SPDX-License-Identifier: GPL-3.0-or-later
// What reading every track from the probe's text costs: the probe's parse of
// each file's "ffmpeg -i" text with the track inventory and without it, per
// file, next to the time one "ffmpeg -i" of the same file takes.
//   bench_inventory FILE... (each file is probed once for its text)

#include "JobRecord.h"
#include "RunState.h"
#include "intake/ProbeParser.h"
#include "intake/StreamInventory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

namespace {
QString probeText(const QString &file, qint64 *nanoseconds)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-i"), file});
    p.waitForFinished(30000);
    *nanoseconds = t.nsecsElapsed();
    return QString::fromUtf8(p.readAllStandardError());
}

// The parse as it was before the inventory: the same steps on the first video line.
void parseWithoutInventory(const QString &text)
{
    FileInfo r;
    RunState state;
    ProbeParser::takeDuration(text, r);
    ProbeParser::takeAudio(text, r, state);
    if (ProbeParser::takeVideoCodec(text, r, state)) {
        ProbeParser::frameSize(text);
        ProbeParser::geometry(text);
        r.colour = ProbeParser::colourTags(text);
    }
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        QTextStream(stderr) << "usage: bench_inventory FILE...\n";
        return 2;
    }
    constexpr int kRounds = 5000;
    out << "file | ffmpeg -i (ms) | parse without inventory (us) | parse with inventory (us) | inventory alone (us)\n";
    for (const QString &file : files) {
        qint64 processNs = 0;
        // The first run warms the page cache; the second is the one measured.
        probeText(file, &processNs);
        const QString text = probeText(file, &processNs);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kRounds; ++i)
            parseWithoutInventory(text);
        const double without = t.nsecsElapsed() / 1000.0 / kRounds;
        t.restart();
        for (int i = 0; i < kRounds; ++i) {
            FileInfo r;
            RunState state;
            ProbeParser::parse(text, r, state);
        }
        const double with = t.nsecsElapsed() / 1000.0 / kRounds;
        t.restart();
        int streams = 0;
        for (int i = 0; i < kRounds; ++i)
            streams += StreamInventoryParser::parse(text).audio.size();
        const double alone = t.nsecsElapsed() / 1000.0 / kRounds;
        out << file.section(QLatin1Char('/'), -1) << " | " << QString::number(processNs / 1e6, 'f', 1) << " | "
            << QString::number(without, 'f', 1) << " | " << QString::number(with, 'f', 1) << " | "
            << QString::number(alone, 'f', 1) << (streams < 0 ? "!" : "") << "\n";
    }
    return 0;
}
