// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// reelvane-cli check: for every clip, whether a checked output of it exists
// (in the output folder when one is given, else wherever this machine's index
// knows one): "converted: OUTPUT", "not converted", "output missing: OUTPUT"
// or "output changed: OUTPUT". The output folder's files that the index does
// not know are opened once first. Exit 0 only when every clip is converted.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

class PriorOutputs;

class CheckCommand : public QObject {
    Q_OBJECT
public:
    CheckCommand(QStringList files, QString outputFolder, bool json, QObject *parent = nullptr);
    ~CheckCommand() override;

    void start();
    void interrupt(int signalNumber);

    // The counts of the JSON summary, one per state word.
    struct Counts {
        int clips = 0, converted = 0, notConverted = 0, outputMissing = 0, outputChanged = 0, unreadable = 0;
    };
    // The JSON summary; code and reason say why the check could not begin
    // (empty for one that ran: both null).
    static QJsonObject summaryObject(const Counts &counts, int exitStatus, const QString &code = QString(),
                                     const QString &reason = QString());

signals:
    void finished(int exitStatus);

private:
    enum class State { Converted, NotConverted, Missing, Changed, Unreadable };
    void nextClip();
    void report(const QString &path, State state, const QString &output, const QString &detail);
    void finish();

    QStringList m_files;
    QString m_folder;
    bool m_json = false;
    int m_next = 0;
    int m_counts[5] = {0, 0, 0, 0, 0};
    int m_signal = 0;
    bool m_finished = false;
    QPointer<PriorOutputs> m_search;
};
