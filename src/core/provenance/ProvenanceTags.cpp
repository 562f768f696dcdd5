// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProvenanceTags.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

namespace ProvenanceTags {

// Carries a source's provenance into an MP4's metadata and back. forSource() gathers it from the
// path and the volume, encoderArguments() turns it into ffmpeg options, and fromProbeText()
// rebuilds it from the text ffmpeg prints. Writing and reading share the KEY_ constants, so
// renaming one makes that tag unreadable in files already written.
Provenance forSource(const QString &sourcePath, const QString &fingerprint, double seconds,
                     const QString &resolution)
{
    Provenance p;
    p.fingerprint = fingerprint;
    const QFileInfo info(sourcePath);
    p.sourceName = info.fileName();
    p.sourceFolder = info.absolutePath();
    const QStorageInfo volume(info.absolutePath());
    if (volume.isValid())
        p.volumeLabel = volume.name();
    p.sourceSeconds = seconds;
    p.resolution = resolution;
    return p;
}

QStringList encoderArguments(const Provenance &p, bool needMetadataTags)
{
    if (p.isEmpty())
        return {};
    QStringList args;
    // The MP4 muxer drops keys it does not know unless this flag is set.
    if (needMetadataTags)
        args << QStringLiteral("-movflags") << QStringLiteral("use_metadata_tags");
    // An empty value writes no tag and so reads back as an empty field.
    auto add = [&args](const QString &key, const QString &value) {
        if (!value.isEmpty())
            args << QStringLiteral("-metadata") << key + QLatin1Char('=') + value;
    };
    add(KEY_FINGERPRINT, p.fingerprint);
    add(KEY_NAME, p.sourceName);
    add(KEY_FOLDER, p.sourceFolder);
    add(KEY_VOLUME, p.volumeLabel);
    // Zero stands for an unknown length and is left out; 12.5 is written as 12.500.
    if (p.sourceSeconds > 0)
        add(KEY_SECONDS, QString::number(p.sourceSeconds, 'f', 3));
    add(KEY_RESOLUTION, p.resolution);
    return args;
}

Provenance fromProbeText(const QString &probeText)
{
    // "    org.reelvane.source.name: C0001.MP4" (padded before the colon), in the
    // file's own metadata, which comes before its first stream.
    Provenance p;
    const qsizetype firstStream = probeText.indexOf(QLatin1String("Stream #"));
    // Cutting at the first stream keeps tags printed for a stream from being taken for the file's
    // own.
    const QString head = firstStream >= 0 ? probeText.left(firstStream) : probeText;
    // The key cannot contain a colon or space, so the split is at the first colon and a value such
    // as "a: b.mp4" stays whole.
    static const QRegularExpression line(QStringLiteral("^\\s+(org\\.reelvane\\.[a-z.]+)\\s*: (.*)$"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(head);
    // Other keys are ignored, a repeated key keeps its last value, and seconds that do not parse
    // become 0, which means unknown.
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1);
        QString value = m.captured(2);
        if (value.endsWith(QLatin1Char('\r')))
            value.chop(1);
        if (key == KEY_FINGERPRINT)
            p.fingerprint = value;
        else if (key == KEY_NAME)
            p.sourceName = value;
        else if (key == KEY_FOLDER)
            p.sourceFolder = value;
        else if (key == KEY_VOLUME)
            p.volumeLabel = value;
        else if (key == KEY_SECONDS)
            p.sourceSeconds = value.toDouble();
        else if (key == KEY_RESOLUTION)
            p.resolution = value;
    }
    return p;
}

}
