// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateManifest.h"

#include <QXmlStreamReader>

// Reads the manifest in one forward pass, using depth and inSetupFile to accept elements only at
// their expected place. Elements elsewhere are passed over, so a "version" nested deeper is not
// mistaken for the root's own. Success means only that the document parsed: fields whose elements
// are absent stay empty, and the caller has to check them.
bool readUpdateManifest(const QByteArray &xml, UpdateManifest *out, QString *error)
{
    *out = UpdateManifest();
    if (xml.size() > kMaxManifestBytes) {
        *error = QStringLiteral("manifest of %1 bytes is above the limit of %2").arg(xml.size()).arg(kMaxManifestBytes);
        return false;
    }
    QXmlStreamReader reader(xml);
    int depth = 0;           // 1 = root, 2 = the root's children
    bool inSetupFile = false; // inside a direct "setupFile" child of the root
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            *error = QStringLiteral("manifest has a document type declaration (refused)");
            return false;
        // Predefined entities, such as the one for an ampersand, arrive as ordinary text and do
        // not end up here.
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("manifest uses the entity &%1; (refused)").arg(reader.name());
            return false;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("version")) {
                // Text of nested elements is joined in: a "2" wrapped in a child after "1." still
                // reads as "1.2".
                out->version = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth; // readElementText consumed the end tag
            } else if (depth == 2 && reader.name() == QLatin1String("name")) {
                out->name = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            } else if (depth == 2 && reader.name() == QLatin1String("setupFile")) {
                inSetupFile = true;
            } else if (depth == 3 && inSetupFile && reader.name() == QLatin1String("url")) {
                out->installerUrl = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                // Back to 2, as for the direct children: without this the end of "setupFile" would
                // be seen at depth 3 and the flag would stay set.
                --depth;
            } else if (depth == 3 && inSetupFile && reader.name() == QLatin1String("sha256")) {
                out->installerSha256 = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2)
                inSetupFile = false;
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also ends on a parse error, so a truncated document is told from a complete one
    // only here.
    if (reader.hasError()) {
        *error = QStringLiteral("manifest does not parse: %1 (line %2, column %3)")
                     .arg(reader.errorString())
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber());
        return false;
    }
    return true;
}
