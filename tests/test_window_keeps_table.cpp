// SPDX-License-Identifier: GPL-3.0-or-later
// The window keeps its waiting rows: they are on disk as soon as they change,
// come back at the next start after a close or a kill (with the choices made
// for them), and a second start of the program hands its files to the open
// window instead of opening another. Real window, real encoder for the probes,
// and the real program where a process has to end.

#include "AppDelegate.h"
#include "WindowRun.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "engine/ConversionEngine.h"
#include "engine/OutputClaim.h"
#include "ui_MainWindow.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "intake/IntakeBatch.h"
#include "table/SavedTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {
QString windowPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/reelvane"); }

QStringList savedPaths(const QString &file)
{
    QStringList paths;
    for (const SavedRow &row : SavedTable::read(file))
        paths << row.path;
    return paths;
}

// One start of the window, in this process, keeping its table in the test's data home.
struct Start : WindowHarness {
    explicit Start(const QString &documents)
        : WindowHarness(documents, OutputFolder::AsStarted,
                        [](AppDelegate &app) {
                            app.volumeQuery = [](const QString &) {
                                VolumeQueryResult r;
                                r.success = true;
                                r.type = QStringLiteral("ext4");
                                return r;
                            };
                        })
    {
        app.keepTable(SavedTable::defaultPath());
        batches = std::make_unique<QSignalSpy>(app.intake(), &IntakeBatch::finished);
    }
    // The start-up offer; true when every batch it began is over.
    bool offer(const QStringList &alsoOpen = {})
    {
        app.offerSavedTable(alsoOpen);
        QCoreApplication::processEvents(); // files given are opened from the event loop
        return settle();
    }
    bool settle()
    {
        return QTest::qWaitFor([&] { return !app.intake()->isRunning(); }, 60000);
    }
    QStringList paths() const
    {
        QStringList out;
        for (const JobRow &row : jobs().rows())
            out << row.record.srcpath;
        return out;
    }
    const JobRow &row(int i) { return jobs().at(i); }
    void close() { app.window()->close(); }

    std::unique_ptr<QSignalSpy> batches;
};

// The real program, with the test's homes and runtime folder.
QProcessEnvironment windowEnvironment(const QString &home)
{
    QProcessEnvironment env = cliEnvironment(home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("REELVANE_UPDATE_CHECK"), QStringLiteral("false"));
    return env;
}
}

class WindowKeepsTableTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QTemporaryDir m_clips;
    QString m_table;

    QString clip(const QString &name) const { return m_clips.filePath(name); }
    // Each case starts with nothing kept, and nothing set aside.
    void forget()
    {
        QFile::remove(m_table);
        const QFileInfo table(m_table);
        for (const QString &name : QDir(table.path()).entryList({table.fileName() + ".unusable*"}, QDir::System | QDir::Files))
            QFile::remove(table.path() + '/' + name);
    }

    // What is put in the kept table's place: a link to a device, a FIFO, a huge
    // sparse file, a link to another file of the user's.
    enum class Hostile { LinkToZero, Fifo, Huge, LinkToUserFile };
    bool plant(Hostile kind, const QString &userFile)
    {
        QDir().mkpath(QFileInfo(m_table).path());
        const QByteArray path = QFile::encodeName(m_table);
        switch (kind) {
        case Hostile::LinkToZero: return ::symlink("/dev/zero", path.constData()) == 0;
        case Hostile::Fifo: return ::mkfifo(path.constData(), 0600) == 0;
        case Hostile::Huge: {
            QFile huge(m_table);
            return huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 30); // sparse: costs no disk
        }
        case Hostile::LinkToUserFile: return ::symlink(QFile::encodeName(userFile).constData(), path.constData()) == 0;
        }
        return false;
    }
    static mode_t typeOf(const QString &path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }

