// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineHarness.h"

#include "intake/ProbeParser.h"
#include "ResolutionOffer.h"

#include "LocalizedStrings.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace TestSupport {

// Sets up a conversion engine with rows, files and encoder settings for a test, and waits for what
// it does. probe reads a clip's properties from the ffmpeg on the PATH; makeJobRow and the add
// functions turn such values into rows of jobs, which the engine is built over. The engine asks
// the harness for its folder and options through callbacks, and its signals are counted there. The
// wait helpers keep the event loop running, so the engine can go on while the test waits for a
// row, a process or the end of a run.
ClipInfo probe(const QString &path)
{
    QProcess p;
    // ffmpeg prints its description of the input on standard error, so both channels are read as
    // one.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path});
    // The exit code is not looked at: with no output file named, ffmpeg ends with an error even
    // after describing the clip.
    p.waitForFinished(20000);
    ClipInfo info;
    info.raw = QString::fromUtf8(p.readAll());
    // The path is echoed first; read the stream lines only.
    const QString text = info.raw.mid(info.raw.indexOf(QStringLiteral("Duration:")));
    // "Duration: N/A" does not match and becomes "None", as does a file that could not be read.
    const QRegularExpressionMatch d = QRegularExpression(QStringLiteral("Duration: (\\d\\d:\\d\\d:\\d\\d\\.\\d\\d)")).match(text);
    info.duration = d.hasMatch() ? d.captured(1) : QStringLiteral("None");
    const QRegularExpressionMatch a = QRegularExpression(QStringLiteral("Audio: (\\w+)")).match(text);
    info.audioCodec = a.hasMatch() ? a.captured(1) : QString();
    info.audio = info.audioCodec == QLatin1String("aac") ? QStringLiteral("AAC") : QStringLiteral("None");
    // The size must follow a comma and have at least two digits before the x. In "Video: h264
    // (avc1 / 0x31637661), yuv420p, 640x480" the tag 0x31637661 is passed over, giving h264, 640
    // and 480. The dot does not cross a line end, so codec and size come from one stream line.
    const QRegularExpressionMatch v = QRegularExpression(QStringLiteral("Video: (\\w+).*?, (\\d{2,5})x(\\d{2,5})")).match(text);
    if (v.hasMatch()) {
        info.videoCodec = v.captured(1);
        info.width = v.captured(2).toInt();
        info.height = v.captured(3).toInt();
    }
    return info;
}

QString fakeEncoderPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/fake_ffmpeg");
}

void useRealEncoder()
{
    // The environment belongs to the whole test process and is inherited by the programs it
    // starts, so a fake set by an earlier test has to be removed here.
    qunsetenv("REELVANE_FFMPEG");
    qunsetenv("FAKE_FFMPEG_SCRIPT");
    qunsetenv("FAKE_FFMPEG_SCRIPT_DIR");
    qunsetenv("FAKE_FFMPEG_LOG");
}

void useFakeEncoder(const QString &scriptPath, const QString &scriptDir, const QString &logPath)
{
    // Where the fake notes what it made, so its look at an output can tell; gone with the test.
    static QTemporaryDir infoDir;
    qputenv("FAKE_FFMPEG_INFO_DIR", infoDir.path().toLocal8Bit());
    qputenv("REELVANE_FFMPEG", fakeEncoderPath().toLocal8Bit());
    qputenv("FAKE_FFMPEG_SCRIPT", scriptPath.toLocal8Bit());
    // An empty argument unsets its variable, or the folder or log of an earlier call would stay in
    // force.
    if (scriptDir.isEmpty())
        qunsetenv("FAKE_FFMPEG_SCRIPT_DIR");
    else
        qputenv("FAKE_FFMPEG_SCRIPT_DIR", scriptDir.toLocal8Bit());
    if (logPath.isEmpty())
        qunsetenv("FAKE_FFMPEG_LOG");
    else
        qputenv("FAKE_FFMPEG_LOG", logPath.toLocal8Bit());
}

QString writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
    return path;
}

