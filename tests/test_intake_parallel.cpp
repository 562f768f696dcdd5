// SPDX-License-Identifier: GPL-3.0-or-later
// Files examined several at once: answers are applied in the given order
// whatever order the probes end in, a card file is not read before its
// question has been answered, Cancel ends the probes still running, and the
// table is told about single rows only. The window's batch and reelvane-cli.
#include "AppDelegate.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "IntakeWindow.h"
#include "ScopedEnvironment.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"
#include "intake/IntakeBatch.h"
#include "ui_MainWindow.h"

#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <sys/stat.h>

using TestSupport::fixture;

namespace {
// Records every question into the batch's trace, and can look around first.
struct TracingPrompter : ScriptedPrompter {
    QStringList *trace = nullptr;
    std::function<void()> beforeAnswer;
    qint64 popUpMesg(const QStringList &request) override
    {
        if (trace)
            *trace << QStringLiteral("ask ") + request.first();
        if (beforeAnswer)
            beforeAnswer();
        return ScriptedPrompter::popUpMesg(request);
    }
    QStringList popUpMesgWithCheckBox(const QStringList &request) override
    {
        if (trace)
            *trace << QStringLiteral("ask ") + request.first();
        if (beforeAnswer)
            beforeAnswer();
        return ScriptedPrompter::popUpMesgWithCheckBox(request);
    }
};

struct Window {
    TracingPrompter prompter;
    QTemporaryDir docs;
    AppDelegate app{prompter, docs.path()};
    QString removableFolder; // files in here count as being on an SD card
    QString encoder = QStringLiteral("ffmpeg");
    QStringList trace;       // every signal of the batch and the job list, in order

    Window()
    {
        TestSupport::startIntakeWindow(app, removableFolder);
        app.intake()->encoderPath = [this] { return encoder; };
    }
    JobList &jobs() { return app.fileInfoArr(); }
    QString counter() { return app.window()->ui()->fileList->text(); }

