// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputVerifier.h"

#include "H264Level.h"
#include "Mp4AvcConfig.h"
#include "JobRecord.h"
#include "OutputMarkers.h"
#include "RunState.h"
#include "SecondsRule.h"
#include "intake/ProbeParser.h"
#include "intake/StreamInventory.h"
#include "platform/ChildProcess.h"
#include "provenance/ProvenanceTags.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cmath>

// Checks a finished output by running other programs on it and comparing their answers with what
// was expected. start() lets the encoder describe the file, and judge() tests codec, frame size,
// length and tracks in that text. When a track plan is given and an ffprobe lies beside the
// encoder, a second process reads the streams' own times, first of the output and then of the
// source if one is found, and judgeTimings() compares them. Every path ends in done(), which emits
// finished() at most once; after cancel() nothing is emitted. Signal handlers drive the steps, and
// m_done is the state that stops late ones.
Q_LOGGING_CATEGORY(lcVerify, "reelvane.engine.verify")

OutputVerifier::OutputVerifier(QString program, QString path, Expectation expected, QObject *parent)
    : QObject(parent), m_program(std::move(program)), m_path(std::move(path)), m_expected(std::move(expected))
{
    // No output file is named, so the encoder prints its description and exits with an error;
    // encoderLookFinished() therefore judges the text and never the exit code.
    ChildProcess::prepare(m_process, m_program, {QStringLiteral("-hide_banner"), QStringLiteral("-i"), m_path});
    connect(&m_timeout, &RunnableTimeout::expired, this, [this] {
        qCWarning(lcVerify) << "output check timed out" << m_path;
        m_process.kill();
        m_streams.kill();
        // The kills above take effect later, so the finished handlers may still run after this;
        // m_done is set by then and keeps them from starting another probe or reporting again.
        done({Problem::TimedOut, QStringLiteral("no answer within %1 s").arg(m_timeoutMs / 1000.0),
              QString::fromUtf8(m_output)});
    });
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_output += m_process.readAllStandardError(); });
    connect(&m_process, &QProcess::finished, this, &OutputVerifier::encoderLookFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that fails to start never emits finished(), so the verdict has to come from
        // here. A crash does emit it and is handled there.
        if (error == QProcess::FailedToStart)
            done({Problem::Unreadable, QStringLiteral("the encoder could not be started to check the file"), {}});
    });
    connect(&m_streams, &QProcess::readyReadStandardOutput, this,
            [this] { m_streamsJson += m_streams.readAllStandardOutput(); });
    connect(&m_streams, &QProcess::finished, this, &OutputVerifier::timingsRead);
    connect(&m_streams, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        // Starting from the first look's verdict keeps its output, length and level for the
        // report.
        Verdict v = m_looked;
        v.problem = Problem::Unreadable;
        v.detail = QStringLiteral("%1 could not be started to read the streams' times").arg(m_streams.program());
        done(v);
    });
}

void OutputVerifier::encoderLookFinished()
{
    // Text may still be waiting in the channel when the process ends; judging without it could
    // miss a stream.
    m_output += m_process.readAllStandardError();
    Verdict v = judge(QString::fromUtf8(m_output), m_path, m_expected);
    noteLevel(v);
    // Without a track plan the encoder's description is all that is checked. A failed first look
    // also ends here, so the later probes run only for a file that has passed so far.
    if (!v.ok() || !m_expected.tracks || m_done) {
        done(v);
        return;
    }
    const QString prober = streamProberFor(m_program);
    // A missing ffprobe does not fail the output: the verdict stays good and its detail says what
    // was left out.
    if (prober.isEmpty()) {
        qCWarning(lcVerify) << "no ffprobe beside" << m_program << "- the streams' times are not checked";
        v.detail += QStringLiteral("; streams' times not checked (no ffprobe beside the encoder)");
        done(v);
        return;
    }
    // Kept for timingsRead(), which needs the probe text to find the source and carries the length
    // and detail into the final verdict.
    m_looked = v;
    ChildProcess::prepare(m_streams, prober, timingProbeArguments(m_path));
    // The answer is read from standard output; the default channel setup would
    // forward it to ours.
    m_streams.setProcessChannelMode(QProcess::SeparateChannels);
    m_streams.start();
    // The timer is not started again for this process, so the limit set in start() covers all the
    // probes together.
    m_timeout.watch(m_streams.processId());
}

