// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two folder paths kept between runs, one UTF-8 text file each in the
// user's Documents folder: the whole file is the path, no line break.

#include <QString>

inline const QString DEFAULT_PATH_COMPONENT = QStringLiteral("default_hevc_path.txt");
inline const QString ADD_FILE_COMPONENT = QStringLiteral("add_hevc_file_path.txt");

class RememberedPaths {
public:
    // documentsFolder empty: the platform's Documents folder.
    explicit RememberedPaths(QString documentsFolder = QString());

    // The remembered path of file name, or the fallback (the Documents folder)
    // when the file is missing, empty, not UTF-8 or names nothing that exists.
    QString readDefaultFilePath(const QString &fileName) const;

    // Writes both files atomically; a failed write is logged, the other still made.
    // Called whenever a folder changes and at the orderly end.
    // Returns false if any write failed.
    bool remeberFolderPath(const QString &outputFolderPath, const QString &addFilePath) const;

    // The user's Documents folder: $XDG_DOCUMENTS_DIR, else the one named in
    // ~/.config/user-dirs.dirs, else HOME + "/Documents" (without HOME, the
    // account's home folder from the system).
    static QString fallbackPath();
    QString documentsFolder() const { return m_documents; }

private:
    bool writeOne(const QString &fileName, const QString &value) const;
    QString m_documents;
};
