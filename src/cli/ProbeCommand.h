// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// reelvane-cli probe: each file examined exactly as the window's intake does
// (the encoder's "-i" output, the full-text parse, the resolution step, and a
// second, streaming probe for a file on a memory card whose length did not
// show), one line per file in the given order. Several files are examined at
// once; their lines still come in the given order.

#include "FileReport.h"
#include "intake/ParallelProbes.h"
#include "ProfileChoices.h"
#include "RunState.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class MediaProbe;
struct VolumeQueryResult;

class ProbeCommand : public QObject {
    Q_OBJECT
public:
    ProbeCommand(QStringList files, bool json, QObject *parent = nullptr);
    ~ProbeCommand() override;

    std::function<VolumeQueryResult(const QString &)> volumeQuery;

    void start();
    // A signal arrived: the running probe ends and nothing more is printed;
    // the exit status is 128 and the signal's number.
    void interrupt(int signalNumber);

signals:
    void finished(int exitStatus);

private:
    void next();
    void collected(const QString &text);
    void streamBlock(const QString &text);
    void report();
    void encoderMissing(const QString &program, const QString &reason);
    void timedOut();
    void newProbe();
    void fillAhead();
    QString problemOf(int index);

    QStringList m_files;
    bool m_json = false;
    int m_next = 0;
    int m_refused = 0;
    bool m_done = false;
    ProfileChoices m_choices;
    RunState m_state;
    FileReport m_current;
    bool m_removable = false;
    QString m_notedVideo;
    QPointer<MediaProbe> m_probe; // the second, streaming look at a card file
    ParallelProbes m_probes;      // first looks, ahead of the file whose turn it is
    QStringList m_problems;       // per file, once known: why it cannot be read, or empty
    QList<bool> m_checked;
    int m_nextToPlan = 0;
};
