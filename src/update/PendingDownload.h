// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file being downloaded into a folder the user keeps other files in. It is
// written under a hidden temporary name (".reelvane-download-XXXXXX.part", owner
// read and write only) and gets a visible name only by publish(), which never
// replaces an existing file. Until then, discard() or destruction removes the
// temporary file and nothing else.

#include <QString>
#include <QTemporaryFile>

class QByteArray;

class PendingDownload {
public:
    explicit PendingDownload(const QString &folder);
    ~PendingDownload();
    PendingDownload(const PendingDownload &) = delete;
    PendingDownload &operator=(const PendingDownload &) = delete;

    // Creates the temporary file (and the folder if needed).
    bool create(QString *error);
    bool append(const QByteArray &chunk, QString *error);
    // Everything written reaches the file, which stays open for reading.
    bool flush(QString *error);
    // The open temporary file, for checks of its content before it is published.
    QFileDevice &file() { return m_file; }
    QString temporaryPath() const { return m_file.fileName(); }

    // Renames the file to name, or to the first free name of "name (1)",
    // "name (2)", ... in the same folder, and returns that path. A name that
    // exists in any form (file, folder, link, even a dangling one) is taken.
    bool publish(const QString &name, QString *publishedPath, QString *error);
    void discard();

private:
    QString m_folder;
    QTemporaryFile m_file;
    bool m_published = false;
};
