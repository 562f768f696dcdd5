// SPDX-License-Identifier: GPL-3.0-or-later
#include "PriorOutputs.h"

#include "engine/OutputNaming.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

// Finds out what became of a source's earlier output by running one ClipCheck and reducing its
// states to four, and separately lists the MP4 files below a folder. start() turns the fingerprint
// into a source, the check's found signal leads to finish(), and m_done lets only the first result
// out. cancel() sets the same flag, so nothing is emitted after it.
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
    // Directory iteration has no guaranteed order, so sorting is what makes the list repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

}

PriorOutputs::PriorOutputs(QString fingerprint, QString folder, QString, Scan scan, QObject *parent)
    : QObject(parent), m_fingerprint(std::move(fingerprint)),
      m_folder(folder.isEmpty() ? QString() : QDir::cleanPath(folder)), m_scan(scan)
{
}

PriorOutputs::~PriorOutputs()
{
    cancel();
}

void PriorOutputs::start()
{
    const QString source = OutputIndex::sourceReadAs(m_fingerprint);
    if (source.isEmpty()) {
        // Goes through the event loop so that found is not emitted inside start(); with this as
        // context, the call is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this] { finish({}); });
        return;
    }
    std::shared_ptr<const ClipCheck::FolderFiles> files;
    if (m_scan == Scan::Folder && !m_folder.isEmpty())
        files = std::make_shared<const ClipCheck::FolderFiles>(ClipCheck::scan(m_folder));
    m_check = new ClipCheck(source, m_folder, files, false, this);
    connect(m_check, &ClipCheck::found, this, [this](const ClipCheck::Finding &f) {
        // Runs inside a signal of m_check itself, so the check may only be deleted after the
        // emission has returned.
        m_check->deleteLater();
        switch (f.state) {
        case ClipCheck::State::Converted: finish({State::Converted, f.output, {}}); break;
        case ClipCheck::State::Missing: finish({State::Missing, f.output, {}}); break;
        case ClipCheck::State::Changed:
        // A salvaged output is reported as Changed with its detail, so a caller cannot take it for
        // a full conversion.
        case ClipCheck::State::Salvaged: finish({State::Changed, f.output, f.detail}); break;
        default: finish({}); break;
        }
    });
    m_check->start();
}

void PriorOutputs::cancel()
{
    m_done = true;
    // The QPointer is null before start() and once the check is gone, so deleting it again does
    // nothing.
    delete m_check;
}

void PriorOutputs::finish(Finding finding)
{
    if (m_done)
        return;
    m_done = true;
    emit found(finding);
}