    void traceSignals()
    {
        prompter.trace = &trace;
        IntakeBatch *b = app.intake();
        QObject::connect(b, &IntakeBatch::progress, [this](int c, int t) { trace << QStringLiteral("progress %1/%2").arg(c).arg(t); });
        QObject::connect(b, &IntakeBatch::rowsChanged, [this] { trace << "rowsChanged"; });
        QObject::connect(b, &IntakeBatch::counterChanged, [this] { trace << "counter " + counter(); });
        QObject::connect(b, &IntakeBatch::finished, [this] { trace << "finished"; });
        QObject::connect(b, &IntakeBatch::questionOpening, [this] { trace << "questionOpening"; });
        QObject::connect(b, &IntakeBatch::questionClosed, [this] { trace << "questionClosed"; });
        QObject::connect(b, &IntakeBatch::fileUnreadable, [this](const QString &p, const QString &reason) {
            trace << "unreadable " + QFileInfo(p).fileName() + " " + reason;
        });
        QObject::connect(&jobs(), &JobList::inserted, [this](int row) { trace << QStringLiteral("inserted %1").arg(row); });
        QObject::connect(&jobs(), &JobList::removed, [this](int row) { trace << QStringLiteral("removed %1").arg(row); });
        QObject::connect(&jobs(), &JobList::rowChanged, [this](int row) {
            const FileInfo &r = jobs().at(row).record;
            trace << QStringLiteral("changed %1 %2 %3 %4 %5").arg(row).arg(r.id).arg(r.duration, r.audio, r.video);
        });
    }
    bool add(const QStringList &files) { return TestSupport::addThroughDialog(app, files); }
    QStringList rows()
    {
        QStringList out;
        for (const JobRow &r : jobs().rows())
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(r.record.id).arg(r.record.name, r.record.duration,
                                                                         r.resolutionForTable, r.record.audio);
        return out;
    }
};

// An encoder that logs each file it is asked to read ("start NAME", "end NAME")
// and, with hold, keeps the file named *first* from ending until the file
// named *last* has ended: the later files finish first on any machine.
QString loggingEncoder(const QTemporaryDir &dir, bool hold)
{
    const QByteArray log = QFile::encodeName(dir.filePath("probes.log"));
    QByteArray body = "log='" + log + "'\nname=$(basename \"$2\")\necho \"start $name\" >> \"$log\"\n";
    if (hold)
        body += "case \"$name\" in *first*) i=0\n"
                "  while [ ! -e \"$log.last-done\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done;;\nesac\n";
    body += "ffmpeg \"$@\"; status=$?\n"
            "case \"$name\" in *last*) : > \"$log.last-done\";; esac\n"
            "echo \"end $name\" >> \"$log\"\nexit $status\n";
    return TestSupport::writeShellScript(dir.filePath(hold ? "ffmpeg-hold" : "ffmpeg-plain"), body);
}

QStringList logLines(const QTemporaryDir &dir)
{
    QFile f(dir.filePath("probes.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Copies of the fixtures under names the encoder script can tell apart.
QStringList namedCopies(const QTemporaryDir &dir, const QList<QPair<QString, QString>> &copies)
{
    QStringList out;
    for (const auto &[source, name] : copies) {
        const QString to = dir.filePath(name);
        if (!QFile::exists(to))
            QFile::copy(fixture(source), to);
        out << to;
    }
    return out;
}
}

class IntakeParallelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::installTexts(); }

    // The first file's answer comes last; ids, rows, both notices, the counter
    // and every signal come exactly as when the files are examined one by one.
    void answersAppliedInTheGivenOrder()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("3-pipe.MP4");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QStringList files = namedCopies(dir, {{"hevc_640x480.MP4", "1-first.MP4"}, {"h264.MP4", "2-h264.MP4"}});
        files << fifo;
        files += namedCopies(dir, {{"hevc_1280x720.MP4", "4-hevc.MP4"}, {"notes.MP4", "5-notes.MP4"},
                                   {"hevc_pcm.MOV", "6-pcm.MOV"}, {"hevc_1920x1080.MP4", "7-last.MP4"}});

        QStringList oneByOne;
        QStringList oneByOneRows;
        {
            const TestSupport::ScopedEnvironment jobs("REELVANE_PROBE_JOBS", "1");
            Window w;
            w.encoder = loggingEncoder(dir, false);
            w.traceSignals();
            QVERIFY(w.add(files));
            oneByOne = w.trace;
            oneByOneRows = w.rows();
            const QStringList log = logLines(dir);
            QCOMPARE(log.first(), QStringLiteral("start 1-first.MP4"));
            QCOMPARE(log.at(1), QStringLiteral("end 1-first.MP4"));
        }
        QFile::remove(dir.filePath("probes.log"));
        QFile::remove(dir.filePath("probes.log.last-done"));

        const TestSupport::ScopedEnvironment jobs("REELVANE_PROBE_JOBS", "8");
        Window w;
        w.encoder = loggingEncoder(dir, true);
        w.traceSignals();
        QVERIFY(w.add(files));
        const QStringList log = logLines(dir);
        // Examined side by side: the last file ended before the first one did.
        QVERIFY2(log.indexOf("end 7-last.MP4") >= 0 && log.indexOf("end 7-last.MP4") < log.indexOf("end 1-first.MP4"),
                 qPrintable(log.join(", ")));
        QCOMPARE(w.trace, oneByOne);
        QCOMPARE(w.rows(), oneByOneRows);
        QCOMPARE(w.rows(), (QStringList{"1 1-first.MP4 00:00:02.00 640x480 AAC", "4 4-hevc.MP4 00:00:01.00 1280x720 AAC",
                                        "6 6-pcm.MOV 00:00:02.00 640x480 PCM -> AAC",
                                        "7 7-last.MP4 00:00:01.00 1920x1080 AAC"}));
        QCOMPARE(w.prompter.asked.size(), 2); // not HEVC, then the unreadable pipe
        QCOMPARE(w.prompter.asked.first().first().section('\n', 0, 0), getLocalString("IDS_TXT_UNSUPPORTED"));
        QVERIFY(w.prompter.asked.last().first().contains("3-pipe.MP4: " + getLocalString("IDS_TXT_SOURCE_IS_PIPE")));
        QCOMPARE(w.counter(), QStringLiteral("Files  (4)"));
        QCOMPARE(w.app.state().itemId, 7);
    }

    // A card file is read only once its question has been answered; files on
    // a fixed disk before it may already have been read, files after it wait.
    void cardFileReadOnlyAfterItsAnswer()
    {
        QTemporaryDir dir;
        QTemporaryDir card;
        const QStringList fixed = namedCopies(dir, {{"hevc_640x480.MP4", "fixed-a.MP4"}, {"hevc_1280x720.MP4", "fixed-b.MP4"}});
        const QStringList onCard = namedCopies(card, {{"hevc_silent.MP4", "card-a.MP4"}, {"hevc_1920x1080.MP4", "card-b.MP4"}});
        const TestSupport::ScopedEnvironment jobs("REELVANE_PROBE_JOBS", "8");
        Window w;
        w.removableFolder = card.path();
        w.encoder = loggingEncoder(dir, false);
        QList<QStringList> readWhenAsked;
        w.prompter.beforeAnswer = [&] {
            QStringList started;
            for (const QString &line : logLines(dir))
                if (line.startsWith("start "))
                    started << line.mid(6);
            started.sort();
            readWhenAsked << started;
        };
        w.prompter.push(1001);
        w.prompter.push(1001);
        QVERIFY(w.add({fixed.at(0), onCard.at(0), fixed.at(1), onCard.at(1)}));
        QCOMPARE(readWhenAsked, (QList<QStringList>{{"fixed-a.MP4"}, {"card-a.MP4", "fixed-a.MP4", "fixed-b.MP4"}}));
        QCOMPARE(w.jobs().size(), 4);

        // Cancel on the card's question: nothing after it is read or added.
        QFile::remove(dir.filePath("probes.log"));
        readWhenAsked.clear();
        w.prompter.push(1000);
        QVERIFY(w.add({fixed.at(0), onCard.at(0), fixed.at(1)}));
        QCOMPARE(readWhenAsked, (QList<QStringList>{{"fixed-a.MP4"}}));
        QTRY_COMPARE(logLines(dir).size(), 2); // the first file's start and end only
        QCOMPARE(w.jobs().size(), 5);
        QCOMPARE(w.app.state().itemId, 6);
    }

