// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputMarkers.h"

namespace OutputMarkers {

namespace {
// Turns one chunk of the encoder's text into flags, numbers and printable problem lines. scan()
// blanks the echoed paths, drops the indented lines and looks for the markers in what remains,
// setting lines about a damaged source apart so that they do not count as encoder failures.
// problemLines() judges the same masked text but hands back the original wording, which works
// because masking never changes a length. Nothing is remembered between calls, so a marker split
// over two chunks is not recognised in either.
constexpr qsizetype kPositionLength = 11;

bool isLineEnd(QChar c)
{
    // A carriage return ends a line too, because status lines are overwritten in place with it and
    // may arrive without any newline.
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isOwnLineStart(const QString &text, qsizetype at)
{
    return at >= text.size() || (text.at(at) != QLatin1Char(' ') && text.at(at) != QLatin1Char('\t'));
}

// Calls fn(start, length) for every line of text, line end excluded.
template<typename Fn>
void forEachLine(const QString &text, Fn fn)
{
    qsizetype start = 0;
    // The index runs one past the last character so that a final line without a line end is
    // delivered as well. Empty lines are skipped, which also makes "\r\n" count as one line end.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineEnd(text.at(i))) {
            if (i > start)
                fn(start, i - start);
            start = i + 1;
        }
    }
}

bool reportsProblem(const QString &line)
{
    // The search is case-sensitive, so both spellings are listed where both should count.
    static const QStringList words{
        QStringLiteral("error"),      QStringLiteral("Error"),        QStringLiteral("Invalid"),
        QStringLiteral("Could not"),  QStringLiteral("could not"),    QStringLiteral("Cannot"),
        QStringLiteral("cannot"),     QStringLiteral("failed"),       QStringLiteral("Failed"),
        QStringLiteral("not supported"), QStringLiteral("Unable"),    QStringLiteral("unable"),
        QStringLiteral("denied"),     QStringLiteral("No such file"), QStringLiteral("not found"),
    };
    for (const QString &w : words)
        if (line.contains(w))
            return true;
    for (const QString &w : MARKS_DISK_FULL)
        if (line.contains(w))
            return true;
    return false;
}
}

bool isDecodingProblem(const QString &line)
{
    // Only HEVC sources are converted: the video decoder's own lines start "[hevc @".
    static const QStringList starts{QStringLiteral("[hevc @ ")};
    // These may stand anywhere in the line, after a file name for instance, whereas the decoder's
    // prefix counts only at the start.
    static const QStringList words{QStringLiteral("Error while decoding stream #"),
                                   QStringLiteral("corrupt input packet in stream"),
                                   QStringLiteral(": partial file")};
    for (const QString &w : starts)
        if (line.startsWith(w))
            return true;
    for (const QString &w : words)
        if (line.contains(w))
            return true;
    return false;
}

QString maskEchoedPaths(const QString &chunk, const QStringList &echoedPaths)
{
    QString masked = chunk;
    for (const QString &path : echoedPaths) {
        // An empty path would be found at every position without moving the search on, and the
        // loop below would never end.
        if (path.isEmpty())
            continue;
        const QString blank(path.size(), QLatin1Char('#'));
        qsizetype at = 0;
        while ((at = masked.indexOf(path, at)) >= 0) {
            // The filler is as long as the path, so an offset in the masked text is valid in the
            // original chunk too; problemLines() depends on that.
            masked.replace(at, path.size(), blank);
            at += path.size();
        }
    }
    return masked;
}

QString ownLines(const QString &text)
{
    QString own;
    own.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineEnd(text.at(i)))
            continue;
        const qsizetype end = i < text.size() ? i + 1 : i; // with its line end
        if (end > start && isOwnLineStart(text, start))
            own += QStringView(text).mid(start, end - start);
        start = i + 1;
    }
    return own;
}

QString positionAfter(const QString &text, qsizetype from, bool *found, bool *cut)
{
    const qsizetype at = text.indexOf(MARK_TIME, from);
    *found = at >= 0;
    *cut = false;
    if (at < 0)
        return {};
    const qsizetype start = at + MARK_TIME.size();
    // With "time=00:00:0" at the end of the text only 7 characters follow, so the fragment is
    // returned and cut is set.
    if (text.size() - start < kPositionLength) {
        *cut = true;
        return text.mid(start);
    }
    return text.mid(start, kPositionLength);
}

namespace {
// "frame=  123 fps=..." of a status line.
qint64 framesOf(const QString &text)
{
    static const QString mark = QStringLiteral("frame=");
    const qsizetype at = text.indexOf(mark);
    if (at < 0)
        return -1;
    qsizetype i = at + mark.size();
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    qsizetype end = i;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    bool ok = false;
    // No digits after the mark make the conversion fail, which gives -1, the same as no mark at
    // all. "frame=  123 fps" gives 123.
    const qint64 n = text.mid(i, end - i).toLongLong(&ok);
    return ok ? n : -1;
}
}

ChunkMarkers scan(const QString &chunk, const QStringList &echoedPaths)
{
    const QString text = ownLines(maskEchoedPaths(chunk, echoedPaths));
    ChunkMarkers m;
    m.positionText = positionAfter(text, 0, &m.hasTime, &m.positionCut);
    m.frames = framesOf(text);
    // The failure markers count on every own line except those about a damaged source.
    QString failureText;
    failureText.reserve(text.size());
    forEachLine(text, [&](qsizetype start, qsizetype length) {
        const QString line = text.mid(start, length);
        // A damaged source can put "error" or "Invalid" into the decoder's lines; leaving those
        // lines out keeps error and invalid for failures of the encoder itself.
        if (isDecodingProblem(line))
            m.decodingProblem = true;
        else
            failureText += line + QLatin1Char('\n');
    });
    m.error = failureText.contains(MARK_ERROR);
    m.invalid = failureText.contains(MARK_INVALID);
    // Searched in all own lines, not just failureText, so a full disk is noticed whatever else its
    // line says.
    for (const QString &mark : MARKS_DISK_FULL)
        m.writeFailed = m.writeFailed || text.contains(mark);
    const qsizetype finalAt = text.indexOf(MARK_FINAL);
    m.finalLine = finalAt >= 0;
    if (m.finalLine) {
        bool found = false, cut = false;
        m.finalPositionText = positionAfter(text, finalAt, &found, &cut);
    }
    return m;
}

QStringList problemLines(const QString &chunk, const QStringList &echoedPaths)
{
    // Judged with the paths blanked out (a file may be called "error.MP4"), shown as printed.
    const QString masked = maskEchoedPaths(chunk, echoedPaths);
    QStringList lines;
    forEachLine(masked, [&](qsizetype start, qsizetype length) {
        if (!isOwnLineStart(masked, start))
            return;
        const QString line = masked.mid(start, length);
        if (line.contains(MARK_TIME) || !reportsProblem(line))
            return;
        // Cut from the unmasked chunk, so the reader sees the real path.
        lines.append(chunk.mid(start, length).trimmed());
    });
    return lines;
}

}
