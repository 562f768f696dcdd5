// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the output a source was converted to before: by its fingerprint, in
// this machine's index and, when a folder is given, among the MP4 files under
// that folder that the index does not know as they are now (another machine's
// outputs, files copied in). A file counts only when its own tags name the
// source and it passes the output check (an H.264 stream of the size and
// length the tags record). Files are opened one at a time, each by one
// "ffmpeg -i", asynchronously; what was learnt goes into the index.

#include "OutputIndex.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class OutputVerifier;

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

    // folder: only outputs under it count (empty: anywhere). Scan::Folder also
    // opens the files under it that the index does not know as they are now;
    // Scan::IndexOnly does not (a caller that scanned the folder once already).
    // An empty fingerprint with Scan::Folder only teaches the index the folder.
    // program: the encoder that opens the files.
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
    void nextFile();
    void checked(const QString &path, const QString &probeText, const OutputIndex::Stamp &stamp);
    void finish(Finding finding);
    bool within(const QString &path) const;

    QString m_fingerprint, m_folder, m_program;
    Scan m_scan = Scan::Folder;
    OutputIndex m_index;
    QStringList m_toRead;
    QStringList m_known;     // outputs the index linked to the source, whose files are still there
    QString m_missing;       // a linked output whose file is gone
    QString m_changed, m_changedDetail;
    QPointer<OutputVerifier> m_verifier;
    bool m_done = false;
};

namespace PriorOutputFiles {
// The MP4 files under folder that may be outputs (not partials, not hidden), in name order.
QStringList under(const QString &folder);
}
