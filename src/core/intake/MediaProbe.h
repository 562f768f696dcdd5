#pragma once
// One run of "ffmpeg -i FILE": the encoder describes the input on stderr and
// exits (with an error status, since no output is named; the status is not read).
// Asynchronous, so the window keeps repainting while a card is read.

#include <QObject>
#include <QProcess>

class MediaProbe : public QObject {
    Q_OBJECT
public:
    explicit MediaProbe(QObject *parent = nullptr);
    ~MediaProbe() override;

    void start(const QString &encoder, const QString &sourcePath);
    // Stop reading: nothing printed later is delivered.
    void closeStream();
    // An interrupt, as from the keyboard.
    void interrupt();
    // Ends the encoder at once (batch cancelled).
    void abort();

signals:
    // Each newly read block of stderr, decoded as UTF-8.
    void block(const QString &text);
    // The process has exited and its output was read to the end.
    void finished(const QString &collected);
    // The encoder could not be started at all (missing, not executable).
    void failedToStart(const QString &program, const QString &reason);

private:
    void readMore();
    QProcess m_process;
    QByteArray m_collected;
    bool m_streamClosed = false;
    bool m_done = false;
};
