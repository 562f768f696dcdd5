// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check a finished output passes before it is called converted: one
// "ffmpeg -i" of the file (nothing is decoded). The file must open, hold an
// H.264 video stream of the chosen frame size, and last as long as its source
// within max(0.5 s, 1 %). A source whose length is unknown (0) is checked for
// a readable H.264 file of that size only. The level the file declares and its
// bit rate over the whole file are read and logged with the verdict. The check
// runs asynchronously on the event loop and ends by itself after a timeout,
// which counts only time in which the check could run (a suspend of the
// program does not use it up).
//
// When the source's tracks are known, the output must also hold what was
// mapped: as many audio tracks with their channel counts (a surround track
// with its layout), the titles tracks; and, read by the ffprobe beside the
// encoder from the streams' own times, a video stream as long as the source's
// own picture and each audio track as long as the source's (sound may run on
// past the picture, or stop before it: each is kept as recorded), and no audio
// that starts more than 50 ms before the picture beyond the lead the source's
// own sound has. Where the source's frame count is
// known (read by the same ffprobe from the source's index; a source whose
// index holds frames an edit list hides counts as unknown) the output must
// hold exactly as many frames. An output salvaged from a damaged source may
// be shorter than its source.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QVector>
#include <optional>

struct StreamInventory;

#include "platform/RunnableTimeout.h"

class OutputVerifier : public QObject {
    Q_OBJECT
public:
    enum class Problem { None, Unreadable, NotH264, WrongSize, WrongLength, TimedOut, MissingTracks, EarlyAudio, FrameCount };

    struct Verdict {
        Problem problem = Problem::None;
        QString detail;   // what was found, in plain words, for the log and the row's tooltip
        QString output;   // what the encoder printed about the file
        double seconds = 0; // the length found, 0 when unknown
        qint64 bitRateKbps = -1; // over the whole file, as the encoder printed it; -1 when it did not
        int levelIdc = 0;        // the level the file's H.264 track declares; 0 when unread
        bool ok() const { return problem == Problem::None; }
    };

    static constexpr int kTimeoutMs = 20000;
    // kTimeoutMs, or REELVANE_VERIFY_TIMEOUT_MS when set (tests).
    static int defaultTimeoutMs();

    // What the output holds besides its video, by the source's tracks.
    struct TrackPlan {
        QVector<int> audioChannels; // each audio track's channel count, in order; 0: any
        int titles = 0;             // mov_text tracks
    };

    struct Expectation {
        QString resolution;       // "WxH", the chosen output size
        double seconds = 0.0;     // the source's (presented) length; 0 when unknown
        std::optional<TrackPlan> tracks; // none: the tracks are not checked
        bool shorterAllowed = false; // a damaged source converted as far as it decodes
        // The source whose frame count and sound lead the output keeps; empty:
        // the one the output's own provenance tags name, when it is there.
        QString sourcePath;
    };

    // Audio is allowed to begin this much before the picture (an AAC frame and a bit).
    static constexpr double kEarlyAudioSeconds = 0.05;

    OutputVerifier(QString program, QString path, Expectation expected, QObject *parent = nullptr);
    ~OutputVerifier() override;

    // How long the check may take (defaultTimeoutMs() unless set before start).
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void start();
    // Ends a check that is still running; no verdict follows.
    void cancel();
    bool isRunning() const
    {
        return m_process.state() != QProcess::NotRunning || m_streams.state() != QProcess::NotRunning;
    }

    // The verdict on what "ffmpeg -i" printed about the file at path.
    static Verdict judge(const QString &probeOutput, const QString &path, const Expectation &expected);
    // The bit rate over the whole file from the "Duration:" line, in kb/s; -1 when not printed.
    static qint64 fileBitRateKbps(const QString &probeOutput);
    // The allowed difference between the output's and the source's length.
    static double tolerance(double seconds);
    // A salvaged output's length: above zero and not longer than its source.
    static bool lengthAllowedShorter(double seconds, const Expectation &expected);
    // What a conversion of a source with these tracks puts into its output.
    static TrackPlan planFor(const StreamInventory &tracks);
    // The verdict on the streams' own times ("ffprobe -of json -show_streams"),
    // against the source's streams when they were read (empty: not compared).
    static Verdict judgeTimings(const QByteArray &streamsJson, const Expectation &expected,
                                const QByteArray &sourceStreamsJson = {});
    // The ffprobe arguments that read what judgeTimings needs of a file.
    static QStringList timingProbeArguments(const QString &path);
    // The ffprobe that belongs to the encoder (beside it); empty when there is none.
    static QString streamProberFor(const QString &encoder);

signals:
    void finished(const OutputVerifier::Verdict &verdict);

private:
    void done(Verdict verdict);
    void encoderLookFinished();
    void timingsRead();
    // The source to compare the output's frames with; empty when there is none to read.
    QString comparedSource() const;
    // Adds the level the file declares to a passed verdict, and logs it with the bit rate.
    void noteLevel(Verdict &verdict) const;

    QString m_program, m_path;
    Expectation m_expected;
    QProcess m_process;
    QProcess m_streams;       // ffprobe of the streams' times, after the encoder's look
    RunnableTimeout m_timeout;
    QByteArray m_output;
    QByteArray m_streamsJson;
    QByteArray m_outputStreamsJson; // the output's, kept while the source's are read
    Verdict m_looked;         // the encoder's look, passed, while the times are read
    bool m_done = false;
    int m_timeoutMs = defaultTimeoutMs();
};
