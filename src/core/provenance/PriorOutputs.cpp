// SPDX-License-Identifier: GPL-3.0-or-later
#include "PriorOutputs.h"

#include "Mp4Tags.h"
#include "OutputPlace.h"
#include "ProvenanceTags.h"
#include "engine/OutputNaming.h"
#include "engine/OutputVerifier.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcIndex)

namespace PriorOutputFiles {

QStringList under(const QString &folder)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    QDirIterator it(folder, {QStringLiteral("*.mp4"), QStringLiteral("*.MP4")}, QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        // Nothing below a hidden folder, no hidden file, no file still being written.
        if (path.mid(root.size()).contains(QLatin1String("/.")) || it.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (OutputNaming::isPartialPath(path))
            continue;
        files.append(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}

PriorOutputs::PriorOutputs(QString fingerprint, QString folder, QString program, Scan scan, QObject *parent)
    : QObject(parent), m_fingerprint(std::move(fingerprint)),
      m_folder(folder.isEmpty() ? QString() : QDir::cleanPath(folder)), m_program(std::move(program)), m_scan(scan)
{
}

PriorOutputs::~PriorOutputs()
{
    cancel();
}

bool PriorOutputs::within(const QString &path) const
{
    return m_folder.isEmpty() || path.startsWith(m_folder + QLatin1Char('/'));
}

void PriorOutputs::start()
{
    if (m_fingerprint.isEmpty() && (m_scan != Scan::Folder || m_folder.isEmpty())) {
        QTimer::singleShot(0, this, [this] { finish({}); });
        return;
    }
    // What the index links to the source: a file unchanged since it passed is
    // taken as it is; a changed one is opened again.
    for (const OutputIndex::Output &known : m_index.outputsOf(m_fingerprint)) {
        if (!within(known.path))
            continue;
        const OutputIndex::Stamp now = OutputIndex::stampOf(known.path);
        if (!now.exists()) {
            if (m_missing.isEmpty())
                m_missing = known.path;
            continue;
        }
        // A row is a path like any other: a regular file at its canonical
        // path, inside the folder, whose movie box still names the source.
        if (!OutputPlace::isOutputFile(known.path, m_folder) || Mp4Tags::fingerprintIn(known.path) != m_fingerprint)
            continue;
        if (known.ok) {
            Finding f{State::Converted, known.path, {}};
            QTimer::singleShot(0, this, [this, f] { finish(f); });
            return;
        }
        m_known.append(known.path);
        m_toRead.append(known.path);
    }
    // Files under the folder that the index does not know as they are now.
    for (const QString &path : PriorOutputFiles::under(m_scan == Scan::Folder ? m_folder : QString())) {
        if (m_toRead.contains(path))
            continue;
        const std::optional<OutputIndex::Output> entry = m_index.output(path);
        if (entry && OutputIndex::stillHolds(*entry))
            continue; // known: its fingerprint is another source's, or it was looked at above
        m_toRead.append(path);
    }
    QTimer::singleShot(0, this, &PriorOutputs::nextFile);
}

void PriorOutputs::cancel()
{
    m_done = true;
    if (m_verifier) {
        m_verifier->cancel();
        m_verifier->deleteLater();
    }
}

void PriorOutputs::nextFile()
{
    if (m_done)
        return;
    if (m_toRead.isEmpty()) {
        if (!m_changed.isEmpty())
            finish({State::Changed, m_changed, m_changedDetail});
        else if (!m_missing.isEmpty())
            finish({State::Missing, m_missing, {}});
        else
            finish({});
        return;
    }
    const QString path = m_toRead.takeFirst();
    const OutputIndex::Stamp stamp = OutputIndex::stampOf(path);
    if (!stamp.exists()) {
        QTimer::singleShot(0, this, &PriorOutputs::nextFile);
        return;
    }
    // Opened once; what it is judged against comes from its own tags.
    m_verifier = new OutputVerifier(m_program, path, {}, this);
    connect(m_verifier, &OutputVerifier::finished, this, [this, path, stamp](const OutputVerifier::Verdict &v) {
        if (m_verifier)
            m_verifier->deleteLater();
        checked(path, v.output, stamp);
    });
    m_verifier->start();
}

void PriorOutputs::checked(const QString &path, const QString &probeText, const OutputIndex::Stamp &stamp)
{
    if (m_done)
        return;
    const Provenance tags = ProvenanceTags::fromProbeText(probeText);
    OutputIndex::Output entry = OutputIndex::outputOf(path, stamp, tags);
    QString detail;
    if (!tags.isEmpty()) {
        const OutputVerifier::Verdict v =
            OutputVerifier::judge(probeText, path, {tags.resolution, tags.sourceSeconds});
        entry.ok = v.ok();
        entry.verdict = v.ok() ? OutputIndex::Verdict::Converted : OutputIndex::Verdict::Failed;
        detail = v.detail;
        entry.detail = detail;
    }
    // Looked at as it is now: a file that changes again is opened again.
    if (OutputIndex::stampOf(path) == stamp)
        m_index.put(entry);
    const bool linked = m_known.contains(path);
    const bool ofThisSource = !m_fingerprint.isEmpty() && tags.fingerprint == m_fingerprint;
    if (ofThisSource && entry.ok) {
        finish({State::Converted, path, {}});
        return;
    }
    if ((linked || ofThisSource) && m_changed.isEmpty()) {
        m_changed = path;
        m_changedDetail = ofThisSource ? detail : QStringLiteral("the file no longer names this source");
    }
    QTimer::singleShot(0, this, &PriorOutputs::nextFile);
}

void PriorOutputs::finish(Finding finding)
{
    if (m_done)
        return;
    m_done = true;
    emit found(finding);
}