QStringList OutputVerifier::timingProbeArguments(const QString &path)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
            QStringLiteral("-show_entries"),
            QStringLiteral("stream=index,codec_type,start_time,duration,channels,channel_layout,nb_frames,"
                           "r_frame_rate,width,height:stream_disposition=attached_pic"),
            path};
}

// An explicitly expected source wins; otherwise the source named in the output's own provenance
// tags is used, which needs both a folder and a name. The result is empty when that path is no
// existing file, for example after the source was moved, and the comparison with it is then
// dropped. Needs m_looked, so it works only after the encoder's look.
QString OutputVerifier::comparedSource() const
{
    QString path = m_expected.sourcePath;
    if (path.isEmpty()) {
        const Provenance p = ProvenanceTags::fromProbeText(m_looked.output);
        if (!p.sourceName.isEmpty() && !p.sourceFolder.isEmpty())
            path = p.sourceFolder + QLatin1Char('/') + p.sourceName;
    }
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Runs once or twice. An empty m_outputStreamsJson marks the first pass, whose answer is about the
// output; if a source is found, that answer is put aside and the same process object is started
// again for the source. On the second pass m_streamsJson holds the source's streams.
void OutputVerifier::timingsRead()
{
    m_streamsJson += m_streams.readAllStandardOutput();
    if (m_done)
        return;
    if (m_outputStreamsJson.isEmpty() && m_streams.exitCode() == 0) {
        // The output's times are in; the source's follow from the same prober.
        if (const QString source = comparedSource(); !source.isEmpty()) {
            m_outputStreamsJson = m_streamsJson;
            // The read handler appends, so the output's answer has to be cleared or the source's
            // JSON would follow it in one unparsable text.
            m_streamsJson.clear();
            ChildProcess::prepare(m_streams, m_streams.program(), timingProbeArguments(source));
            m_streams.setProcessChannelMode(QProcess::SeparateChannels);
            m_streams.start();
            m_timeout.watch(m_streams.processId());
            return;
        }
    }
    const bool sourceRead = !m_outputStreamsJson.isEmpty();
    if (!sourceRead)
        qCInfo(lcVerify) << "no source to compare the frames of" << m_path << "with";
    // The source's exit code is not looked at: if its probe failed, the values missing from its
    // JSON merely switch off the comparisons that need them.
    Verdict v = sourceRead ? judgeTimings(m_outputStreamsJson, m_expected, m_streamsJson)
                           : judgeTimings(m_streamsJson, m_expected);
    // judgeTimings() starts a fresh verdict, so what the first look found is carried over by hand.
    // On failure the detail names only the problem.
    v.output = m_looked.output;
    v.seconds = m_looked.seconds;
    if (v.ok())
        v.detail = m_looked.detail + QStringLiteral("; ") + v.detail;
    done(v);
}

QString OutputVerifier::streamProberFor(const QString &encoder)
{
    QString path = encoder;
    // A bare program name has no folder to look beside, so it is first resolved through the search
    // path.
    if (!path.contains(QLatin1Char('/')))
        path = QStandardPaths::findExecutable(path);
    if (path.isEmpty())
        return {};
    // The link's own folder: resources/ffmpeg beside resources/ffprobe.
    const QFileInfo beside(QFileInfo(path).absolutePath() + QStringLiteral("/ffprobe"));
    return beside.isFile() && beside.isExecutable() ? beside.filePath() : QString();
}

// Records what judge() will demand of the output: one channel count per audio track, in source
// order, and the number of titles tracks that are kept. A count of 0 makes judge() accept any
// number of channels for that track.
OutputVerifier::TrackPlan OutputVerifier::planFor(const StreamInventory &tracks)
{
    TrackPlan plan;
    for (const AudioTrack &a : tracks.audio)
        plan.audioChannels << a.channels;
    plan.titles = tracks.keptTitles().size();
    return plan;
}

namespace {

// ffprobe writes these values as JSON strings, such as "10.010000". A missing key or an "N/A"
// gives no value rather than 0, since 0 is a valid start time.
std::optional<double> streamNumber(const QJsonObject &s, const char *key)
{
    bool ok = false;
    const double value = s.value(QLatin1String(key)).toString().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// "30000/1001" as a number; 0 when it is none.
double rateOf(const QString &text)
{
    const double num = text.section(QLatin1Char('/'), 0, 0).toDouble();
    const double den = text.contains(QLatin1Char('/')) ? text.section(QLatin1Char('/'), 1, 1).toDouble() : 1.0;
    // "30000/1001" gives about 29.97, a plain "25" is divided by 1, and "0/0" gives 0, which
    // callers treat as unknown.
    return num > 0 && den > 0 ? num / den : 0.0;
}

// What the output's frames and sound are compared with, from the source's streams.
struct SourceTimes {
    qint64 frames = 0;      // 0: not known, or not all of them are shown
    double soundLead = 0;   // how long its first sound comes before its picture; 0 when it does not
    // The streams' own lengths: a clip's sound may run past its picture (or stop
    // before it), and each is kept as it is. 0 / empty when not read.
    double pictureSeconds = 0;
    QVector<double> soundSeconds; // per audio track, in order; 0 for one whose length is not told
};

// Reduces the source's stream list to the few numbers judgeTimings() compares with. Empty or
// unreadable JSON leaves every field at its default, and each default turns the matching
// comparison off.
SourceTimes sourceTimesOf(const QByteArray &json)
{
    SourceTimes t;
    const QJsonArray streams = QJsonDocument::fromJson(json).object().value(QStringLiteral("streams")).toArray();
    // The main picture: the largest video that is no cover picture.
    QJsonObject main;
    // Starting below zero lets a video without a stated size be chosen when there is no other.
    // Among equal sizes the first stream wins.
    qint64 mainPixels = -1;
    std::optional<double> firstSound;
    for (const QJsonValue &value : streams) {
        const QJsonObject s = value.toObject();
        const QString type = s.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("audio")) {
            if (const std::optional<double> start = streamNumber(s, "start_time"))
                firstSound = firstSound ? std::min(*firstSound, *start) : *start;
            // A track of unknown length still adds a 0, so that the list's index stays the track's
            // number.
            t.soundSeconds << streamNumber(s, "duration").value_or(0.0);
            continue;
        }
        if (type != QLatin1String("video")
            || s.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() != 0)
            continue;
        const qint64 pixels = qint64(s.value(QStringLiteral("width")).toInt()) * s.value(QStringLiteral("height")).toInt();
        if (pixels > mainPixels) {
            main = s;
            mainPixels = pixels;
        }
    }
    if (main.isEmpty())
        return t;
    const std::optional<double> start = streamNumber(main, "start_time");
    // With the picture starting at 0.50 s and the earliest sound at 0.20 s the lead is 0.30 s.
    // Sound that starts with the picture or later leaves it at 0.
    if (start && firstSound && *firstSound < *start)
        t.soundLead = *start - *firstSound;
    const qint64 frames = main.value(QStringLiteral("nb_frames")).toString().toLongLong();
    const double rate = rateOf(main.value(QStringLiteral("r_frame_rate")).toString());
    const std::optional<double> shown = streamNumber(main, "duration");
    t.pictureSeconds = shown.value_or(0.0);
    // The index counts every frame it holds; frames an edit list hides (a
    // trimmed clip) do not fit into the shown length and make the count unknown.
    if (frames > 0 && rate > 0 && shown && double(frames) / rate <= *shown + 1.5 / rate)
        t.frames = frames;
    return t;
}

}

// Checks the output's streams one by one, which the single length in the encoder's description
// cannot show: a picture that stops early is hidden there by a longer sound track. The first
// problem found ends the check. Without source JSON the picture is measured against
// expected.seconds, and the comparisons of frame counts and sound lengths fall away.
OutputVerifier::Verdict OutputVerifier::judgeTimings(const QByteArray &streamsJson, const Expectation &expected,
                                                     const QByteArray &sourceStreamsJson)
{
    Verdict v;
    const QJsonArray streams = QJsonDocument::fromJson(streamsJson).object().value(QStringLiteral("streams")).toArray();
    const auto number = streamNumber;
    const SourceTimes source = sourceTimesOf(sourceStreamsJson);
    std::optional<double> videoStart, videoLength;
    qint64 videoFrames = 0;
    for (const QJsonValue &value : streams) {
        const QJsonObject s = value.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) {
            videoStart = number(s, "start_time");
            videoLength = number(s, "duration");
            videoFrames = s.value(QStringLiteral("nb_frames")).toString().toLongLong();
            break;
        }
    }
    // Both values are needed further down, the length for the comparison and the start for the
    // early sound check, so a stream that lacks either is not judged at all.
    if (!videoStart || !videoLength) {
        v.problem = Problem::Unreadable;
        v.detail = QStringLiteral("the video stream's own times could not be read");
        return v;
    }
    // Picture against picture: the source's own picture length where it was
    // read, else the source's length (which is its longest stream's). A
    // source of unknown length (0) is not measured at all.
    Expectation picture = expected;
    if (expected.seconds > 0 && source.pictureSeconds > 0)
        picture.seconds = source.pictureSeconds;
    // With shorterAllowed a short picture passes, but one that is too long still fails, because
    // lengthAllowedShorter() has an upper limit.
    if (picture.seconds > 0 && !lengthAllowedShorter(*videoLength, picture)
        && std::fabs(*videoLength - picture.seconds) > tolerance(picture.seconds)) {
        v.problem = Problem::WrongLength;
        v.detail = QStringLiteral("video stream length %1 s, expected %2 s")
                       .arg(*videoLength, 0, 'f', 2)
                       .arg(picture.seconds, 0, 'f', 2);
        return v;
    }
    // The count must match exactly, with no tolerance; 299 frames against 300 is reported as 1
    // fewer. A count of 0 on either side means unknown and skips the test.
    if (source.frames > 0 && videoFrames > 0 && videoFrames != source.frames && !expected.shorterAllowed) {
        const qint64 off = videoFrames - source.frames;
        v.problem = Problem::FrameCount;
        v.detail = QStringLiteral("%1 frames, the source has %2 (%3 %4)")
                       .arg(videoFrames)
                       .arg(source.frames)
                       .arg(std::abs(off))
                       .arg(off > 0 ? QStringLiteral("more") : QStringLiteral("fewer"));
        return v;
    }
    int audioNumber = 0;
    for (const QJsonValue &value : streams) {
        const QJsonObject s = value.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() != QLatin1String("audio"))
            continue;
        ++audioNumber;
        // The container's own word on the layout: "ffmpeg -i" names one even
        // where players find only numbered channels.
        const QString layout = s.value(QStringLiteral("channel_layout")).toString();
        const int channels = s.value(QStringLiteral("channels")).toInt();
        // Mono and stereo are accepted without a layout; more channels need one, or a player
        // cannot tell which speaker each belongs to.
        if (channels > 2 && (layout.isEmpty() || layout == QLatin1String("unknown"))) {
            v.problem = Problem::MissingTracks;
            v.detail = QStringLiteral("audio track %1 has %2 channels without a layout").arg(audioNumber).arg(channels);
            return v;
        }
        // Sound against sound: each track as long as the source's track.
        const double wanted = source.soundSeconds.value(audioNumber - 1, 0.0);
        const std::optional<double> length = number(s, "duration");
        if (expected.seconds > 0 && wanted > 0 && length && !expected.shorterAllowed
            && std::fabs(*length - wanted) > tolerance(wanted)) {
            v.problem = Problem::WrongLength;
            v.detail = QStringLiteral("audio track %1 length %2 s, expected %3 s")
                           .arg(audioNumber)
                           .arg(*length, 0, 'f', 2)
                           .arg(wanted, 0, 'f', 2);
            return v;
        }
        const std::optional<double> start = number(s, "start_time");
        // Sound recorded before the picture stays before it, by as much.
        if (start && *videoStart - *start > kEarlyAudioSeconds + source.soundLead) {
            v.problem = Problem::EarlyAudio;
            v.detail = QStringLiteral("audio track %1 starts %2 s before the picture")
                           .arg(audioNumber)
                           .arg(*videoStart - *start, 0, 'f', 2);
            return v;
        }
    }
    v.detail = QStringLiteral("video stream %1 s").arg(*videoLength, 0, 'f', 2);
    if (source.frames > 0 && videoFrames > 0)
        v.detail += QStringLiteral(", %1 frames as in the source").arg(videoFrames);
    return v;
}

