// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The provenance an output carries in its own MP4 metadata: which source it
// was made from (fingerprint, name, folder, the card's volume label where
// known), the source's length and the chosen frame size. The tags travel
// with the file, so any machine that sees the file can tell what it is.

#include <QString>
#include <QStringList>

struct Provenance {
    QString fingerprint;   // SourceFingerprint::of the source
    QString sourceName;    // "C0001.MP4"
    QString sourceFolder;  // the folder that held it, absolute
    QString volumeLabel;   // the card's label; empty when not known
    double sourceSeconds = 0; // the source's length; 0 when unknown
    QString resolution;    // the output's frame size, "WxH"

    bool isEmpty() const { return fingerprint.isEmpty(); }
};

namespace ProvenanceTags {

inline const QString KEY_FINGERPRINT = QStringLiteral("org.reelvane.source.fingerprint");
inline const QString KEY_NAME = QStringLiteral("org.reelvane.source.name");
inline const QString KEY_FOLDER = QStringLiteral("org.reelvane.source.folder");
inline const QString KEY_VOLUME = QStringLiteral("org.reelvane.source.volume");
inline const QString KEY_SECONDS = QStringLiteral("org.reelvane.source.seconds");
inline const QString KEY_RESOLUTION = QStringLiteral("org.reelvane.output.resolution");

// The provenance of sourcePath with its fingerprint (SourceFingerprint). The
// label is that of the volume holding it, when it has one.
Provenance forSource(const QString &sourcePath, const QString &fingerprint, double seconds,
                     const QString &resolution);

// Encoder options that write the tags. needMetadataTags: the options do not
// already ask the muxer for free-form keys (use_metadata_tags).
QStringList encoderArguments(const Provenance &p, bool needMetadataTags);

// The tags as "ffmpeg -i" prints them among the file's metadata; empty
// fingerprint when the file carries none.
Provenance fromProbeText(const QString &probeText);

}
