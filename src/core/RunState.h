// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values every subsystem shares for the whole program run. One instance,
// owned by the controller, touched on the user-interface thread only.

#include "Question.h"

#include <QList>
#include <QPointer>
#include <QProcess>
#include <QString>

// A suspended encoder as the engine reports it (ConversionEngine::pausedList);
// the monitors' own state is the only record of which encoders are paused.
struct PausedEntry {
    QPointer<QProcess> task;     // the suspended encoder
    qint64 taskid = 0;           // its process id
    qint32 selectedrowid = 0;    // id of the paused row's record
};

struct RunState {
    QString appName = QStringLiteral("Reelvane");

    qint64 itemId = 0;           // last id given; the first file gets 1
    qint64 count = 0;            // rows as last counted
    QString fileListStr;         // looked-up IDS_TXT_FILELIST
    QString countstr;            // "(N)"
    QString fileCountStr;        // fileListStr + two spaces + countstr

    QString outputFolder;        // folder chosen in this program run
    QString audioCodec;          // last codec texts parsed by a probe
    QString videoCodec;
    QString duration;            // last position text read by a monitor

    bool checkStatusForSdCardDelay = false;
    qint64 resultStoredForSdCardDelay = 0;
    bool checkStatusForFileConflict = false;
    Choice resultStoredForConflict = Choice::Ok;
    bool checkStatusForConversionError = false;
    Choice resultStoredForConversionError = Choice::Ok;
    bool checkStatusForDamagedSource = false;
    Choice resultStoredForDamagedSource = Choice::Ok;

    bool isConversionRunning = false;
    bool stopped = false;
    bool error = false;
    qint32 convertingId = 0;
    qint64 convertingIndex = 0;  // row being converted, or -1 / -2 / -3
    qint32 noOfConvertedFile = 0;

    QList<qint32> conversionTaskList;      // jobs of the run not yet finished
    QList<qint32> noOfconvertingFileList;  // ordered set: jobs queued since the last summary
    QList<qint32> convertedFileList;       // jobs converted since the last summary

    // The counter text for n rows: "<IDS_TXT_FILELIST>  (n)".
    void refreshCounter(qint64 rows)
    {
        count = rows;
        countstr = QStringLiteral("(%1)").arg(rows);
        fileCountStr = QStringLiteral("%1  %2").arg(fileListStr, countstr);
    }
};
