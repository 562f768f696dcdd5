// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the output a source was converted to before, for a run that would
// convert it: ClipCheck's verdict on the source (read now) against the
// outputs this machine's index links to it and, with Scan::Folder, the files
// of the output folder that name it. Only an output that holds the source's
// content counts (a salvaged one never does). Asynchronous; what was learnt
// goes into the index.

#include "ClipCheck.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class PriorOutputs : public QObject {
    Q_OBJECT
public:
    enum class State {
        NotConverted,  // no output of this source is known
        Converted,     // output holds a checked output of the source
        Missing,       // an output was known, its file is gone
        Changed,       // an output was known, its file is no longer a checked output of the source
    };
    Q_ENUM(State)
    struct Finding {
        State state = State::NotConverted;
        QString output;   // the output it is about (empty for NotConverted)
        QString detail;   // what the check found, for Changed
    };

    // fingerprint: the source's, as OutputIndex::sourceFingerprint read it in
    // this process (the source is the file it was read from). folder: only
    // outputs under it count (empty: anywhere). Scan::Folder also looks at the
    // files under it; Scan::IndexOnly does not. program: unused (the encoder
    // beside the prober is found as every check finds it).
    enum class Scan { Folder, IndexOnly };
    PriorOutputs(QString fingerprint, QString folder, QString program, Scan scan = Scan::Folder,
                 QObject *parent = nullptr);
    ~PriorOutputs() override;

    // Emits found once, never from inside start().
    void start();
    void cancel();

signals:
    void found(const PriorOutputs::Finding &finding);

private:
    void finish(Finding finding);

    QString m_fingerprint, m_folder;
    Scan m_scan = Scan::Folder;
    QPointer<ClipCheck> m_check;
    bool m_done = false;
};

namespace PriorOutputFiles {
// The MP4 files under folder that may be outputs (not partials, not hidden), in name order.
QStringList under(const QString &folder);
}