private slots:
    void initTestCase()
    {
        useScratchHome(m_home.path());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
        QDir().mkpath(m_home.filePath("run"));
        QFile::setPermissions(m_home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_home.filePath("run").toLocal8Bit());
        installTexts();
        m_table = SavedTable::defaultPath();
        QVERIFY(m_table.startsWith(m_home.path()));
        // Copies of one clip, each with a file time of its own: distinct sources,
        // so none of them counts as converted before when another one is.
        int minutes = 0;
        for (const char *name : {"a.MP4", "b.MP4", "c.MP4", "d.MP4"}) {
            QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), clip(name)));
            QFile f(clip(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * ++minutes),
                                  QFileDevice::FileModificationTime));
        }
        QVERIFY(QFile::copy(fixture("h264.MP4"), clip("not-hevc.MP4")));
        QVERIFY(QDir().mkpath(clip("card")));
        QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), clip("card/e.MP4")));
    }
    void init() { forget(); }

    void restoredAfterCloseWithTheirChoices()
    {
        QTemporaryDir docs;
        {
            Start first(docs.path());
            QVERIFY(first.offer({clip("a.MP4"), clip("b.MP4"), clip("not-hevc.MP4"), clip("c.MP4")}));
            QCOMPARE(first.paths(), (QStringList{clip("a.MP4"), clip("b.MP4"), clip("c.MP4")}));
            QVERIFY(first.prompter.asked.size() == 1); // the not-HEVC notice; nothing was offered
            // The user unticks b, makes it Normal quality, and gives c another size.
            JobTableModel *model = first.app.tableModel();
            QVERIFY(model->setData(model->index(1, JobTableModel::ColCheck), Qt::Unchecked, Qt::CheckStateRole));
            QVERIFY(model->setData(model->index(1, JobTableModel::ColCmb), first.app.choices().cmbItems.at(2), Qt::EditRole));
            QVERIFY(model->setData(model->index(2, JobTableModel::ColRes), QStringLiteral("320x240"), Qt::EditRole));
            // On disk already, before any close.
            QVERIFY(QTest::qWaitFor([&] { return SavedTable::read(m_table).value(2).resolution == "320x240"; }, 5000));
            first.close();
        }
        const QFileInfo kept(m_table);
        QCOMPARE(kept.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

        Start second(docs.path());
        second.prompter.push(1000); // Restore
        QVERIFY(second.offer({clip("d.MP4"), clip("a.MP4")}));
        QCOMPARE(second.prompter.asked.value(0).value(0), QStringLiteral("Restore the 3 files from last time?"));
        QCOMPARE(second.prompter.asked.value(0).mid(1), (QStringList{"Restore", "Start Empty"}));
        // The rows of last time first, then the files given now; a file among both is there once.
        QCOMPARE(second.paths(), (QStringList{clip("a.MP4"), clip("b.MP4"), clip("c.MP4"), clip("d.MP4")}));
        QCOMPARE(second.row(1).check, 0);
        QCOMPARE(second.row(1).record.profile, second.app.choices().comboBoxItems.at(2));
        QCOMPARE(second.row(1).cmb, second.app.choices().cmbItems.at(2));
        QCOMPARE(second.row(2).resolutionForTable, QStringLiteral("320x240"));
        QCOMPARE(second.row(2).record.resolution, QStringLiteral("320x240"));
        QCOMPARE(second.row(0).check, 1);
        QCOMPARE(second.row(3).check, 1);
        QVERIFY(QTest::qWaitFor([&] { return savedPaths(m_table).size() == 4; }, 5000));
    }

    void startEmptyGivesTheTableUp()
    {
        QVERIFY(SavedTable::write(m_table, {{clip("a.MP4"), {}, {}, true}}));
        QTemporaryDir docs;
        {
            Start start(docs.path());
            start.prompter.push(1001); // Start Empty
            QVERIFY(start.offer());
            QCOMPARE(start.prompter.asked.value(0).value(0), QStringLiteral("Restore the file from last time?"));
            QCOMPARE(start.paths(), QStringList());
            QVERIFY(!QFileInfo::exists(m_table));
        }
        Start next(docs.path());
        QVERIFY(next.offer());
        QCOMPARE(next.prompter.asked.size(), 0);
    }

    // A run killed with a file half converted left its partial: it goes at the
    // start, with either answer, and nothing else in the folder does.
    void startRemovesTheKilledRunsPartial_data()
    {
        QTest::addColumn<qint64>("answer");
        QTest::newRow("Start Empty") << qint64(1001);
        QTest::newRow("Restore") << qint64(1000);
    }
    void startRemovesTheKilledRunsPartial()
    {
        QFETCH(qint64, answer);
        QVERIFY(SavedTable::write(m_table, {{clip("a.MP4"), {}, {}, true}}));
        QTemporaryDir docs, out;
        const QString partial = out.filePath("a_HQ_640x480.partial.mp4");
        const QString converted = out.filePath("b_HQ_640x480.mp4");
        {
            // Claimed as a run claims it, and let go as a killed run lets go.
            PartialClaim claim = PartialClaim::take(partial);
            QVERIFY(claim.isHeld());
            claim.release();
        }
        QVERIFY(QFileInfo::exists(partial));
        QFile other(converted);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("a finished output");
        other.close();
        Start start(docs.path());
        start.app._outputFolderPath = out.path();
        start.prompter.push(answer);
        QVERIFY(start.offer());
        QVERIFY(!QFileInfo::exists(partial));
        QVERIFY(QFileInfo::exists(converted));
    }

    // Files named at start-up are opened whatever the answer about last time's.
    void startEmptyStillOpensTheFilesGiven()
    {
        QVERIFY(SavedTable::write(m_table, {{clip("a.MP4"), {}, {}, true}}));
        QTemporaryDir docs;
        Start start(docs.path());
        start.prompter.push(1001); // Start Empty
        QVERIFY(start.offer({clip("b.MP4")}));
        QVERIFY(QTest::qWaitFor([&] { return start.paths() == QStringList{clip("b.MP4")}; }, 30000));
    }

    // Whatever sits where the table is kept, the window starts: one notice names
    // it and where it went, it is moved aside (a link as a link, never followed),
    // the files given are added, and the table is kept again in a file of its own.
    void hostileKeptFileIsSetAside_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("type");
        QTest::newRow("link to /dev/zero") << int(Hostile::LinkToZero) << "it is a link" << int(S_IFLNK);
        QTest::newRow("fifo") << int(Hostile::Fifo) << "it is not a regular file" << int(S_IFIFO);
        QTest::newRow("1 GiB") << int(Hostile::Huge) << "it is larger than 16 MiB" << int(S_IFREG);
        QTest::newRow("link to a file of the user's") << int(Hostile::LinkToUserFile) << "it is a link" << int(S_IFLNK);
    }
    void hostileKeptFileIsSetAside()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(int, type);
        // A file of the user's that holds a valid table: a link to it is not read, nor written through.
        QTemporaryDir elsewhere;
        const QString userFile = elsewhere.filePath("notes.json");
        QVERIFY(SavedTable::write(userFile, {{clip("c.MP4"), {}, {}, true}}));
        QFile user(userFile);
        QVERIFY(user.open(QIODevice::ReadOnly));
        const QByteArray userBytes = user.readAll();
        user.close();
        QVERIFY(plant(Hostile(kind), userFile));

        QTemporaryDir docs;
        Start start(docs.path());
        QVERIFY(start.offer({clip("a.MP4")}));
        const QString aside = m_table + ".unusable";
        QCOMPARE(start.prompter.asked.size(), 1);
        QCOMPARE(start.prompter.asked.value(0),
                 (QStringList{QStringLiteral("The list of files from last time, %1, was not read: %2. It has been moved to "
                                             "%3, and the window starts with an empty list.")
                                  .arg(m_table, reason, aside),
                              "OK"}));
        QCOMPARE(int(typeOf(aside)), type);
        if (type == S_IFLNK)
            QCOMPARE(QFileInfo(aside).symLinkTarget(), Hostile(kind) == Hostile::LinkToZero ? "/dev/zero" : userFile);
        QCOMPARE(start.paths(), QStringList{clip("a.MP4")});
        QVERIFY(QTest::qWaitFor([&] { return savedPaths(m_table) == QStringList{clip("a.MP4")}; }, 5000));
        QCOMPARE(int(typeOf(m_table)), int(S_IFREG));
        QVERIFY(user.open(QIODevice::ReadOnly));
        QCOMPARE(user.readAll(), userBytes);
    }

    // A kept file that is no table of ours and cannot be moved aside is left as it
    // is, and never written through: the table of this start is not kept.
    void hostileKeptFileThatCannotBeMovedIsLeft()
    {
        QVERIFY(plant(Hostile::LinkToZero, {}));
        // Every name it could be moved to is taken (by files of the user's: none is replaced).
        for (int n = 1; n <= 100; ++n) {
            QFile taken(m_table + (n == 1 ? QStringLiteral(".unusable") : QStringLiteral(".unusable-%1").arg(n)));
            QVERIFY(taken.open(QIODevice::WriteOnly));
            taken.write("mine");
        }
        QTemporaryDir docs;
        {
            Start start(docs.path());
            QVERIFY(start.offer({clip("a.MP4")}));
            QCOMPARE(start.prompter.asked.value(0).value(0),
                     QStringLiteral("The list of files from last time, %1, was not read: it is a link. It could not be "
                                    "moved aside and is left as it is; the window starts with an empty list.")
                         .arg(m_table));
            QCOMPARE(start.paths(), QStringList{clip("a.MP4")});
            QTest::qWait(500); // past the moment the table would have been written
        }
        QCOMPARE(QFileInfo(m_table).symLinkTarget(), QStringLiteral("/dev/zero"));
        QFile first(m_table + ".unusable");
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("mine"));
        QCOMPARE(SavedTable::write(m_table, {{clip("a.MP4"), {}, {}, true}}), false);
    }

    // The real program with a FIFO or a link to /dev/zero as its table: it starts,
    // sets the file aside and ends on SIGTERM (reading the FIFO would hold it
    // before its event loop, where SIGTERM is handled).
    void realWindowStartsPastAHostileKeptFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("fifo") << int(Hostile::Fifo);
        QTest::newRow("link to /dev/zero") << int(Hostile::LinkToZero);
    }
    void realWindowStartsPastAHostileKeptFile()
    {
        QFETCH(int, kind);
        QVERIFY(plant(Hostile(kind), {}));
        QProcess window;
        window.setProcessEnvironment(windowEnvironment(m_home.path()));
        window.start(windowPath(), QStringList());
        QVERIFY(window.waitForStarted());
        const bool setAside = QTest::qWaitFor([&] { return typeOf(m_table + ".unusable") != 0; }, 30000);
        QTest::qWait(300);
        const bool running = window.state() == QProcess::Running;
        ::kill(pid_t(window.processId()), SIGTERM);
        const bool ended = window.waitForFinished(20000);
        if (!ended) {
            window.kill();
            window.waitForFinished(5000);
        }
        const QByteArray errors = window.readAllStandardError();
        QVERIFY2(setAside && running, errors.constData());
        QVERIFY2(ended, "the window did not end on SIGTERM");
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QVERIFY2(!errors.contains("bad_alloc"), errors.constData());
    }

    void restoredAfterAKill()
    {
        // The real program is killed without any chance to save at its end.
        const QStringList files{clip("a.MP4"), clip("b.MP4"), clip("card/e.MP4")};
        QProcess window;
        window.setProcessEnvironment(windowEnvironment(m_home.path()));
        window.start(windowPath(), files);
        QVERIFY(window.waitForStarted());
        const bool kept = QTest::qWaitFor([&] { return savedPaths(m_table).size() == 3; }, 30000);
        ::kill(pid_t(window.processId()), SIGKILL);
        QVERIFY(window.waitForFinished(10000));
        QVERIFY2(kept, qPrintable(savedPaths(m_table).join(' ') + window.readAllStandardError()));

        // b went away meanwhile, and e is on a card, whose question holds the batch up.
        QVERIFY(QFile::rename(clip("b.MP4"), clip("b.moved")));
        QTemporaryDir docs;
        Start start(docs.path());
        start.app.volumeQuery = [](const QString &folder) {
            VolumeQueryResult r;
            r.success = true;
            r.type = QStringLiteral("ext4");
            r.removable = folder.endsWith(QLatin1String("/card"));
            return r;
        };
        start.prompter.push(1000); // Restore
        start.prompter.push(1001); // OK: go on with the card
        // While that question is open the rows before it are back, and the file
        // still keeps the whole earlier table: a crash now would offer all three again.
        QStringList keptDuringQuestion;
        start.prompter.onAsk = [&] {
            if (start.prompter.asked.size() == 2 && start.app.fileInfoArr().size() >= 1) {
                QTest::qWait(500);
                keptDuringQuestion = savedPaths(m_table);
            }
        };
        QVERIFY(start.offer());
        QVERIFY(QFile::rename(clip("b.moved"), clip("b.MP4")));
        QCOMPARE(start.prompter.asked.value(0).value(0), QStringLiteral("Restore the 3 files from last time?"));
        QCOMPARE(keptDuringQuestion, files);
        QCOMPARE(start.paths(), (QStringList{clip("a.MP4"), clip("card/e.MP4")}));
        // The missing file was named to the user, and is no longer offered.
        bool named = false;
        for (const QStringList &box : start.prompter.asked)
            named = named || box.value(0).contains("b.MP4");
        QVERIFY(named);
        QVERIFY(QTest::qWaitFor([&] { return savedPaths(m_table) == QStringList{clip("a.MP4"), clip("card/e.MP4")}; }, 5000));
    }

    void filesOfABusyWindowWait()
    {
        // Files handed over while a batch is being examined join after it.
        QTemporaryDir docs;
        Start start(docs.path());
        QVERIFY(start.offer());
        start.app.addDroppedFiles({clip("a.MP4"), clip("b.MP4")});
        QVERIFY(start.app.intake()->isRunning());
        start.app.openFiles({clip("c.MP4")});
        QVERIFY(QTest::qWaitFor([&] { return start.batches->count() >= 2 && !start.app.intake()->isRunning(); }, 60000));
        QCOMPARE(start.paths(), (QStringList{clip("a.MP4"), clip("b.MP4"), clip("c.MP4")}));

        // Files handed over during a run are added once it is over, not lost.
        QTemporaryDir out;
        start.app.window()->ui()->outputFolderPath->setText(out.path());
        start.app._outputFolderPath = out.path();
        QSignalSpy ended(start.app.windowRun(), &WindowRun::runEnded);
        start.app.window()->ui()->btnConvertFile->click();
        QVERIFY(start.app.state().isConversionRunning);
        bool addedDuringRun = false;
        connect(&start.app.fileInfoArr(), &JobList::inserted, this,
                [&] { addedDuringRun = addedDuringRun || start.app.state().isConversionRunning; });
        start.app.openFiles({clip("d.MP4")});
        // Meanwhile the counter says it waits.
        const QString waiting = getLocalString("IDS_TXT_FILES_WAITING").arg(1);
        QVERIFY2(start.app.window()->ui()->fileList->text().endsWith(waiting),
                 qPrintable(start.app.window()->ui()->fileList->text()));
        QVERIFY(QTest::qWaitFor([&] { return ended.count() > 0; }, 120000));
        QVERIFY(QTest::qWaitFor([&] { return start.paths().contains(clip("d.MP4")) && !start.app.intake()->isRunning(); }, 60000));
        QVERIFY(!start.app.window()->ui()->fileList->text().contains(waiting));
        QCOMPARE(start.paths().count(clip("d.MP4")), 1);
        QVERIFY(!addedDuringRun);
        QCOMPARE(QDir(out.path()).entryList({"*.mp4"}).size(), 3); // the run itself was not disturbed
    }

    void secondStartHandsItsFilesOver()
    {
        const QProcessEnvironment env = windowEnvironment(m_home.path());
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(windowPath(), {clip("a.MP4")});
        QVERIFY(first.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return savedPaths(m_table).size() == 1; }, 30000));

        // A second start, from another folder with a relative name, and one with no files at all.
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(m_clips.path());
        second.start(windowPath(), {"b.MP4"});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QProcess third;
        third.setProcessEnvironment(env);
        third.start(windowPath(), QStringList());
        QVERIFY(third.waitForFinished(20000));
        QCOMPARE(third.exitCode(), 0);

        const bool both = QTest::qWaitFor([&] { return savedPaths(m_table).size() == 2; }, 30000);
        QCOMPARE(first.state(), QProcess::Running);
        ::kill(pid_t(first.processId()), SIGTERM); // the orderly end keeps the table
        QVERIFY(first.waitForFinished(20000));
        QVERIFY2(both, qPrintable(savedPaths(m_table).join(' ')));
        QCOMPARE(savedPaths(m_table), (QStringList{clip("a.MP4"), clip("b.MP4")}));

        // The window is gone: the next start is a window again (its lock is free).
        QProcess again;
        again.setProcessEnvironment(env);
        forget();
        again.start(windowPath(), {clip("c.MP4")});
        QVERIFY(again.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return savedPaths(m_table) == QStringList{clip("c.MP4")}; }, 30000));
        ::kill(pid_t(again.processId()), SIGTERM);
        QVERIFY(again.waitForFinished(20000));
    }
};

QTEST_MAIN(WindowKeepsTableTest)
#include "test_window_keeps_table.moc"
