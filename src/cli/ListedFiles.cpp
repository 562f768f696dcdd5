// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListedFiles.h"

#include "LocalizedStrings.h"

#include <QFile>

#include <cstdio>

namespace ListedFiles {

QStringList split(const QByteArray &bytes, bool nulSeparated)
{
    QStringList paths;
    for (QByteArray entry : bytes.split(nulSeparated ? '\0' : '\n')) {
        // A list written on Windows ends its lines in CR LF: the CR is no part of the name.
        if (!nulSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            paths << QFile::decodeName(entry); // bytes that are not UTF-8 are refused later, by name
    }
    return paths;
}

QStringList read(const QString &source, bool nulSeparated, QString *error)
{
    QFile file;
    const bool standardInput = source == QLatin1String("-");
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly)
                                      : (file.setFileName(source), file.open(QIODevice::ReadOnly));
    QByteArray bytes;
    if (opened)
        bytes = file.readAll();
    if (!opened || file.error() != QFileDevice::NoError) {
        *error = getLocalString("IDS_CLI_ERR_LIST_UNREADABLE")
                     .arg(standardInput ? getLocalString("IDS_CLI_STANDARD_INPUT") : source, file.errorString());
        return {};
    }
    return split(bytes, nulSeparated);
}

}
