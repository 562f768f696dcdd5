#include "OutputVerifier.h"

#include "JobRecord.h"
#include "OutputMarkers.h"
#include "RunState.h"
#include "SecondsRule.h"
#include "intake/ProbeParser.h"
#include "platform/ChildProcess.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcVerify, "reelvane.engine.verify")

OutputVerifier::OutputVerifier(QString program, QString path, Expectation expected, QObject *parent)
    : QObject(parent), m_program(std::move(program)), m_path(std::move(path)), m_expected(std::move(expected))
{
    ChildProcess::prepare(m_process, m_program, {QStringLiteral("-hide_banner"), QStringLiteral("-i"), m_path});
    connect(&m_timeout, &RunnableTimeout::expired, this, [this] {
        qCWarning(lcVerify) << "output check timed out" << m_path;
        m_process.kill();
        done({Problem::TimedOut, QStringLiteral("no answer within %1 s").arg(m_timeoutMs / 1000.0),
              QString::fromUtf8(m_output)});
    });
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_output += m_process.readAllStandardError(); });
    connect(&m_process, &QProcess::finished, this, [this] {
        m_output += m_process.readAllStandardError();
        done(judge(QString::fromUtf8(m_output), m_path, m_expected));
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done({Problem::Unreadable, QStringLiteral("the encoder could not be started to check the file"), {}});
    });
}

OutputVerifier::~OutputVerifier()
{
    cancel();
}

int OutputVerifier::defaultTimeoutMs()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("REELVANE_VERIFY_TIMEOUT_MS", &ok);
    return ok && fromEnv > 0 ? fromEnv : kTimeoutMs;
}

void OutputVerifier::start()
{
    m_timeout.start(m_timeoutMs);
    m_process.start();
    m_timeout.watch(m_process.processId());
}

void OutputVerifier::cancel()
{
    m_done = true;
    m_timeout.stop();
    if (m_process.state() != QProcess::NotRunning) {
        disconnect(&m_process, nullptr, this, nullptr);
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void OutputVerifier::done(Verdict verdict)
{
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    qCDebug(lcVerify) << "output check" << m_path << (verdict.ok() ? "passed" : "failed:") << verdict.detail;
    emit finished(verdict);
}

double OutputVerifier::tolerance(double seconds)
{
    return std::max(0.5, 0.01 * seconds);
}

OutputVerifier::Verdict OutputVerifier::judge(const QString &probeOutput, const QString &path, const Expectation &expected)
{
    Verdict v;
    v.output = probeOutput;
    // The file's own name is echoed; only what the encoder says about its content counts.
    const QString text = OutputMarkers::maskEchoedPaths(probeOutput, {path});
    FileInfo found;
    RunState scratch;
    if (ProbeParser::durationTag(text) < 0 || ProbeParser::videoTag(text) < 0) {
        const QStringList problems = OutputMarkers::problemLines(probeOutput, {});
        v.problem = Problem::Unreadable;
        v.detail = problems.isEmpty() ? QStringLiteral("no video stream found") : problems.join(QStringLiteral("; "));
        return v;
    }
    ProbeParser::takeDuration(text, found);
    ProbeParser::takeVideoCodec(text, found, scratch);
    // The codec text reads ": H264 (HIGH) (AVC1 / ...)": the codec is its first word.
    QString codec = scratch.videoCodec.trimmed();
    while (codec.startsWith(QLatin1Char(':')))
        codec = codec.mid(1).trimmed();
    codec = codec.section(QLatin1Char(' '), 0, 0);
    if (codec != QLatin1String("H264")) {
        v.problem = Problem::NotH264;
        v.detail = QStringLiteral("video stream is %1").arg(codec.toLower());
        return v;
    }
    const ProbeParser::FrameSize size = ProbeParser::frameSize(text);
    const QString sizeText = QStringLiteral("%1x%2").arg(size.width).arg(size.height);
    const QString wanted = QStringLiteral("%1x%2")
                               .arg(ProbeParser::integerValue(expected.resolution.section(QLatin1Char('x'), 0, 0)))
                               .arg(ProbeParser::integerValue(expected.resolution.section(QLatin1Char('x'), 1, 1)));
    if (sizeText != wanted) {
        v.problem = Problem::WrongSize;
        v.detail = QStringLiteral("frame size %1, expected %2").arg(sizeText, wanted);
        return v;
    }
    if (expected.seconds > 0) {
        if (found.duration == NONE_TEXT || !found.duration.at(0).isDigit()) {
            v.problem = Problem::WrongLength;
            v.detail = QStringLiteral("length unknown, expected %1 s").arg(expected.seconds, 0, 'f', 2);
            return v;
        }
        const double seconds = SecondsRule::secondsOf(found.duration);
        v.seconds = seconds;
        if (expected.shorterAllowed && seconds > 0 && seconds <= expected.seconds + tolerance(expected.seconds)) {
            v.detail = QStringLiteral("H.264 %1, length %2 of %3 s").arg(sizeText, found.duration).arg(expected.seconds, 0, 'f', 2);
            return v;
        }
        if (std::fabs(seconds - expected.seconds) > tolerance(expected.seconds)) {
            v.problem = Problem::WrongLength;
            v.detail = QStringLiteral("length %1 s, expected %2 s").arg(seconds, 0, 'f', 2).arg(expected.seconds, 0, 'f', 2);
            return v;
        }
    }
    v.detail = QStringLiteral("H.264 %1, length %2").arg(sizeText, found.duration);
    return v;
}