OutputVerifier::~OutputVerifier()
{
    cancel();
}

int OutputVerifier::defaultTimeoutMs()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("REELVANE_VERIFY_TIMEOUT_MS", &ok);
    // Only a whole number above zero replaces the built-in limit; "0", "-5" or "abc" leave it in
    // force.
    return ok && fromEnv > 0 ? fromEnv : kTimeoutMs;
}

void OutputVerifier::start()
{
    m_timeout.start(m_timeoutMs);
    m_process.start();
    m_timeout.watch(m_process.processId());
}

// Stops the check without a verdict. Setting m_done first blocks done(), and the signals are cut
// before the kill so that no handler runs on an object that may be in its destructor. It can block
// for up to 2 seconds per running process, and calling it again does no harm.
void OutputVerifier::cancel()
{
    m_done = true;
    m_timeout.stop();
    for (QProcess *p : {&m_process, &m_streams}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        disconnect(p, nullptr, this, nullptr);
        p->kill();
        p->waitForFinished(2000);
    }
}

void OutputVerifier::done(Verdict verdict)
{
    // A timeout, a failed start and a normal end can all arrive here for the same check; the first
    // one decides.
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    qCDebug(lcVerify) << "output check" << m_path << (verdict.ok() ? "passed" : "failed:") << verdict.detail;
    emit finished(verdict);
}

