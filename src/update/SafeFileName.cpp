// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeFileName.h"

#include <QList>
#include <QRegularExpression>

namespace {
// Turns a server's suggestion into a file name and numbers it when names collide.
// suggestedDownloadFileName picks the raw text from the header or the address,
// safeDownloadFileName strips it to one plain component, and numberedFileName builds the n-th
// variant within the byte limit. The raw suggestion can still hold separators, so it has to pass
// through safeDownloadFileName before it names a file.
constexpr int kMaxNameBytes = 255;

// Splits "a; b=\"c;d\"; e" at the semicolons outside quotes.
QList<QByteArray> dispositionParameters(const QByteArray &header)
{
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (int i = 0; i < header.size(); ++i) {
        const char c = header.at(i);
        if (c == '"')
            quoted = !quoted;
        // An escaped character is copied together with its backslash, so an escaped quote does not
        // end the quoted text; unquote drops the backslash later.
        if (c == '\\' && quoted && i + 1 < header.size()) {
            current += c;
            current += header.at(++i);
            continue;
        }
        if (c == ';' && !quoted) {
            parts.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // The last part has no semicolon after it. An empty header therefore yields one empty part,
    // not an empty list.
    parts.append(current.trimmed());
    return parts;
}

QString unquote(const QByteArray &value)
{
    QByteArray v = value.trimmed();
    // The size test keeps a lone quote character from being taken as both the opening and the
    // closing one.
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
        v = v.mid(1, v.size() - 2);
        QByteArray out;
        for (int i = 0; i < v.size(); ++i) {
            if (v.at(i) == '\\' && i + 1 < v.size())
                ++i;
            out += v.at(i);
        }
        v = out;
    }
    return QString::fromUtf8(v);
}
}

QString safeDownloadFileName(const QString &suggested)
{
    QString name = suggested;
    // The later of the two separators wins: "a/b\c.run" gives "c.run". With neither present both
    // searches return -1 and the name stays whole.
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    for (const QChar c : name) {
        // Format characters include invisible ones and those that reverse text direction, which
        // could make a name display differently from what it is.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c.category() != QChar::Other_Format)
            clean += c;
    }
    clean = clean.trimmed();
    // Tested after the cleaning, so a control character or blank in front of a dot cannot hide it.
    if (clean.isEmpty() || clean.startsWith(QLatin1Char('.')))
        return QLatin1String(kFallbackInstallerName);
    return clean;
}

QString suggestedDownloadFileName(const QByteArray &contentDisposition, const QUrl &url)
{
    QString plain;
    QString extended;
    const QList<QByteArray> parts = dispositionParameters(contentDisposition);
    // Part 0 is the disposition type, such as "attachment", so parameters start at 1.
    for (int i = 1; i < parts.size(); ++i) {
        const int eq = parts.at(i).indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = parts.at(i).left(eq).trimmed().toLower();
        const QByteArray value = parts.at(i).mid(eq + 1).trimmed();
        if (key == "filename") {
            plain = unquote(value);
        } else if (key == "filename*") {
            // charset'language'percent-encoded; only UTF-8 (and its ASCII subset) is read.
            const QList<QByteArray> pieces = value.split('\'');
            // An empty language still gives three pieces: UTF-8''a%20b becomes "a b". An unencoded
            // apostrophe in the name gives a fourth, and the plain filename is used instead.
            if (pieces.size() == 3) {
                const QByteArray charset = pieces.at(0).toLower();
                if (charset == "utf-8" || charset == "us-ascii")
                    extended = QString::fromUtf8(QByteArray::fromPercentEncoding(pieces.at(2)));
            }
        }
    }
    if (!extended.isEmpty())
        return extended;
    if (!plain.isEmpty())
        return plain;
    return url.fileName(QUrl::FullyDecoded);
}


QString numberedFileName(const QString &name, int n)
{
    // The extension starts at the last dot that is not the first character,
    // and a ".tar" just before it belongs to it.
    static const QRegularExpression extension(QStringLiteral("(\\.tar)?\\.[^.]*$"));
    // Matching from offset 1 keeps a leading dot in the base, so ".profile" has no extension.
    const QRegularExpressionMatch match = extension.match(name, 1);
    const QString number = n > 0 ? QStringLiteral(" (%1)").arg(n) : QString();
    QString ext = match.hasMatch() ? match.captured(0) : QString();
    // An extension too long to leave room for a base is shortened with it.
    if (int((number + ext).toUtf8().size()) >= kMaxNameBytes / 2)
        ext.clear();
    // For "report.pdf" and n = 1, number and extension take 8 bytes, which leaves 247 for the
    // base.
    QString base = name.left(name.size() - ext.size());
    const int fixedBytes = int((number + ext).toUtf8().size());
    while (!base.isEmpty() && int(base.toUtf8().size()) + fixedBytes > kMaxNameBytes)
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    return base + number + ext;
}
