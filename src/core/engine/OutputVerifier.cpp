#include "OutputVerifier.h"

#include "H264Level.h"
#include "Mp4AvcConfig.h"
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
        Verdict verdict = judge(QString::fromUtf8(m_output), m_path, m_expected);
        noteLevel(verdict);
        done(std::move(verdict));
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

void OutputVerifier::noteLevel(Verdict &verdict) const
{
    if (!verdict.ok() || m_done)
        return;
    const std::optional<Mp4AvcConfig::Declared> declared = Mp4AvcConfig::read(m_path);
    const QString rate = verdict.bitRateKbps < 0 ? QStringLiteral("unknown") : QStringLiteral("%1 kb/s").arg(verdict.bitRateKbps);
    if (!declared) {
        qCInfo(lcVerify) << "output" << m_path << "declares no level that could be read; bit rate over the file" << rate;
        verdict.detail += QStringLiteral(", level unknown");
        return;
    }
    verdict.levelIdc = declared->levelIdc;
    const QString level = Mp4AvcConfig::levelName(declared->levelIdc);
    verdict.detail += QStringLiteral(", level %1").arg(level);
    qCInfo(lcVerify).noquote() << "output" << m_path << "declares level" << level << "profile" << declared->profileIdc
                               << "- bit rate over the file" << rate;
    if (const H264Level *limits = H264Levels::byIdc(declared->levelIdc);
        limits && verdict.bitRateKbps > limits->maxBitRateKbps)
        qCWarning(lcVerify).noquote() << "output" << m_path << "averages" << rate << "- more than level" << level << "allows:"
                                      << limits->maxBitRateKbps << "kb/s";
}

qint64 OutputVerifier::fileBitRateKbps(const QString &probeOutput)
{
    const qsizetype tag = ProbeParser::durationTag(probeOutput);
    if (tag < 0)
        return -1;
    qsizetype end = probeOutput.indexOf(QLatin1Char('\n'), tag);
    if (end < 0)
        end = probeOutput.size();
    const QStringView line = QStringView(probeOutput).mid(tag, end - tag);
    const qsizetype at = line.indexOf(QLatin1String("bitrate:"));
    if (at < 0)
        return -1;
    const QStringView value = line.mid(at + 8).trimmed();
    if (value.isEmpty() || !value.at(0).isDigit())
        return -1; // "N/A"
    return ProbeParser::integerValue(value);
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
    v.bitRateKbps = fileBitRateKbps(text);
    v.detail = QStringLiteral("H.264 %1, length %2").arg(sizeText, found.duration);
    if (v.bitRateKbps >= 0)
        v.detail += QStringLiteral(", %1 kb/s over the file").arg(v.bitRateKbps);
    return v;
}
