// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// reelvane-cli check: for every clip, whether it is in an output (in the
// output folder when one is given, else wherever this machine's index knows
// one), judged by ClipCheck from the clip read now and the output's content:
// "converted: OUTPUT", "not converted", "output missing: OUTPUT", "output
// changed: OUTPUT", "salvaged: OUTPUT", "source changed: OUTPUT" or why the
// clip could not be read. Clips are checked several at once (one per core),
// reported in the order given. Exit 0 only when every clip is converted.

#include "provenance/ClipCheck.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class CheckCommand : public QObject {
    Q_OBJECT
public:
    CheckCommand(QStringList files, QString outputFolder, bool json, bool thorough = false, QObject *parent = nullptr);
    ~CheckCommand() override;

    void start();
    void interrupt(int signalNumber);

    // The counts of the JSON summary, one per state word.
    struct Counts {
        int clips = 0, converted = 0, notConverted = 0, outputMissing = 0, outputChanged = 0, salvaged = 0,
            sourceChanged = 0, unreadable = 0;
        bool thorough = false;
    };
    // The JSON summary; code and reason say why the check could not begin
    // (empty for one that ran: both null).
    static QJsonObject summaryObject(const Counts &counts, int exitStatus, const QString &code = QString(),
                                     const QString &reason = QString());

signals:
    void finished(int exitStatus);

private:
    void startMore();
    void reportReady();
    void report(const QString &path, const ClipCheck::Finding &f);
    void finish();

    QStringList m_files;
    QString m_folder;
    bool m_json = false;
    bool m_thorough = false;
    int m_next = 0;      // the next clip to start
    int m_reported = 0;  // the next clip to report
    int m_running = 0;
    int m_slots = 1;
    QVector<std::optional<ClipCheck::Finding>> m_findings;
    std::shared_ptr<const ClipCheck::FolderFiles> m_folderFiles;
    QList<QPointer<ClipCheck>> m_checks;
    int m_counts[7] = {};
    int m_signal = 0;
    bool m_finished = false;
};
