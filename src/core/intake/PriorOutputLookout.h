// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Looks, as clips are added, whether each one is in an output already: the
// verdict `check` gives for a card (ClipCheck: the clip read now, the output
// judged by its content), made at once so that a row can say "Converted
// before" before Convert is pressed. Reading the clip (a slow card), the index
// (another run may hold its lock) and the outputs all happen on a thread of
// the lookout's own: the window keeps repainting meanwhile.
//
// Looks are made one after another in the order asked. The output folder's
// files are read once per busy spell (as `check` reads them once per card);
// the looks queued behind the first use what was read.

#include <QObject>
#include <QString>

class QThread;
class PriorOutputLookoutWorker;

class PriorOutputLookout : public QObject {
    Q_OBJECT
public:
    explicit PriorOutputLookout(QObject *parent = nullptr);
    // Waits for the look being made to end (its encoder is ended first).
    ~PriorOutputLookout() override;

    // Queues a look for the clip of row id; folder: only outputs under it
    // count (empty: any the index knows).
    void look(qint32 id, const QString &source, const QString &folder);
    // Every look asked so far is given up: none of them reports any more.
    void forgetAll();
    // Looks asked and not yet answered.
    int pending() const { return m_pending; }

signals:
    // The clip of row id (at source) is in the output named. Only for looks not given up.
    void found(qint32 id, const QString &source, const QString &output);
    // The look for row id is over, whatever it found (after found, if it did).
    void looked(qint32 id);

private:
    void answered(quint64 generation, qint32 id, const QString &source, const QString &output);

    QThread *m_thread = nullptr;
    PriorOutputLookoutWorker *m_worker = nullptr; // lives on m_thread
    quint64 m_generation = 0;
    int m_pending = 0;
};