char processState(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The second field is the program name in parentheses, which may itself hold spaces and
    // parentheses. In "12 (a) b) S 1" only the last ')' ends the name, and the state S stands two
    // characters after it.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : 0;
}

QString FakeFiles::source(const QString &name)
{
    QDir().mkpath(dir.filePath("src"));
    // The content is no real movie, so probe finds no streams in it; rows for such files get their
    // fields through addRow.
    return writeFile(dir.filePath("src/" + name), "movie");
}

QString FakeFiles::script(const QString &name, const QString &text)
{
    QDir().mkpath(dir.filePath("scripts"));
    return writeFile(dir.filePath("scripts/" + name), text);
}

QString FakeFiles::scriptDir(const QString &name)
{
    const QString path = dir.filePath("scripts/" + name);
    QDir().mkpath(path);
    return path;
}

bool waitConverting(EngineHarness &h, qint32 id, int ms)
{
    return QTest::qWaitFor([&] {
        // The row is looked up by id at each poll, since its position can change, or the row go,
        // while events are processed.
        const int row = h.rowOf(id);
        return row >= 0 && h.jobs.at(row).progress.statusString == STATCR;
    }, ms);
}

bool waitStatus(EngineHarness &h, qint32 id, const QString &status, int ms)
{
    return QTest::qWaitFor([&] { return h.rowOf(id) >= 0 && h.status(h.rowOf(id)) == status; }, ms);
}

bool waitGone(qint64 pid, int ms)
{
    // A child that has ended stays in /proc as 'Z' until its parent collects it, so that state
    // counts as gone too.
    return QTest::qWaitFor([&] { return processState(pid) == 0 || processState(pid) == 'Z'; }, ms);
}

QString summaryMessage(int converted, int skipped, int failed)
{
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the order
    // converted, skipped, failed, wherever a translation puts the markers.
    return getLocalString("IDS_TXT_POPUP_OPERATION_SUCCESSFUL") + QLatin1Char('\n')
        + getLocalString("IDS_TXT_POPUP_RUN_COUNTS").arg(converted).arg(skipped).arg(failed);
}

QString stoppedMessage(int converted, int failed, int notConverted)
{
    return getLocalString("IDS_TXT_POPUP_RUN_STOPPED").arg(converted).arg(failed).arg(notConverted);
}

int countAsked(const ScriptedPrompter &p, const QString &firstLine)
{
    int n = 0;
    // Only the message's first line is compared, so "A\nB" counts for "A". The comparison adds 1
    // or 0.
    for (const QStringList &q : p.asked)
        n += q.at(0).section('\n', 0, 0) == firstLine;
    return n;
}

EngineHarness::EngineHarness()
{
    installTexts();
    outDir = out.path();
    choices = std::make_unique<ProfileChoices>();
    state.fileListStr = QStringLiteral("Files");
    EngineHost host;
    // The callbacks read the members at each call, so a test can change outDir or a flag after
    // construction. They hold this, so the harness must stay where it was built.
    host.outputFolderFieldText = [this] { return outDir; };
    host.outputFolderPath = [this] { return outDir; };
    host.openFolderWhenFinished = [this] { return openFolderTicked; };
    host.keepMetadata = [this] { return keepMetadata; };
    engine = std::make_unique<ConversionEngine>(jobs, state, *choices, prompter, host);
    QObject::connect(engine.get(), &ConversionEngine::openFolderRequested,
                     [this](const QString &folder) { openedFolders.append(folder); });
    QObject::connect(engine.get(), &ConversionEngine::controlsEnabledChanged, [this](bool enabled) {
        ++(enabled ? controlsUnlocked : controlsLocked);
    });
    // The spy starts at zero together with runEndsSeen; waitForRunEnd compares the two.
    runEnded = std::make_unique<QSignalSpy>(engine.get(), &ConversionEngine::runEnded);
}

// The reset has to be explicit: openedFolders and the counters are declared after engine and would
// be destroyed before it, while the connected lambdas still write to them.
EngineHarness::~EngineHarness()
{
    engine.reset(); // ends every encoder before the output folder goes
}

