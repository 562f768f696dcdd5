// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The verdict on one clip: is it in an output? The clip is read now (its
// fingerprint, SourceRead); the candidates are the outputs this machine's index
// links to that fingerprint and the files of the output folder whose movie
// box names it (Mp4Tags). A candidate counts when its index record proves it
// unchanged since it passed, or when it passes the content check now
// (OutputContentCheck, decoded in full); what was learnt goes into the index.
// A thorough check decodes every candidate again and compares the clip's whole
// content with the hash its output recorded.

#include "OutputIndex.h"
#include "OutputContentRule.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class OutputContentCheck;
class SourceRead;
class TimedRun;

class ClipCheck : public QObject {
    Q_OBJECT
public:
    enum class State { Converted, NotConverted, Missing, Changed, Salvaged, SourceChanged, Unreadable };
    Q_ENUM(State)
    struct Finding {
        State state = State::NotConverted;
        QString output;  // the output it is about (empty for NotConverted, Unreadable)
        QString detail;  // why, in plain words
    };
    // Fingerprint -> files of the output folder that name it.
    using FolderFiles = QHash<QString, QStringList>;

    // folder: only outputs inside it count (empty: wherever the index knows one).
    ClipCheck(QString sourcePath, QString folder, std::shared_ptr<const FolderFiles> folderFiles, bool thorough,
              QObject *parent = nullptr);
    ~ClipCheck() override;

    // The files under folder that name a fingerprint in their movie box.
    static FolderFiles scan(const QString &folder);

    // Emits found once, never from inside start().
    void start();
    void cancel();

signals:
    void found(const ClipCheck::Finding &finding);

private:
    struct Candidate {
        QString path;
        std::optional<OutputIndex::Output> record;
    };
    void fingerprinted(const QString &fingerprint, const QString &problem);
    void nextCandidate();
    void readClip();
    void checkContent(const Candidate &c, bool decode);
    void contentChecked(const Candidate &c, const FileIdentity &before, const OutputContentRule::Verdict &v, bool decoded);
    void converted(const QString &output, const QString &contentHash);
    void finish(Finding f);

    QString m_source, m_folder;
    std::shared_ptr<const FolderFiles> m_folderFiles;
    bool m_thorough = false;
    QString m_fingerprint;
    QList<Candidate> m_candidates;
    std::optional<StreamTable::Table> m_clip;
    QString m_missing;
    Finding m_worst;          // the best reason among the candidates that failed
    QPointer<SourceRead> m_read;
    QPointer<TimedRun> m_probe;
    QPointer<OutputContentCheck> m_check;
    bool m_done = false;
};
