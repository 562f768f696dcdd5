// SPDX-License-Identifier: GPL-3.0-or-later
// Adding files to the real window: batches, the slow-card question, drops,
// row moves, table edits, select-all and the progress cell.
#include "AppDelegate.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "ProgressCellDelegate.h"
#include "ScriptedPrompter.h"
#include "IntakeWindow.h"
#include "ScopedEnvironment.h"
#include "TestSupport.h"
#include "intake/IntakeBatch.h"
#include "platform/EncoderLocator.h"
#include "ui_MainWindow.h"

#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::fixture;
using TestSupport::ScopedEnvironment;

namespace {
struct Window {
    ScriptedPrompter prompter;
    QTemporaryDir docs;
    AppDelegate app{prompter, docs.path()};
    int probes = 0;
    QString removableFolder; // files in here count as being on an SD card

    Window()
    {
        TestSupport::startIntakeWindow(app, removableFolder);
        app.intake()->encoderPath = [this] {
            ++probes;
            return QStringLiteral("ffmpeg");
        };
    }
    Ui::MainWindow *ui() { return app.window()->ui(); }
    JobList &jobs() { return app.fileInfoArr(); }
    QTableView *table() { return ui()->theTableNew; }

    // A drop starts its batch before it returns; a refused one starts none.
    bool waitForBatch()
    {
        const bool ended = QTest::qWaitFor([this] { return !app.intake()->isRunning(); }, 30000);
        QCoreApplication::processEvents(); // what the batch's end, or the refusal, posted
        return ended;
    }
    void add(const QStringList &files) { QVERIFY(TestSupport::addThroughDialog(app, files, 30000)); }
    QList<qint32> ids()
    {
        QList<qint32> out;
        for (const JobRow &r : jobs().rows())
            out << r.record.id;
        return out;
    }
    QStringList names()
    {
        QStringList out;
        for (const JobRow &r : jobs().rows())
            out << r.record.name;
        return out;
    }
    void drop(QMimeData *mime, int onRow, Qt::DropAction action = Qt::CopyAction)
    {
        QWidget *viewport = table()->viewport();
        const QPoint at = onRow >= 0 && onRow < jobs().size()
                              ? table()->visualRect(app.tableModel()->index(onRow, 1)).center()
                              : QPoint(viewport->width() / 2, viewport->height() - 5);
        QDragEnterEvent enter(at, action, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, action, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent dropEvent(at, action, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropEvent);
        delete mime;
        waitForBatch();
    }
};

QMimeData *filesMime(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    return mime;
}

QMimeData *rowsMime(Window &w, const QList<int> &rows)
{
    QModelIndexList indexes;
    for (int r : rows)
        indexes << w.app.tableModel()->index(r, 1);
    return w.app.tableModel()->mimeData(indexes);
}

// A stand-in for the encoder in dir.
QString writeScript(const QTemporaryDir &dir, const QByteArray &body)
{
    return TestSupport::writeShellScript(dir.filePath("ffmpeg"), body);
}

const QStringList fiveFiles{fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_1920x1080.MP4"),
                            fixture("hevc_silent.MP4"), fixture("hevc_pcm.MOV")};
}

class IntakeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::installTexts(); }

    void batchWithRefusedMiddleFile()
    {
        Window w;
        w.add({fixture("hevc_640x480.MP4"), fixture("h264.MP4"), fixture("hevc_1920x1080.MP4")});
        QCOMPARE(w.ids(), (QList<qint32>{1, 3}));
        QCOMPARE(w.prompter.asked.size(), 1);
        QCOMPARE(w.prompter.asked.first(),
                 (QStringList{getLocalString("IDS_TXT_UNSUPPORTED") + "\nh264.MP4", getLocalString("IDS_BTN_POPUP_OK")}));
        QCOMPARE(w.ui()->fileList->text(), QStringLiteral("Files  (2)"));
        QVERIFY(w.ui()->btnRemoveFile->isEnabled());
        QVERIFY(w.ui()->btnSelectAll->isChecked());
        QCOMPARE(w.app.tableModel()->rowCount(), 2);

        const JobRow &first = w.jobs().at(0);
        QCOMPARE(first.record.status, QStringLiteral("Waiting"));
        QCOMPARE(first.record.check, 1);
        QCOMPARE(first.check, 1);
        QCOMPARE(first.record.profile, QStringLiteral("H.264 LV1 : Best Quality"));
        QCOMPARE(first.record.cmb, w.app.choices().cmbItems.at(1));
        QCOMPARE(first.cmb, w.app.choices().cmbItems.at(1));
        QCOMPARE(first.record.conversionstat, QStringLiteral("Running"));
        QCOMPARE(first.record.progress, getLocalString("IDS_TXT_STATUS_WAITING"));
        QCOMPARE(first.record.image, QStringLiteral("table_close2.png"));
        QVERIFY(!first.record.progressValue.has_value());
        QCOMPARE(first.record.duration, QStringLiteral("00:00:02.00"));
        QCOMPARE(first.record.audio, QStringLiteral("AAC"));
        QCOMPARE(first.record.resolutionID.value_or(-9), 5);
        QCOMPARE(first.resolutionForTable, QStringLiteral("640x480"));
        QCOMPARE(w.jobs().at(1).record.resolution, QStringLiteral("1920x1080"));
        QCOMPARE(w.jobs().at(1).record.resolutionID.value_or(-9), 3);

        // The notice comes once per batch, and again in the next batch.
        w.add({fixture("notes.MP4"), fixture("h264.MP4")});
        QCOMPARE(w.prompter.asked.size(), 2);
        QCOMPARE(w.ids(), (QList<qint32>{1, 3}));
        QCOMPARE(w.app.state().itemId, 5);
    }

    void refusedNoticeNamesUpToTenFiles()
    {
        // Twelve files that are not movies around one that is: one notice at the
        // end of the batch names the first ten, in the order given, and counts the rest.
        QTemporaryDir dir;
        QStringList files{fixture("hevc_640x480.MP4")};
        QStringList expected{getLocalString("IDS_TXT_UNSUPPORTED")};
        for (int i = 1; i <= 12; ++i) {
            const QString name = QStringLiteral("refused %1.MP4").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(QFile::copy(fixture("notes.MP4"), dir.filePath(name)));
            files << dir.filePath(name);
            if (i <= 10)
                expected << name;
        }
        expected << getLocalString("IDS_TXT_AND_MORE").arg(2);
        Window w;
        w.add(files);
        QCOMPARE(w.ids(), (QList<qint32>{1}));
        QCOMPARE(w.prompter.asked.size(), 1);
        QCOMPARE(w.prompter.asked.first().first().split('\n'), expected);
    }

    void cancelledDialogAddsNothing()
    {
        Window w;
        w.add({});
        QCOMPARE(w.jobs().size(), 0);
        QVERIFY(w.prompter.asked.isEmpty());
        QVERIFY(!w.ui()->btnRemoveFile->isEnabled());
        QCOMPARE(w.app.state().itemId, 0);
    }

    void encoderMissingIsNamed()
    {
        Window w;
        w.app.intake()->encoderPath = [] { return QStringLiteral("/nonexistent/ffmpeg"); };
        w.add({fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4")});
        QCOMPARE(w.jobs().size(), 0);
        QCOMPARE(w.prompter.asked.size(), 1);
        QVERIFY(w.prompter.asked.first().first().contains(QStringLiteral("/nonexistent/ffmpeg")));
        QVERIFY(!w.prompter.asked.first().first().contains(getLocalString("IDS_TXT_UNSUPPORTED")));
        QCOMPARE(w.ui()->fileList->text(), QStringLiteral("Files  (0)"));
    }

    void slowCardQuestion()
    {
        Window w;
        w.removableFolder = QStringLiteral(FIXTURE_DIR);
        const QStringList three{fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_silent.MP4")};
        const QStringList expectedQuestion{
            getLocalString("IDS_TXT_SDCARD_DELAY_FILE").arg(three.first()) + "\n" + getLocalString("IDS_TXT_CONTINUE"),
            getLocalString("IDS_BTN_POPUP_STOP_ADDING"), getLocalString("IDS_BTN_POPUP_ADD"),
            getLocalString("IDS_TXT_POPUP_DOFORERROR")};

        // OK with the box ticked: asked once, all three probed once each.
        w.prompter.push(1001, true);
        w.add(three);
        QCOMPARE(w.prompter.asked, (QList<QStringList>{expectedQuestion}));
        QCOMPARE(w.jobs().size(), 3);
        QCOMPARE(w.probes, 3);

        // A later drop reuses the ticked answer without asking.
        w.drop(filesMime({fixture("hevc_1920x1080.MP4")}), -1);
        QCOMPARE(w.prompter.asked.size(), 1);
        QCOMPARE(w.jobs().size(), 4);

        // A new add-files batch asks again; Cancel at the second file keeps the first only.
        w.prompter.push(1001);
        w.prompter.push(1000);
        w.add(three);
        QCOMPARE(w.prompter.asked.size(), 3);
        QCOMPARE(w.jobs().size(), 5);
        QCOMPARE(w.ids().last(), 5);
        QCOMPARE(w.app.state().itemId, 6); // the third file was never looked at
        QCOMPARE(w.ui()->fileList->text(), QStringLiteral("Files  (5)"));

        // Files on a fixed disk are never asked about.
        w.removableFolder.clear();
        w.add({fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4")});
        QCOMPARE(w.prompter.asked.size(), 3);
        QCOMPARE(w.jobs().size(), 7);
    }

    // A card whose first description lacks the length is asked once more.
    void secondProbeForSlowCard()
    {
        QTemporaryDir dir;
        const QString script = writeScript(dir,
                    "n=$(cat \"$0.count\" 2>/dev/null || echo 0); echo $((n+1)) > \"$0.count\"\n"
                    "if [ \"$n\" = 0 ]; then\n"
                    "  printf '  Stream #0:0: Video: hevc (Main), yuv420p, 640x480, 10 fps\\n' >&2\n"
                    "else\n"
                    "  printf '  Duration: 00:01:02.50, start: 0.000000\\n' >&2; sleep 0.2\n"
                    "  printf '  Stream #0:0: Video: hevc (Main), yuv420p, 640x480\\n  Stream #0:1: Audio: aac (LC), 48000 Hz\\n' >&2\n"
                    "fi\nexit 1\n");
        QVERIFY(!script.isEmpty());
        Window w;
        w.removableFolder = QStringLiteral(FIXTURE_DIR);
        w.app.intake()->encoderPath = [&] { ++w.probes; return script; };
        w.prompter.push(1001);
        w.add({fixture("hevc_640x480.MP4")});
        QCOMPARE(w.probes, 2);
        QCOMPARE(w.jobs().size(), 1);
        QCOMPARE(w.jobs().at(0).record.duration, QStringLiteral("00:01:02.50"));
        QCOMPARE(w.jobs().at(0).record.audio, QStringLiteral("AAC"));
    }

    // A long batch shows "Examining k of n"; its Cancel ends the batch at that file.
    void progressDialogCancel()
    {
        QTemporaryDir dir;
        // The first file is examined at once; the others hang until the batch ends
        // them, so the batch is still at the second file when Cancel comes.
        const QString script =
            writeScript(dir, "case \"$2\" in *hevc_640x480*) exec ffmpeg \"$@\";; esac\nexec sleep 60\n");
        QVERIFY(!script.isEmpty());
        Window w;
        w.app.intake()->encoderPath = [&] { return script; };
        w.app.chooseFiles = [](const QString &) {
            return QStringList{fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_silent.MP4"),
                               fixture("hevc_1920x1080.MP4")};
        };
        w.app.addData();
        QProgressDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->labelText(), QStringLiteral("Examining 2 of 4"), 30000);
        const int current = int(w.app.state().itemId);
        QCOMPARE(current, 2);
        // Convert and Remove wait for the batch: nothing is queued or taken out meanwhile.
        const int rowsBefore = int(w.jobs().size());
        w.ui()->btnConvertFile->click();
        w.ui()->btnRemoveFile->click();
        QVERIFY(!w.app.state().isConversionRunning);
        QCOMPARE(int(w.jobs().size()), rowsBefore);
        QPushButton *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), getLocalString("IDS_BTN_POPUP_CANCEL"));
        cancel->click();
        QVERIFY(w.waitForBatch());
        QCOMPARE(int(w.jobs().size()), current - 1); // the file being examined is not added
        QCOMPARE(int(w.app.state().itemId), current); // later files were never looked at
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w.ui()->fileList->text(), QStringLiteral("Files  (%1)").arg(current - 1));
    }

    // A pipe, a name Qt cannot give back to the system and a probe that never
    // answers are each refused with their reason, in one notice at the end; the
    // files around them are added.
    void unreadableFilesNamedOnce()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("x.MP4");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString silent = dir.filePath("silent card.MP4");
        QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), silent));
        const QByteArray latin1Name = QFile::encodeName(dir.path()) + "/caf\xe9.MP4";
        const int fd = ::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The name as a file manager's drop or the desktop's file dialog hands
        // it over (a file URL), decoded as UTF-8: the byte is lost.
        const QString notUtf8 = QUrl::fromEncoded("file://" + latin1Name.toPercentEncoding("/")).toLocalFile();
        QCOMPARE(QFileInfo(notUtf8).fileName(), QStringLiteral("caf\uFFFD.MP4"));

        // An encoder that hangs on one file, as on a dying card.
        const QString script = writeScript(dir, "case \"$2\" in *silent*) exec sleep 60;; esac\nexec ffmpeg \"$@\"\n");
        const ScopedEnvironment silence("REELVANE_PROBE_SILENCE_MS", TestSupport::probeSilenceLimitMs());
        Window w;
        w.app.intake()->encoderPath = [&] { return script; };
        w.add({fifo, fixture("hevc_640x480.MP4"), silent, notUtf8, fixture("hevc_1280x720.MP4")});
        QCOMPARE(w.ids(), (QList<qint32>{2, 5}));
        QCOMPARE(w.prompter.asked.size(), 1);
        QCOMPARE(w.prompter.asked.first(),
                 (QStringList{getLocalString("IDS_TXT_FILES_NOT_READ") + "\nx.MP4: " + getLocalString("IDS_TXT_SOURCE_IS_PIPE")
                                  + "\nsilent card.MP4: " + getLocalString("IDS_TXT_SOURCE_TIMEOUT") + "\n"
                                  + "caf\uFFFD.MP4: " + getLocalString("IDS_TXT_SOURCE_NAME_NOT_UTF8"),
                              getLocalString("IDS_BTN_POPUP_OK")}));
        QCOMPARE(w.ui()->fileList->text(), QStringLiteral("Files  (2)"));
        QCOMPARE(w.app.state().itemId, 5);
        ::unlink(latin1Name.constData()); // Qt cannot name it to remove it
    }

    // A card that goes silent on the second look: the first answer stands.
    void silentSecondProbeKeepsTheFirstAnswer()
    {
        QTemporaryDir dir;
        const QString script = writeScript(dir,
            "if [ -e \"$0.seen\" ]; then exec sleep 60; fi\n"
            ": > \"$0.seen\"\n"
            "printf '  Stream #0:0: Video: hevc (Main), yuv420p, 640x480, 10 fps\\n' >&2\nexit 1\n");
        const ScopedEnvironment silence("REELVANE_PROBE_SILENCE_MS", TestSupport::probeSilenceLimitMs());
        Window w;
        w.removableFolder = QStringLiteral(FIXTURE_DIR);
        w.app.intake()->encoderPath = [&] { return script; };
        w.prompter.push(1001);
        w.add({fixture("hevc_640x480.MP4")});
        QCOMPARE(w.jobs().size(), 1);
        QCOMPARE(w.jobs().at(0).record.video, QStringLiteral("HEVC"));
        QCOMPARE(w.jobs().at(0).record.duration, QStringLiteral("None"));
        QCOMPARE(w.prompter.asked.size(), 1); // the slow-card question only
        QCOMPARE(w.ui()->fileList->text(), QStringLiteral("Files  (1)"));
    }

    // "file:a/b.MP4" from the current folder is a file, not an ffmpeg protocol.
    void relativeSourcePathsMadeAbsolute()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("file:a"));
        QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), dir.filePath("file:a/b.MP4")));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        Window w;
        w.add({QStringLiteral("file:a/b.MP4"), QStringLiteral("./file:a/../file:a/b.MP4")});
        QDir::setCurrent(before);
        QCOMPARE(w.jobs().size(), 2);
        for (const JobRow &row : w.jobs().rows()) {
            QCOMPARE(row.record.srcpath, QDir(dir.path()).filePath("file:a/b.MP4"));
            QCOMPARE(row.record.video, QStringLiteral("HEVC"));
            QCOMPARE(row.record.duration, QStringLiteral("00:00:02.00"));
        }
        QVERIFY(w.prompter.asked.isEmpty());
    }

    // A Cancel that arrives while the progress dialog updates itself for the
    // next file (setValue runs the event loop) ends the batch there: that file
    // is not added, and the counter agrees with the rows.
    void cancelDuringProgressUpdate()
    {
        QTemporaryDir dir;
        const QString script = writeScript(dir, "sleep 0.7\nexec ffmpeg \"$@\"\n");
        Window w;
        w.app.intake()->encoderPath = [&] { return script; };
        w.app.chooseFiles = [](const QString &) {
            return QStringList{fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_silent.MP4"),
                               fixture("hevc_1920x1080.MP4")};
        };
        w.app.addData();
        QProgressDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }, 10000));
        QPushButton *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        // Judging a file queues the next one; a click posted from here arrives
        // inside the dialog's update for that next file.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(w.app.intake(), &IntakeBatch::counterChanged, this, [once, cancel] {
            QObject::disconnect(*once);
            QTimer::singleShot(0, cancel, [cancel] { QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection); });
        });
        QVERIFY(w.waitForBatch());
        const int rows = int(w.jobs().size());
        QVERIFY(rows >= 1 && rows < 4);
        QCOMPARE(w.app.tableModel()->rowCount(), rows);
        QCOMPARE(w.ui()->fileList->text(), QStringLiteral("Files  (%1)").arg(rows));
        QCOMPARE(w.ids().last(), rows); // nothing was added after the Cancel
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void fileDrops()
    {
        Window w;
        // Any item is taken and probed; whatever is not HEVC is refused once per drop.
        w.drop(filesMime({fixture("hevc_640x480.MP4"), QStringLiteral(FIXTURE_DIR "/empty"), fixture("notes.MP4"),
                          fixture("hevc_1280x720.MP4")}), -1);
        QCOMPARE(w.ids(), (QList<qint32>{1, 4}));
        // A folder without movies is named, with its reason, at the end of the drop.
        QCOMPARE(w.prompter.asked.size(), 2);
        QCOMPARE(w.prompter.asked.at(0).at(0), getLocalString("IDS_TXT_UNSUPPORTED") + "\nnotes.MP4");
        QCOMPARE(w.prompter.asked.at(1).at(0), getLocalString("IDS_TXT_FILES_NOT_READ") + "\nempty: "
                                                   + getLocalString("IDS_TXT_SOURCE_IS_FOLDER"));
        QVERIFY(w.ui()->btnRemoveFile->isEnabled());
        QCOMPARE(w.ui()->fileList->text(), QStringLiteral("Files  (2)"));

        // Text from another application changes nothing.
        auto *text = new QMimeData;
        text->setText(QStringLiteral("hello"));
        w.drop(text, 0);
        QCOMPARE(w.ids(), (QList<qint32>{1, 4}));

        // During a run every drop is refused, without a message.
        w.app.state().isConversionRunning = true;
        w.drop(filesMime({fixture("hevc_1920x1080.MP4")}), -1);
        w.drop(rowsMime(w, {1}), 0, Qt::MoveAction);
        w.app.state().isConversionRunning = false;
        QCOMPARE(w.ids(), (QList<qint32>{1, 4}));
        QCOMPARE(w.prompter.asked.size(), 2);
    }

    void dropDuringRunLeavesRemoveButton()
    {
        Window w;
        w.app.state().isConversionRunning = true;
        w.drop(filesMime({fixture("hevc_640x480.MP4")}), -1);
        QVERIFY(!w.ui()->btnRemoveFile->isEnabled());
        QCOMPARE(w.jobs().size(), 0);
    }

    void rowMoves_data()
    {
        QTest::addColumn<QList<int>>("dragged");
        QTest::addColumn<int>("onto");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("r0 r2 onto 4") << QList<int>{0, 2} << 4 << QList<int>{1, 3, 0, 2, 4};
        QTest::newRow("r3 onto 0") << QList<int>{3} << 0 << QList<int>{3, 0, 1, 2, 4};
        QTest::newRow("r1 onto 1") << QList<int>{1} << 1 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("r1 onto 2") << QList<int>{1} << 2 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("r0 past the end") << QList<int>{0} << 5 << QList<int>{1, 2, 3, 4, 0};
    }
    void rowMoves()
    {
        QFETCH(QList<int>, dragged);
        QFETCH(int, onto);
        QFETCH(QList<int>, order);
        Window w;
        w.add(fiveFiles);
        QCOMPARE(w.jobs().size(), 5);
        const QVector<JobRow> before = w.jobs().rows();
        // Give each row its own check, profile, resolution and progress.
        for (int i = 0; i < 5; ++i)
            w.jobs().modify(i, [i](JobRow &r) {
                r.check = i % 2;
                r.cmb = QStringLiteral("cmb %1").arg(i);
                r.resolutionForTable = QStringLiteral("%1x%1").arg(i + 1);
                r.progress.incrementStep(i * 10);
            });
        w.drop(rowsMime(w, dragged), onto, Qt::MoveAction);
        QCOMPARE(w.jobs().size(), 5);
        for (int i = 0; i < 5; ++i) {
            const JobRow &now = w.jobs().at(i);
            const int was = order.at(i);
            QCOMPARE(now.record.id, before.at(was).record.id);
            QCOMPARE(now.check, was % 2);
            QCOMPARE(now.cmb, QStringLiteral("cmb %1").arg(was));
            QCOMPARE(now.resolutionForTable, QStringLiteral("%1x%1").arg(was + 1));
            QCOMPARE(now.progress.currentStep, qint64(was * 10));
        }
        QVERIFY(w.ui()->btnRemoveFile->isEnabled());
    }

    void tableEdits()
    {
        Window w;
        w.add({fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_1920x1080.MP4")});
        JobTableModel *model = w.app.tableModel();
        const ProfileChoices &choices = w.app.choices();
        QVERIFY(w.ui()->btnSelectAll->isChecked());

        // Unticking one row stores 0 in the list and the record and clears select-all.
        QVERIFY(model->setData(model->index(1, JobTableModel::ColCheck), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(w.jobs().at(1).check, 0);
        QCOMPARE(w.jobs().at(1).record.check, 0);
        QVERIFY(!w.ui()->btnSelectAll->isChecked());
        QVERIFY(model->setData(model->index(1, JobTableModel::ColCheck), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(w.ui()->btnSelectAll->isChecked());

        // Quality: display entry 2 maps to internal entry 2; a typed unknown name to entry 0.
        QVERIFY(model->setData(model->index(1, JobTableModel::ColCmb), choices.cmbItems.at(2), Qt::EditRole));
        QCOMPARE(w.jobs().at(1).cmb, choices.cmbItems.at(2));
        QCOMPARE(w.jobs().at(1).record.profile, choices.comboBoxItems.at(2));
        QCOMPARE(w.jobs().at(0).record.profile, choices.comboBoxItems.at(1));
        QVERIFY(model->setData(model->index(2, JobTableModel::ColCmb), QStringLiteral("my own"), Qt::EditRole));
        QCOMPARE(w.jobs().at(2).record.profile, choices.comboBoxItems.at(0));

        // A typed resolution is stored as typed.
        QVERIFY(model->setData(model->index(0, JobTableModel::ColRes), QStringLiteral("1000x500"), Qt::EditRole));
        QCOMPARE(w.jobs().at(0).resolutionForTable, QStringLiteral("1000x500"));
        QCOMPARE(w.jobs().at(0).record.resolution, QStringLiteral("1000x500"));

        // Choices follow the row's resolution id.
        QCOMPARE(model->index(0, JobTableModel::ColRes).data(JobTableModel::ChoicesRole).toStringList(), QStringList{"640x480"});
        QCOMPARE(model->index(2, JobTableModel::ColRes).data(JobTableModel::ChoicesRole).toStringList(),
                 (QStringList{"1920x1080", "960x540"}));
        QCOMPARE(model->index(2, JobTableModel::ColCmb).data(JobTableModel::ChoicesRole).toStringList(),
                 ProfileChoices::qualityChoices());

        // The real editor: a combo box with the row's choices; picking one stores it.
        QTableView *table = w.table();
        table->setCurrentIndex(model->index(2, JobTableModel::ColRes));
        table->edit(model->index(2, JobTableModel::ColRes));
        auto *combo = table->viewport()->findChild<QComboBox *>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QVERIFY(combo->isEditable());
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(w.jobs().at(2).record.resolution, QStringLiteral("960x540"));

        // During a run resolution and quality refuse edits; check boxes still work.
        w.app.state().isConversionRunning = true;
        QVERIFY(!(model->flags(model->index(0, JobTableModel::ColRes)) & Qt::ItemIsEditable));
        QVERIFY(!(model->flags(model->index(0, JobTableModel::ColCmb)) & Qt::ItemIsEnabled));
        QVERIFY(!model->setData(model->index(0, JobTableModel::ColRes), QStringLiteral("1x1"), Qt::EditRole));
        QVERIFY(model->setData(model->index(0, JobTableModel::ColCheck), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(w.jobs().at(0).record.check, 0);
        w.app.state().isConversionRunning = false;
    }

    void selectAllAndSelection()
    {
        Window w;
        w.app.checkHeaderBtnStatus();
        QVERIFY(!w.ui()->btnSelectAll->isChecked());
        w.add({fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_1920x1080.MP4"),
               fixture("hevc_silent.MP4")});
        QTest::mouseClick(w.ui()->btnSelectAll, Qt::LeftButton);
        for (const JobRow &r : w.jobs().rows())
            QVERIFY(r.check == 0 && r.record.check == 0);
        QTest::mouseClick(w.ui()->btnSelectAll, Qt::LeftButton);
        for (const JobRow &r : w.jobs().rows())
            QVERIFY(r.check == 1 && r.record.check == 1);

        // A header click changes nothing.
        QTest::mouseClick(w.table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(w.table()->columnViewportPosition(1) + 10, 5));
        for (const JobRow &r : w.jobs().rows())
            QCOMPARE(r.check, 1);

        // Rows 0 and 2 ticked, row 1 selected: the profile goes to the ticked rows only.
        const ProfileChoices &choices = w.app.choices();
        for (int i : {1, 3})
            w.app.tableModel()->setData(w.app.tableModel()->index(i, 0), Qt::Unchecked, Qt::CheckStateRole);
        w.table()->selectRow(1);
        w.app.comboBoxSelectionDidChange(2);
        QCOMPARE(w.jobs().at(0).record.profile, choices.comboBoxItems.at(2));
        QCOMPARE(w.jobs().at(0).cmb, choices.cmbItems.at(2));
        QCOMPARE(w.jobs().at(0).record.profileForCol, choices.cmbItems.at(2));
        QCOMPARE(w.jobs().at(2).record.profile, choices.comboBoxItems.at(2));
        QCOMPARE(w.jobs().at(1).record.profile, choices.comboBoxItems.at(1));
        QCOMPARE(w.jobs().at(3).record.profile, choices.comboBoxItems.at(1));

        // Nothing ticked: the selected row alone.
        QTest::mouseClick(w.ui()->btnSelectAll, Qt::LeftButton); // all on
        QTest::mouseClick(w.ui()->btnSelectAll, Qt::LeftButton); // all off
        w.table()->selectRow(1);
        w.app.comboBoxSelectionDidChange(0);
        QCOMPARE(w.jobs().at(1).record.profile, choices.comboBoxItems.at(0));
        QCOMPARE(w.jobs().at(1).cmb, choices.cmbItems.at(0));
        QCOMPARE(w.jobs().at(3).record.profile, choices.comboBoxItems.at(1));

        // Selecting a row shows its profile in the combo box, also during a run.
        w.app.state().isConversionRunning = true;
        w.table()->selectRow(2);
        QCOMPARE(w.ui()->comboBox->currentData().toString(), choices.comboBoxItems.at(2));
        QCOMPARE(w.ui()->comboBox->currentText(), choices.cmbItems.at(2));
        w.table()->selectRow(1);
        QCOMPARE(w.ui()->comboBox->currentData().toString(), choices.comboBoxItems.at(0));
        w.app.state().isConversionRunning = false;
    }

    // The status cell paints the bar only while the status text is exactly "Converting".
    void progressCell()
    {
        Window w;
        w.add({fixture("hevc_640x480.MP4")});
        const auto barPixels = [&](const QString &status, qint64 step) {
            w.jobs().modify(0, [&](JobRow &r) {
                r.progress.changestat(status);
                r.progress.incrementStep(step);
            });
            QCoreApplication::processEvents();
            const QRect cell = w.table()->visualRect(w.app.tableModel()->index(0, JobTableModel::ColProgress));
            const QImage image = w.table()->viewport()->grab(cell).toImage();
            int blue = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, image.height() / 2 + 2);
                if (c.blue() > c.red() + 40)
                    ++blue;
            }
            return double(blue) / image.width();
        };
        QVERIFY(barPixels(QStringLiteral("Converting"), 100) > 0.8);
        const double half = barPixels(QStringLiteral("Converting"), 50);
        QVERIFY2(half > 0.3 && half < 0.6, qPrintable(QString::number(half)));
        QCOMPARE(barPixels(QStringLiteral("converting"), 100), 0.0);
        QCOMPARE(barPixels(QString(), 100), 0.0);
        QCOMPARE(w.jobs().at(0).progress.barText, QStringLiteral("100 %"));

        ProgressObject po;
        QCOMPARE(po.currentStep, qint64(0));
        QVERIFY(po.barText.isEmpty() && po.statusString.isEmpty());
        po.incrementStep(0);
        QCOMPARE(po.barText, QStringLiteral("0 %"));
        po.changestat(QStringLiteral("Converting"));
        po.incrementStep(110);
        QCOMPARE(po.statusString, QString());
        QCOMPARE(po.barText, QStringLiteral("110 %"));
        QCOMPARE(po.progress, 1.1);
        // A 20-point cell gives a 12-point overlay 5 points below its top.
        const QRect overlay = ProgressCellDelegate::overlayRect(QRect(0, 100, 130, 20));
        QCOMPARE(overlay, QRect(0, 105, 125, 12));
    }

    // The build puts the encoder next to the executable, in resources/.
    void encoderInResources()
    {
        ScopedEnvironment encoder;
        encoder.unset("REELVANE_FFMPEG");
        const QString path = EncoderLocator::encoderPath();
        QCOMPARE(path, QCoreApplication::applicationDirPath() + QStringLiteral("/resources/ffmpeg"));
        QVERIFY(QFileInfo(path).isExecutable());
        encoder.set("REELVANE_FFMPEG", "/somewhere/else/ffmpeg");
        QCOMPARE(EncoderLocator::encoderPath(), QStringLiteral("/somewhere/else/ffmpeg"));
    }

    void commandLineFilesAddLikeADrop()
    {
        Window w;
        w.app.addDroppedFiles({fixture("hevc_640x480.MP4"), fixture("h264.MP4")});
        QVERIFY(w.waitForBatch());
        QCOMPARE(w.ids(), QList<qint32>{1});
        QVERIFY(w.ui()->btnRemoveFile->isEnabled());
        QCOMPARE(w.prompter.asked.size(), 1);
    }

    void rowButtonPicture()
    {
        Window w;
        w.add({fixture("hevc_640x480.MP4")});
        const QModelIndex im = w.app.tableModel()->index(0, JobTableModel::ColIm);
        QCOMPARE(im.data(JobTableModel::ImageNameRole).toString(), QStringLiteral("table_close2.png"));
        QVERIFY(!im.data(Qt::DecorationRole).value<QIcon>().pixmap(16).isNull());
    }
};

QTEST_MAIN(IntakeTest)
#include "test_intake.moc"