// Adds the declared level to a verdict that has passed so far. It never changes the problem: an
// unreadable level or a bit rate above the level's limit is only logged, so neither fails the
// output.
void OutputVerifier::noteLevel(Verdict &verdict) const
{
    if (!verdict.ok() || m_done)
        return;
    const std::optional<Mp4AvcConfig::Declared> declared = Mp4AvcConfig::read(m_path);
    const QString rate = verdict.bitRateKbps < 0 ? QStringLiteral("unknown") : QStringLiteral("%1 kb/s").arg(verdict.bitRateKbps);
    if (!declared) {
        qCInfo(lcVerify) << "output" << m_path << "declares no level that could be read; bit rate over the file" << rate;
        verdict.detail += QStringLiteral(", level unknown");
        return;
    }
    verdict.levelIdc = declared->levelIdc;
    const QString level = Mp4AvcConfig::levelName(declared->levelIdc);
    verdict.detail += QStringLiteral(", level %1").arg(level);
    qCInfo(lcVerify).noquote() << "output" << m_path << "declares level" << level << "profile" << declared->profileIdc
                               << "- bit rate over the file" << rate;
    if (const H264Level *limits = H264Levels::byIdc(declared->levelIdc);
        limits && verdict.bitRateKbps > limits->maxBitRateKbps)
        qCWarning(lcVerify).noquote() << "output" << m_path << "averages" << rate << "- more than level" << level << "allows:"
                                      << limits->maxBitRateKbps << "kb/s";
}

