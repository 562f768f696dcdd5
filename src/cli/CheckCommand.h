// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// reelvane-cli check: for every clip, whether a checked output of it exists
// (in the output folder when one is given, else wherever this machine's index
// knows one): "converted: OUTPUT", "not converted", "output missing: OUTPUT"
// or "output changed: OUTPUT". The output folder's files that the index does
// not know are opened once first. Exit 0 only when every clip is converted.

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