    // Cancel on the examining dialog while several probes run: they all end,
    // and no file from the cancel point on gets a row.
    void cancelEndsRunningProbes()
    {
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids");
        const QString script = TestSupport::writeShellScript(dir.filePath("ffmpeg"),
            "case \"$2\" in *hang*) echo $$ >> '" + QFile::encodeName(pids) + "'; exec sleep 30;; esac\nexec ffmpeg \"$@\"\n");
        const QStringList files = namedCopies(dir, {{"hevc_640x480.MP4", "1.MP4"}, {"hevc_silent.MP4", "2-hang.MP4"},
                                                    {"hevc_silent.MP4", "3-hang.MP4"}, {"hevc_silent.MP4", "4-hang.MP4"},
                                                    {"hevc_silent.MP4", "5-hang.MP4"}, {"hevc_1280x720.MP4", "6.MP4"}});
        const TestSupport::ScopedEnvironment jobs("REELVANE_PROBE_JOBS", "3");
        Window w;
        w.encoder = script;
        w.app.chooseFiles = [files](const QString &) { return files; };
        w.app.addData();
        QProgressDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }, 20000));
        auto running = [&] {
            QFile f(pids);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
        };
        QTRY_COMPARE(running().size(), 3); // files 2 to 4, the limit
        // Once the first file's own probe has answered, the batch waits at the second.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->labelText(), QStringLiteral("Examining 2 of 6"), 30000);
        QPushButton *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
        QTRY_VERIFY(!w.app.intake()->isRunning());
        for (const QString &pid : running())
            QTRY_VERIFY2(::kill(pid.toInt(), 0) != 0, qPrintable("probe still running: " + pid));
        QCOMPARE(w.rows(), (QStringList{"1 1.MP4 00:00:02.00 640x480 AAC"}));
        QCOMPARE(w.app.state().itemId, 2);
        QCOMPARE(w.counter(), QStringLiteral("Files  (1)"));
        QCOMPARE(running().size(), 3); // nothing was started after the Cancel
    }

    // Adding to a table with rows: each answer is its own row's insert, change
    // or removal; the rows already there are not touched and nothing is reset.
    void tableToldAboutSingleRows()
    {
        Window w;
        QVERIFY(w.add({fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4")}));
        JobTableModel *model = w.app.tableModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QStringList wideChanges;
        int rowChanges = 0;
        connect(model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
            if (!w.app.intake()->isRunning())
                return; // the batch is over
            if (from.row() != to.row() || from.row() < 2)
                wideChanges << QStringLiteral("%1-%2").arg(from.row()).arg(to.row());
            else
                ++rowChanges;
        });
        QVERIFY(w.add({fixture("hevc_1920x1080.MP4"), fixture("h264.MP4"), fixture("hevc_pcm.MOV")}));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(wideChanges, QStringList());
        QVERIFY(rowChanges >= 3);
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 3); // the H.264 file's own row
        QCOMPARE(model->rowCount(), 4);
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, JobTableModel::ColName).data().toString() + " "
                         + model->index(r, JobTableModel::ColDuration).data().toString() + " "
                         + model->index(r, JobTableModel::ColAudio).data().toString();
        QCOMPARE(shown, (QStringList{"hevc_640x480.MP4 00:00:02.00 AAC", "hevc_1280x720.MP4 00:00:01.00 AAC",
                                     "hevc_1920x1080.MP4 00:00:01.00 AAC", "hevc_pcm.MOV 00:00:02.00 PCM -> AAC"}));
    }

    // reelvane-cli probe: one line per file in the given order, though the
    // first file's probe ends last.
    void cliLinesInTheGivenOrder()
    {
        QTemporaryDir dir;
        const QStringList files = namedCopies(dir, {{"hevc_640x480.MP4", "1-first.MP4"}, {"h264.MP4", "2-h264.MP4"},
                                                    {"hevc_1280x720.MP4", "3-last.MP4"}});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("REELVANE_FFMPEG", loggingEncoder(dir, true));
        env.insert("REELVANE_PROBE_JOBS", "4");
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/reelvane-cli", QStringList{"probe"} + files);
        QVERIFY(p.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        const QStringList log = logLines(dir);
        QVERIFY2(log.indexOf("end 3-last.MP4") >= 0 && log.indexOf("end 3-last.MP4") < log.indexOf("end 1-first.MP4"),
                 qPrintable(log.join(", ")));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).contains("1-first.MP4") && lines.at(0).contains("640x480"), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains("2-h264.MP4") && lines.at(1).contains("h264"), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).contains("3-last.MP4") && lines.at(2).contains("1280x720"), qPrintable(lines.at(2)));
        QCOMPARE(p.exitCode(), 1); // one file refused
    }
};

QTEST_MAIN(IntakeParallelTest)
#include "test_intake_parallel.moc"
