#include "OutputMarkers.h"

namespace OutputMarkers {

namespace {
constexpr qsizetype kPositionLength = 11;
}

QString maskEchoedPaths(const QString &chunk, const QStringList &echoedPaths)
{
    QString masked = chunk;
    for (const QString &path : echoedPaths) {
        if (path.isEmpty())
            continue;
        const QString blank(path.size(), QLatin1Char('#'));
        qsizetype at = 0;
        while ((at = masked.indexOf(path, at)) >= 0) {
            masked.replace(at, path.size(), blank);
            at += path.size();
        }
    }
    return masked;
}

QString positionAfter(const QString &text, qsizetype from, bool *found, bool *cut)
{
    const qsizetype at = text.indexOf(MARK_TIME, from);
    *found = at >= 0;
    *cut = false;
    if (at < 0)
        return {};
    const qsizetype start = at + MARK_TIME.size();
    if (text.size() - start < kPositionLength) {
        *cut = true;
        return text.mid(start);
    }
    return text.mid(start, kPositionLength);
}

ChunkMarkers scan(const QString &chunk, const QStringList &echoedPaths)
{
    const QString text = maskEchoedPaths(chunk, echoedPaths);
    ChunkMarkers m;
    m.positionText = positionAfter(text, 0, &m.hasTime, &m.positionCut);
    m.error = text.contains(MARK_ERROR);
    m.invalid = text.contains(MARK_INVALID);
    m.writeFailed = text.contains(MARK_WRITE_FAILED);
    const qsizetype finalAt = text.indexOf(MARK_FINAL);
    m.finalLine = finalAt >= 0;
    if (m.finalLine) {
        bool found = false, cut = false;
        m.finalPositionText = positionAfter(text, finalAt, &found, &cut);
    }
    return m;
}

}
