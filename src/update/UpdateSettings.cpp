// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateSettings.h"

#include "UpdateLog.h"
#include "UpdateManifest.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <limits>

namespace {
// Accepts the usual spellings; anything else keeps the fallback.
bool readSwitch(const QString &text, bool fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("on") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("off") || t == QLatin1String("no"))
        return false;
    // Empty text falls back silently, because an absent setting also arrives here as an empty
    // string; other unreadable text is worth a log line.
    if (!t.isEmpty())
        qCInfo(lcUpdate) << "unreadable update switch" << text << "- keeping" << fallback;
    return fallback;
}

// Zero from parseByteSize means unreadable, so a limit of "0" keeps the fallback too and cannot
// stand for "no limit".
qint64 readByteSize(const QString &text, qint64 fallback)
{
    if (text.trimmed().isEmpty())
        return fallback;
    const qint64 size = parseByteSize(text);
    if (size > 0)
        return size;
    qCInfo(lcUpdate) << "unreadable installer size limit" << text << "- keeping" << fallback;
    return fallback;
}

// An entry that fails to decode is dropped by itself, so one bad key does not disable the others;
// if none survives, the list is empty and signedOffer refuses the manifest.
QList<QByteArray> decodeKeys(const QStringList &entries)
{
    QList<QByteArray> keys;
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty())
            continue;
        const auto decoded = QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The length is tested on the decoded bytes: 32 bytes take 44 base64 characters with
        // padding, while a key pasted as 64 hex digits decodes to 48 bytes and is dropped.
        if (!decoded || decoded.decoded.size() != 32) {
            qCInfo(lcUpdate) << "ignoring update public key that is not 32 bytes of base64:" << trimmed;
            continue;
        }
        keys.append(decoded.decoded);
    }
    return keys;
}
}

qint64 parseByteSize(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]{1,19})\\s*(?:([kmg])(?:i?b)?)?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok);
    if (!ok || number <= 0)
        return 0;
    const QString unit = match.captured(2).toLower();
    // A letter selects the shift and no letter means bytes: "512K" gives 512 << 10 = 524288.
    const int shift = unit == QLatin1String("k") ? 10 : unit == QLatin1String("m") ? 20 : unit == QLatin1String("g") ? 30 : 0;
    // Compared before shifting, because the shifted number might not fit into 64 bits. With G the
    // largest number accepted is 8589934591.
    if (number > (std::numeric_limits<qint64>::max() >> shift))
        return 0;
    return number << shift;
}

UpdateSettings UpdateSettings::load()
{
    QSettings settings;
    return load(settings);
}

UpdateSettings UpdateSettings::load(QSettings &settings)
{
    UpdateSettings s;
    settings.beginGroup(QStringLiteral("update"));
    s.checkEnabled = readSwitch(settings.value(QStringLiteral("checkEnabled")).toString(), true);
    s.server = settings.value(QStringLiteral("server")).toString();
    QStringList keyTexts = settings.value(QStringLiteral("publicKeys")).toStringList();
    s.maxInstallerBytes = readByteSize(settings.value(QStringLiteral("maxInstallerSize")).toString(),
                                       kDefaultMaxInstallerBytes);
    settings.endGroup();

    // A variable counts as set even when it is empty. An empty switch or size keeps the value read
    // above, but an empty server or key list replaces that value and clears it.
    if (qEnvironmentVariableIsSet("REELVANE_UPDATE_CHECK"))
        s.checkEnabled = readSwitch(qEnvironmentVariable("REELVANE_UPDATE_CHECK"), s.checkEnabled);
    if (qEnvironmentVariableIsSet("REELVANE_UPDATE_SERVER"))
        s.server = qEnvironmentVariable("REELVANE_UPDATE_SERVER");
    if (qEnvironmentVariableIsSet("REELVANE_UPDATE_PUBLIC_KEYS"))
        keyTexts = qEnvironmentVariable("REELVANE_UPDATE_PUBLIC_KEYS")
                       .split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    if (qEnvironmentVariableIsSet("REELVANE_UPDATE_MAX_INSTALLER_SIZE"))
        s.maxInstallerBytes = readByteSize(qEnvironmentVariable("REELVANE_UPDATE_MAX_INSTALLER_SIZE"),
                                           s.maxInstallerBytes);
    // Decoded after the override is settled, so the keys come from the settings or from the
    // variable, never from both mixed.
    s.publicKeys = decodeKeys(keyTexts);
    return s;
}

QUrl UpdateSettings::manifestUrl() const
{
    // Trailing slashes go so that the joined address does not depend on how the server was typed;
    // a server of slashes alone counts as none.
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return QUrl();
    // Tolerant mode percent-escapes what a URL cannot carry as it stands.
    return QUrl(base + QLatin1String(kManifestPath), QUrl::TolerantMode);
}