qint64 OutputVerifier::fileBitRateKbps(const QString &probeOutput)
{
    const qsizetype tag = ProbeParser::durationTag(probeOutput);
    if (tag < 0)
        return -1;
    // The search stays within the duration line, so a similar word elsewhere in the description,
    // in a metadata field for instance, is not taken for the file's bit rate.
    qsizetype end = probeOutput.indexOf(QLatin1Char('\n'), tag);
    if (end < 0)
        end = probeOutput.size();
    const QStringView line = QStringView(probeOutput).mid(tag, end - tag);
    const qsizetype at = line.indexOf(QLatin1String("bitrate:"));
    if (at < 0)
        return -1;
    const QStringView value = line.mid(at + 8).trimmed();
    if (value.isEmpty() || !value.at(0).isDigit())
        return -1; // "N/A"
    return ProbeParser::integerValue(value);
}

// Covers runs for which a shorter result is acceptable. With 100 s expected the tolerance is 1 s,
// so anything above 0 and up to 101 s passes; a length of 0 never does.
bool OutputVerifier::lengthAllowedShorter(double seconds, const Expectation &expected)
{
    return expected.shorterAllowed && seconds > 0 && seconds <= expected.seconds + tolerance(expected.seconds);
}

double OutputVerifier::tolerance(double seconds)
{
    // Half a second up to 50 s, one per cent beyond that: 20 s allows 0.5 s, 600 s allows 6 s.
    return std::max(0.5, 0.01 * seconds);
}

