// SPDX-License-Identifier: GPL-3.0-or-later
#include "RememberedPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <pwd.h>
#include <unistd.h>

// Keeps folder paths between runs as small UTF-8 text files, one path per file, in a documents
// folder. The constructor settles that folder, writeOne() replaces a file in it, and
// readDefaultFilePath() reads one back. fallbackPath() serves twice: as the folder when none is
// given, and as the answer when a stored path cannot be used.
Q_LOGGING_CATEGORY(lcPaths, "reelvane.paths")

RememberedPaths::RememberedPaths(QString documentsFolder)
    : m_documents(std::move(documentsFolder))
{
    if (m_documents.isEmpty())
        m_documents = fallbackPath();
}

namespace {
QString homeFolder()
{
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        // The user database still knows the home folder when HOME is unset or empty; if it has no
        // entry, the result is empty.
        if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return QString::fromLocal8Bit(home);
}
}

QString RememberedPaths::fallbackPath()
{
    const QString home = homeFolder();
    // The session's own setting first (QStandardPaths ignores the variable),
    // written as in user-dirs.dirs: absolute, or starting with $HOME.
    QString fromEnvironment = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    // Cuts the five characters of "$HOME", so "$HOME/Docs" becomes "/home/u/Docs" for a home of
    // "/home/u". Anything still not absolute is passed over below.
    if (fromEnvironment.startsWith(QLatin1String("$HOME")))
        fromEnvironment = home + fromEnvironment.mid(5);
    if (QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    // user-dirs.dirs (a German desktop's ~/Dokumente), read by QStandardPaths;
    // without it, HOME + "/Documents".
    if (!qEnvironmentVariableIsEmpty("HOME")) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty())
            return documents;
    }
    return home + QStringLiteral("/Documents");
}

QString RememberedPaths::readDefaultFilePath(const QString &fileName) const
{
    const QString filePath = QDir(m_documents).filePath(fileName);
    QString result;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcPaths) << "cannot read" << filePath << file.errorString();
        result = fallbackPath();
    } else {
        const QByteArray bytes = file.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder does its work on conversion to QString, so hasError() means something only
        // after this line.
        const QString text = utf8.decode(bytes);
        if (utf8.hasError()) {
            qCDebug(lcPaths) << filePath << "is not UTF-8";
            result = fallbackPath();
        } else if (text.isEmpty() || !QFileInfo::exists(text)) {
            // Covers a folder removed since it was stored. The text is not trimmed, so a line
            // break added by hand counts as part of the path.
            result = fallbackPath();
        } else {
            result = text;
        }
    }
    qCDebug(lcPaths) << fileName << "->" << result;
    return result;
}

bool RememberedPaths::writeOne(const QString &fileName, const QString &value) const
{
    // Null and empty differ: an empty string is written, and reading it back gives the fallback
    // path.
    if (value.isNull())
        return true; // nothing to remember: leave the file as it was
    QDir().mkpath(m_documents);
    QSaveFile file(QDir(m_documents).filePath(fileName));
    // The old file is replaced only by commit(), so a failed write keeps the earlier value. A
    // folder that mkpath() could not create shows up here as a failed open().
    if (!file.open(QIODevice::WriteOnly) || file.write(value.toUtf8()) < 0 || !file.commit()) {
        qCWarning(lcPaths) << "cannot remember" << fileName << file.errorString();
        return false;
    }
    return true;
}

bool RememberedPaths::remeberFolderPath(const QString &outputFolderPath, const QString &addFilePath) const
{
    // Both results are stored before they are combined, so a failure of the first does not skip
    // the second write.
    const bool first = writeOne(DEFAULT_PATH_COMPONENT, outputFolderPath);
    const bool second = writeOne(ADD_FILE_COMPONENT, addFilePath);
    return first && second;
}
