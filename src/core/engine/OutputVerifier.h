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

#include <QObject>
#include <QProcess>
#include <QString>

#include "platform/RunnableTimeout.h"

class OutputVerifier : public QObject {
    Q_OBJECT
public:
    enum class Problem { None, Unreadable, NotH264, WrongSize, WrongLength, TimedOut };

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

    struct Expectation {
        QString resolution;       // "WxH", the chosen output size
        double seconds = 0.0;     // the source's length; 0 when unknown
        bool shorterAllowed = false; // a damaged source converted as far as it decodes
    };

    OutputVerifier(QString program, QString path, Expectation expected, QObject *parent = nullptr);
    ~OutputVerifier() override;

    // How long the check may take (defaultTimeoutMs() unless set before start).
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void start();
    // Ends a check that is still running; no verdict follows.
    void cancel();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // The verdict on what "ffmpeg -i" printed about the file at path.
    static Verdict judge(const QString &probeOutput, const QString &path, const Expectation &expected);
    // The bit rate over the whole file from the "Duration:" line, in kb/s; -1 when not printed.
    static qint64 fileBitRateKbps(const QString &probeOutput);
    // The allowed difference between the output's and the source's length.
    static double tolerance(double seconds);

signals:
    void finished(const OutputVerifier::Verdict &verdict);

private:
    void done(Verdict verdict);
    // Adds the level the file declares to a passed verdict, and logs it with the bit rate.
    void noteLevel(Verdict &verdict) const;

    QString m_program, m_path;
    Expectation m_expected;
    QProcess m_process;
    RunnableTimeout m_timeout;
    QByteArray m_output;
    bool m_done = false;
    int m_timeoutMs = defaultTimeoutMs();
};