JobRow makeJobRow(const ProfileChoices &choices, qint32 id, const QString &sourcePath, const QString &outputFolder,
                  const QString &duration, const QString &audio, const QString &resolution, int profileIndex,
                  qint32 resolutionId)
{
    JobRow row;
    FileInfo &r = row.record;
    r.id = id;
    // For "/a/b/clip.mov" and the folder "/out", the name is "clip.mov" and the output path
    // "/out/clip.mov".
    r.name = sourcePath.section(QLatin1Char('/'), -1);
    r.srcpath = sourcePath;
    r.path = outputFolder + QLatin1Char('/') + r.name;
    r.audio = audio;
    r.video = QStringLiteral("HEVC");
    r.duration = duration;
    r.profile = choices.comboBoxItems.value(profileIndex);
    r.profileForCol = r.cmb = choices.cmbItems.value(profileIndex);
    r.progress = getLocalString("IDS_TXT_STATUS_WAITING");
    r.resolutionID = resolutionId;
    r.resolution = resolution;
    // Converted whatever was converted before: the tests of names, conflicts
    // and the encoder's protocol convert one clip many times. The tests of
    // sources converted before clear it.
    r.convertAgain = true;
    // The row holds its own copies of the profile and resolution beside those in the record; both
    // are set alike.
    row.cmb = r.cmb;
    row.resolutionForTable = resolution;
    return row;
}

JobRow &EngineHarness::addRow(const QString &sourcePath, const QString &duration, const QString &audio,
                              const QString &resolution, int profileIndex)
{
    // The counter is raised before use, so each row gets an id one above the last.
    jobs.append(makeJobRow(*choices, qint32(++state.itemId), sourcePath, outDir, duration, audio, resolution, profileIndex));
    return const_cast<JobRow &>(jobs.at(jobs.size() - 1));
}

JobRow &EngineHarness::addClip(const QString &sourcePath, int profileIndex, const QString &resolution)
{
    const ClipInfo info = probe(sourcePath);
    const qint32 resolutionId = ProfileChoices::resolutionIdForFrameSize(info.width, info.height);
    const QString chosen = resolution.isEmpty() ? choices->getDefaultResolution(resolutionId) : resolution;
    JobRow &row = addRow(sourcePath, info.duration, info.audio, chosen, profileIndex);
    // addRow leaves the default resolution id in the record, so the one found from the frame size
    // replaces it here, along with the colour tags and frame rate.
    jobs.modify(jobs.size() - 1, [&](JobRow &r) {
        r.record.resolutionID = resolutionId;
        r.record.colour = ProbeParser::colourTags(info.raw);
        r.record.frameRate = ProbeParser::frameRate(info.raw);
    });
    return row;
}

JobRow &EngineHarness::addExaminedClip(const QString &sourcePath)
{
    const ClipInfo info = probe(sourcePath);
    // The placeholders stand only until the parser fills the record just below; the resolution
    // follows from the geometry it returns.
    JobRow &row = addRow(sourcePath, NONE_TEXT, NONE_TEXT, QString());
    jobs.modify(jobs.size() - 1, [&](JobRow &r) {
        const ProbeParser::Result found = ProbeParser::parse(info.raw, r.record, state);
        const ResolutionOffer offer = ResolutionOffers::offerFor(*choices, found.geometry);
        r.record.resolutionID = offer.id;
        r.resolutionForTable = offer.defaultResolution;
        r.record.resolution = offer.defaultResolution;
        r.record.geometry = found.geometry;
    });
    return row;
}

QStringList EngineHarness::outputFiles() const
{
    // Folders and hidden entries are listed too, so a test also sees what a run left beside its
    // finished files.
    QStringList names = QDir(outDir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

bool EngineHarness::waitForRunEnd(int ms)
{
    // An end that came before the call counts at once: with two ends recorded and one seen, this
    // returns true without waiting. All ends so far are then marked as seen, so two that came
    // together satisfy one call.
    const bool ended = QTest::qWaitFor([&] { return runEnded->count() > runEndsSeen; }, ms);
    runEndsSeen = runEnded->count();
    return ended;
}

}