// Judges the encoder's description of the file. The tests run in the order readable, codec, frame
// size, length, tracks, and the first that fails sets the problem. It uses nothing but its
// arguments, so it can be called on stored text without a process.
OutputVerifier::Verdict OutputVerifier::judge(const QString &probeOutput, const QString &path, const Expectation &expected)
{
    Verdict v;
    v.output = probeOutput;
    // The file's own name is echoed; only what the encoder says about its content counts.
    const QString text = OutputMarkers::maskEchoedPaths(probeOutput, {path});
    FileInfo found;
    RunState scratch;
    // Both marks are required before the parser is used, since the steps below take a length and a
    // codec for granted.
    if (ProbeParser::durationTag(text) < 0 || ProbeParser::videoTag(text) < 0) {
        const QStringList problems = OutputMarkers::problemLines(probeOutput, {});
        v.problem = Problem::Unreadable;
        v.detail = problems.isEmpty() ? QStringLiteral("no video stream found") : problems.join(QStringLiteral("; "));
        return v;
    }
    ProbeParser::takeDuration(text, found);
    ProbeParser::takeVideoCodec(text, found, scratch);
    // The codec text reads ": H264 (HIGH) (AVC1 / ...)": the codec is its first word.
    QString codec = scratch.videoCodec.trimmed();
    while (codec.startsWith(QLatin1Char(':')))
        codec = codec.mid(1).trimmed();
    codec = codec.section(QLatin1Char(' '), 0, 0);
    if (codec != QLatin1String("H264")) {
        v.problem = Problem::NotH264;
        v.detail = QStringLiteral("video stream is %1").arg(codec.toLower());
        return v;
    }
    const ProbeParser::FrameSize size = ProbeParser::frameSize(text);
    const QString sizeText = QStringLiteral("%1x%2").arg(size.width).arg(size.height);
    // Each half is read as a number and written again, so the two texts compare by value.
    const QString wanted = QStringLiteral("%1x%2")
                               .arg(ProbeParser::integerValue(expected.resolution.section(QLatin1Char('x'), 0, 0)))
                               .arg(ProbeParser::integerValue(expected.resolution.section(QLatin1Char('x'), 1, 1)));
    if (sizeText != wanted) {
        v.problem = Problem::WrongSize;
        v.detail = QStringLiteral("frame size %1, expected %2").arg(sizeText, wanted);
        return v;
    }
    // An expected length of 0 means that the source's length is not known; the test is then
    // skipped and v.seconds is not set.
    if (expected.seconds > 0) {
        if (found.duration == NONE_TEXT || !found.duration.at(0).isDigit()) {
            v.problem = Problem::WrongLength;
            v.detail = QStringLiteral("length unknown, expected %1 s").arg(expected.seconds, 0, 'f', 2);
            return v;
        }
        const double seconds = SecondsRule::secondsOf(found.duration);
        v.seconds = seconds;
        if (!lengthAllowedShorter(seconds, expected) && std::fabs(seconds - expected.seconds) > tolerance(expected.seconds)) {
            v.problem = Problem::WrongLength;
            v.detail = QStringLiteral("length %1 s, expected %2 s").arg(seconds, 0, 'f', 2).arg(expected.seconds, 0, 'f', 2);
            return v;
        }
    }
    v.bitRateKbps = fileBitRateKbps(text);
    if (expected.tracks) {
        const StreamInventory tracks = StreamInventoryParser::parse(text);
        const TrackPlan &plan = *expected.tracks;
        QStringList missing;
        // The counts must agree before the channels are compared, which also keeps the index below
        // within the output's list. Unlike the earlier tests, this block collects every mismatch
        // and reports them together.
        if (tracks.audio.size() != plan.audioChannels.size()) {
            missing << QStringLiteral("%1 audio tracks, expected %2").arg(tracks.audio.size()).arg(plan.audioChannels.size());
        } else {
            for (int i = 0; i < plan.audioChannels.size(); ++i) {
                const AudioTrack &a = tracks.audio.at(i);
                const int wanted = plan.audioChannels.at(i);
                if (wanted > 0 && a.channels != wanted)
                    missing << QStringLiteral("audio track %1 has %2 channels, expected %3").arg(i + 1).arg(a.channels).arg(wanted);
            }
        }
        // Only too few titles tracks are a problem; extra ones pass, whereas an extra audio track
        // does not.
        if (tracks.keptTitles().size() < plan.titles)
            missing << QStringLiteral("%1 titles tracks, expected %2").arg(tracks.keptTitles().size()).arg(plan.titles);
        if (!missing.isEmpty()) {
            v.problem = Problem::MissingTracks;
            v.detail = missing.join(QStringLiteral("; "));
            return v;
        }
    }
    v.detail = QStringLiteral("H.264 %1, length %2").arg(sizeText, found.duration);
    if (expected.tracks) {
        v.detail += QStringLiteral(", %1 audio tracks").arg(expected.tracks->audioChannels.size());
        if (expected.tracks->titles > 0)
            v.detail += QStringLiteral(", %1 titles tracks").arg(expected.tracks->titles);
    }
    if (v.bitRateKbps >= 0)
        v.detail += QStringLiteral(", %1 kb/s over the file").arg(v.bitRateKbps);
    return v;
}
