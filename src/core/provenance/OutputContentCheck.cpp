// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputContentCheck.h"

#include "SourceRead.h"
#include "TimedRun.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

// Judges one output file in up to two process runs, one after the other. start() has the prober
// list the file's streams, judged() compares them with the clip's, and only a converted verdict
// with decoding asked for leads to the second run, whose result decodeFinished() weighs. m_verdict
// carries the first run's judgement across the second. All paths end in finish(), which lets one
// result through.
Q_LOGGING_CATEGORY(lcContent, "reelvane.provenance.content")

using OutputContentRule::State;
using OutputContentRule::Verdict;

OutputContentCheck::OutputContentCheck(QString output, QString fingerprint, StreamTable::Table clip, bool decode,
                                       QObject *parent)
    : QObject(parent), m_output(std::move(output)), m_fingerprint(std::move(fingerprint)), m_clip(std::move(clip)),
      m_decode(decode)
{
}

OutputContentCheck::~OutputContentCheck()
{
    m_done = true;
    delete m_run;
}

int OutputContentCheck::limitFor(qint64 bytes)
{
    // Bytes divided by 20,000 give milliseconds: 2 GB adds 100 seconds. The addition is capped at
    // one hour, reached at 72 GB, and the cap is applied before the cast so the value fits an int.
    return SourceRead::stallLimitMs() + int(std::min<qint64>(bytes / (20 * 1000), 3600 * 1000));
}

void OutputContentCheck::start()
{
    m_run = new TimedRun(this);
    connect(m_run, &TimedRun::finished, this,
            [this](int code, const QByteArray &out, const QByteArray &err, bool timedOut) {
                m_run->deleteLater();
                if (timedOut) {
                    finish({State::Incomplete, QStringLiteral("could not be read in time"), {}}, false);
                    return;
                }
                if (code != 0) {
                    // Only the first line of the error output goes into the reason shown.
                    const QString why = QString::fromUtf8(err).trimmed().section(QLatin1Char('\n'), 0, 0);
                    finish({State::Incomplete,
                            why.isEmpty() ? QStringLiteral("cannot be read") : QStringLiteral("cannot be read: ") + why,
                            {}},
                           false);
                    return;
                }
                judged(out);
            });
    const QString prober = TimedRun::prober();
    if (prober.isEmpty()) {
        // Put off to the event loop because finished must not be emitted from inside start().
        QTimer::singleShot(0, this, [this] {
            finish({State::Incomplete, QStringLiteral("ffprobe is not installed"), {}}, false);
        });
        return;
    }
    m_run->start(prober, StreamTable::proberArguments(m_output, true), limitFor(QFileInfo(m_output).size()));
}

void OutputContentCheck::judged(const QByteArray &json)
{
    if (m_done)
        return;
    m_verdict = OutputContentRule::judge(m_clip, StreamTable::parse(json), m_fingerprint);
    // A file that already failed on its streams is not worth the long decode.
    if (!m_verdict.converted() || !m_decode) {
        finish(m_verdict, false);
        return;
    }
    // The sound mapping ends in a question mark, so a file without sound still passes, while one
    // without pictures fails. The file: prefix keeps a colon in the path from being read as a
    // protocol name.
    m_run = new TimedRun(this);
    connect(m_run, &TimedRun::finished, this,
            [this](int code, const QByteArray &, const QByteArray &err, bool timedOut) {
                m_run->deleteLater();
                decodeFinished(code, err, timedOut);
            });
    // Every picture and sound, decoded and thrown away; the progress lines
    // keep the silence limit from firing while a long file decodes.
    m_run->start(TimedRun::encoder(),
                 {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-xerror"), QStringLiteral("-progress"), QStringLiteral("pipe:1"),
                  QStringLiteral("-stats_period"), QStringLiteral("1"), QStringLiteral("-i"),
                  QStringLiteral("file:") + m_output, QStringLiteral("-map"), QStringLiteral("0:v"),
                  QStringLiteral("-map"), QStringLiteral("0:a?"), QStringLiteral("-f"), QStringLiteral("null"),
                  QStringLiteral("-")},
                 limitFor(0));
}

void OutputContentCheck::decodeFinished(int exitCode, const QByteArray &err, bool timedOut)
{
    if (timedOut) {
        finish({State::Incomplete, QStringLiteral("could not be decoded in time"), {}}, false);
        return;
    }
    const QString errors = QString::fromUtf8(err).trimmed();
    // The run logs at error level, so any text on its error output is a decoding error and fails
    // the file even when the exit code is 0.
    if (exitCode != 0 || !errors.isEmpty()) {
        Verdict v{State::Incomplete, QStringLiteral("does not decode without errors"), {}};
        if (!errors.isEmpty()) {
            // "[aac @ 0x55...] channel element 2.14 is not allocated": the decoder's words without its address.
            static const QRegularExpression address(QStringLiteral("^\\[(\\S+) @ 0x[0-9a-f]+\\] "));
            // The address can differ from run to run; without it the same fault gives the same
            // text, here "aac: channel element 2.14 is not allocated".
            v.detail += QStringLiteral(": ") + errors.section(QLatin1Char('\n'), 0, 0).replace(address, QStringLiteral("\\1: "));
        }
        finish(v, false);
        return;
    }
    // A clean decode adds nothing to the verdict itself: the one from the streams is passed on,
    // with its content hash, and marked as decoded.
    finish(m_verdict, true);
}

void OutputContentCheck::finish(Verdict v, bool decoded)
{
    if (m_done)
        return;
    m_done = true;
    qCDebug(lcContent) << "content check" << m_output << int(v.state) << v.detail << "decoded" << decoded;
    emit finished(v, decoded);
}
