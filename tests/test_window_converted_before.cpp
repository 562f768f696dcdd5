// SPDX-License-Identifier: GPL-3.0-or-later
// The window knows as a clip is added that it was converted before: the row
// says so (its output in the tooltip) before Convert is pressed, from the
// same check a run and `check` make, looked up off the window's thread.
// Real window, real encoder, real index.
#include "LocalizedStrings.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "intake/IntakeBatch.h"
#include "intake/PriorOutputLookout.h"
#include "provenance/OutputIndex.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace TestSupport;

namespace {
QString status(WindowHarness &w, int row)
{
    return w.app.tableModel()->index(row, JobTableModel::ColProgress).data(Qt::DisplayRole).toString();
}
QString tooltip(WindowHarness &w, int row)
{
    return w.app.tableModel()->index(row, JobTableModel::ColProgress).data(Qt::ToolTipRole).toString();
}
// Added as a drop is, and examined; true when the batch and every look are over.
bool addAndSettle(WindowHarness &w, const QStringList &files, int rows)
{
    w.app.addDroppedFiles(files);
    return QTest::qWaitFor([&] {
        return !w.app.intake()->isRunning() && w.app.fileInfoArr().size() == rows && w.app.priorOutputs()->pending() == 0;
    }, 60000);
}
}

class TestWindowConvertedBefore : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QTemporaryDir m_clips;

    QString clip(const QString &name) const { return m_clips.filePath(name); }

private slots:
    void initTestCase()
    {
        useScratchHome(m_home.path());
        installTexts();
        // Copies of one clip, each with a time of its own: distinct sources.
        int minutes = 0;
        for (const char *name : {"a.MP4", "b.MP4", "c.MP4"}) {
            QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), clip(name)));
            QFile f(clip(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * ++minutes),
                                  QFileDevice::FileModificationTime));
        }
    }

    // Converted once; added again, its row says so at once and a Convert leaves it
    // out. Its output deleted, the next Convert takes it again.
    void rowSaysConvertedBeforeAsItIsAdded()
    {
        WindowHarness w(m_home.path());
        QVERIFY(addAndSettle(w, {clip("a.MP4")}, 1));
        QCOMPARE(status(w, 0), getLocalString("IDS_TXT_STATUS_WAITING"));
        w.prompter.push(1000); // the summary
        w.convert();
        QVERIFY(w.waitForRunEnd(120000));
        const QString output = w.out + QStringLiteral("/a_HQ_640x480.mp4");
        QVERIFY(QFileInfo(output).isFile());
        QCOMPARE(w.app.fileInfoArr().size(), 0); // a converted row leaves the table

        const int boxes = int(w.prompter.asked.size());
        QVERIFY(addAndSettle(w, {clip("a.MP4"), clip("b.MP4")}, 2));
        QCOMPARE(status(w, 0), getLocalString("IDS_TXT_STATUS_CONVERTED_BEFORE"));
        QCOMPARE(tooltip(w, 0), getLocalString("IDS_TXT_CONVERTED_BEFORE_TIP").arg(output));
        QCOMPARE(status(w, 1), getLocalString("IDS_TXT_STATUS_WAITING"));
        QCOMPARE(w.prompter.asked.size(), boxes); // nothing was asked, nothing run
        QCOMPARE(w.runEnded->count(), 1);

        // Convert takes b only; a stays as it is, and a's output is not written again.
        w.runEnded->clear();
        w.prompter.push(1000);
        w.convert();
        QVERIFY(w.waitForRunEnd(120000));
        QCOMPARE(QDir(w.out).entryList({"*.mp4"}, QDir::Files, QDir::Name),
                 (QStringList{"a_HQ_640x480.mp4", "b_HQ_640x480.mp4"}));
        QCOMPARE(w.app.fileInfoArr().size(), 1);
        QCOMPARE(status(w, 0), getLocalString("IDS_TXT_STATUS_CONVERTED_BEFORE"));

        // The output went after the row was found converted: the next Convert converts it.
        QVERIFY(QFile::remove(output));
        w.runEnded->clear();
        w.prompter.push(1000);
        w.convert();
        QVERIFY(w.waitForRunEnd(120000));
        QVERIFY(QFileInfo(output).isFile());
        QCOMPARE(probe(output).videoCodec, QStringLiteral("h264"));
        QCOMPARE(w.app.fileInfoArr().size(), 0);
    }

    // Another machine's output in the folder, and this machine's index held by
    // another run's write: the look waits for the index, the window does not.
    // It keeps handling events meanwhile, and the row is known once the index is free.
    void windowRepaintsWhileTheLookWaits()
    {
        QTemporaryDir other;
        QTemporaryDir out;
        {
            QProcess cli;
            QProcessEnvironment env = cliEnvironment(other.path());
            env.insert(QStringLiteral("REELVANE_INDEX"), other.filePath("index.sqlite"));
            cli.setProcessEnvironment(env);
            cli.start(cliPath(), {"convert", "-q", "-o", out.path(), clip("c.MP4")});
            QVERIFY(cli.waitForFinished(120000));
            QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        }
        const QString output = out.filePath("c_HQ_640x480.mp4");
        QVERIFY(QFileInfo(output).isFile());

        // This machine's index, new, held by a write of another thread that lasts
        // 2.5 s: every write waits for it (reads go on, as WAL has them).
        const QString index = m_home.filePath("locked-index.sqlite");
        qputenv("REELVANE_INDEX", QFile::encodeName(index));
        std::atomic<int> lockState{0}; // 1 held, 2 released, -1 failed
        std::unique_ptr<QThread> locker(QThread::create([&] {
            {
                const bool made = OutputIndex().isOpen();
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
                db.setDatabaseName(index);
                QSqlQuery q(db);
                if (!made || !db.open() || !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))
                    || !q.exec(QStringLiteral("CREATE TABLE held (x INTEGER)"))) {
                    lockState = -1;
                    return;
                }
                lockState = 1;
                QThread::msleep(2500);
                q.exec(QStringLiteral("COMMIT"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
            lockState = 2;
        }));
        locker->start();
        QVERIFY(QTest::qWaitFor([&] { return lockState != 0; }, 10000));
        QCOMPARE(lockState.load(), 1);

        WindowHarness w(m_home.path());
        w.app._outputFolderPath = out.path();
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setInterval(20);
        connect(&ticks, &QTimer::timeout, this, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        sinceTick.start();
        ticks.start();
        w.app.addDroppedFiles({clip("c.MP4")});
        QVERIFY(QTest::qWaitFor([&] { return lockState == 2; }, 30000));
        ticks.stop();
        longestGap = qMax(longestGap, sinceTick.elapsed()); // a stand-still that ended just now
        QVERIFY(locker->wait(10000));
        QVERIFY2(longestGap < 1000, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longestGap)));
        QVERIFY(QTest::qWaitFor([&] { return w.app.fileInfoArr().size() == 1 && w.app.priorOutputs()->pending() == 0; },
                                60000));
        QCOMPARE(status(w, 0), getLocalString("IDS_TXT_STATUS_CONVERTED_BEFORE"));
        QCOMPARE(tooltip(w, 0), getLocalString("IDS_TXT_CONVERTED_BEFORE_TIP").arg(output));
        qunsetenv("REELVANE_INDEX");
    }
};

QTEST_MAIN(TestWindowConvertedBefore)
#include "test_window_converted_before.moc"
