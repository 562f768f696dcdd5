// SPDX-License-Identifier: GPL-3.0-or-later
// The engine in the real window: the convert, stop and remove buttons, the
// row button in the last column and its keys, the Delete key, the open-folder
// check box, and closing the window in the middle of a run.

#include "AppDelegate.h"
#include "WindowRun.h"
#include "EngineHarness.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "MediaCheck.h"
#include "ModalAnswerer.h"
#include "PopUpBoxes.h"
#include "TestSupport.h"
#include "engine/ConversionEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QSet>
#include <QUrl>

using namespace TestSupport;

// Stands in for the desktop's file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Grows with each opened address and is emptied by init() before every test and every data
    // row, so a count belongs to one run only.
    QList<QUrl> opened;
public slots:
    // Qt calls this slot by its name, given as the text "open", so the name and the QUrl parameter
    // have to stay as they are.
    void open(const QUrl &url) { opened.append(url); }
};

namespace {
// The window's controls by their names in the layout.
struct Controls {
    // findChild returns null for a name that is not in the layout, so a control renamed there
    // makes the tests crash at its first use.
    explicit Controls(QWidget *w)
        : btnConvertFile(w->findChild<QPushButton *>("btnConvertFile")), btnStop(w->findChild<QPushButton *>("btnStop")),
          btnAddFile(w->findChild<QPushButton *>("btnAddFile")), btnRemoveFile(w->findChild<QPushButton *>("btnRemoveFile")),
          btnSelectFolder(w->findChild<QPushButton *>("btnSelectFolder")), comboBox(w->findChild<QComboBox *>("comboBox")),
          btnSelectAll(w->findChild<QCheckBox *>("btnSelectAll")),
          openFolderCheckBtn(w->findChild<QCheckBox *>("openFolderCheckBtn")),
          outputFolderPath(w->findChild<QLineEdit *>("outputFolderPath")), fileList(w->findChild<QLabel *>("fileList")),
          theTableNew(w->findChild<QTableView *>("theTableNew"))
    {
    }
    // All of these belong to the window; the pointers are valid only while it lives.
    QPushButton *btnConvertFile, *btnStop, *btnAddFile, *btnRemoveFile, *btnSelectFolder;
    QComboBox *comboBox;
    QCheckBox *btnSelectAll, *openFolderCheckBtn;
    QLineEdit *outputFolderPath;
    QLabel *fileList;
    QTableView *theTableNew;
};

// One application window with an output folder of its own, started in the order of a real launch
// and driven by clicks and keys. Questions go to the scripted prompter, which records them and
// answers from a queue filled beforehand, unless real boxes are passed in.
struct Window {
    // real: message boxes on screen instead of the scripted answers.
    explicit Window(const QString &documents, Prompter *real = nullptr) : app(real ? *real : prompter, documents)
    {
        // The window is used right after this call, so it has to come first. The controls are
        // looked up only once the window is there.
        app.awakeFromNib();
        app.window()->show();
        app.applicationDidFinishLaunching();
        ui = std::make_unique<Controls>(app.window());
        out = outDir.path();
        // The field on screen and the delegate's own copy are both set, so the two cannot disagree
        // about the folder.
        ui->outputFolderPath->setText(out);
        app._outputFolderPath = out;
    }
    // The encoders writing into this window's output folder, from /proc.
    QList<qint64> encoderPids() const
    {
        // A process counts if its folder name in /proc is a number, its command line contains this
        // window's output folder and its program is an ffmpeg. The folder is unique to this
        // Window, so encoders of other tests are left out. Processes whose command line cannot be
        // read are skipped. Callers use value(0), which is 0 when none is found.
        QList<qint64> pids;
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            QFile cmd("/proc/" + entry + "/cmdline");
            if (entry.toLongLong() > 0 && cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(out.toUtf8())
                && QFile::symLinkTarget("/proc/" + entry + "/exe").contains("ffmpeg"))
                pids.append(entry.toLongLong());
        }
        return pids;
    }
    // Puts a finished row straight into the list, without reading the file, so the length, audio
    // and size are whatever the caller says. The returned id is how tests find the row later,
    // since its position shifts when rows above it go.
    qint32 add(const QString &source, const QString &duration, const QString &audio, const QString &resolution,
               int profile = 1)
    {
        const qint32 id = qint32(++app.state().itemId);
        app.fileInfoArr().append(makeJobRow(app.choices(), id, source, out, duration, audio, resolution, profile));
        // The row did not come through the Add button, so the counter and the Remove button are
        // brought up to date by hand.
        app.refreshFileCounter();
        ui->btnRemoveFile->setEnabled(true);
        return id;
    }
    // The tick is held twice, in the row and in its record. Only when both are 1 does the row
    // count as ticked; a row that is gone gives false.
    bool ticked(qint32 id) const
    {
        // fileInfoArr() is not const, so the const is cast away; the list is only read here.
        const JobList &jobs = const_cast<AppDelegate &>(app).fileInfoArr();
        const int row = jobs.indexOfId(id);
        return row >= 0 && jobs.at(row).check == 1 && jobs.at(row).record.check == 1;
    }
    void setTicked(int row, bool on)
    {
        // Goes through the model with the check role, the way the table's check box does. A
        // failing QVERIFY leaves only this helper: the test is marked as failed but runs on.
        QVERIFY(app.tableModel()->setData(app.tableModel()->index(row, JobTableModel::ColCheck),
                                          on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }
    // Selects exactly these rows, as ctrl-clicks in the table would.
    void selectRows(const QList<int> &rows)
    {
        QTableView *table = ui->theTableNew;
        // A ctrl-click toggles, so a row that was still selected would be switched off by its
        // click.
        table->clearSelection();
        for (int row : rows) {
            // visualRect gives viewport coordinates, so the click has to go to the viewport and
            // not to the table.
            const QRect cell = table->visualRect(app.tableModel()->index(row, JobTableModel::ColName));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
    }
    void pressKey(Qt::Key key)
    {
        // The key goes to the table itself, and what it does depends on the selection or the
        // current cell set before.
        ui->theTableNew->setFocus();
        QTest::keyClick(ui->theTableNew, key);
    }
    void clickRowButton(int row)
    {
        QTableView *table = ui->theTableNew;
        // Clicks the middle of the cell in the button column. What happens then depends on the
        // row's status: pause, resume or remove.
        const QRect cell = table->visualRect(app.tableModel()->index(row, JobTableModel::ColIm));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString status(qint32 id) const
    {
        const int row = const_cast<AppDelegate &>(app).fileInfoArr().indexOfId(id);
        // A removed row gives an empty text, so a wait for a status simply goes on instead of
        // reading outside the list.
        return row < 0 ? QString() : const_cast<AppDelegate &>(app).fileInfoArr().at(row).record.status;
    }
    // Folders are listed too, so an empty result means that nothing at all was left behind.
    QStringList files() const { return QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
    bool controlsEnabled() const
    {
        return ui->btnConvertFile->isEnabled() && ui->btnAddFile->isEnabled() && ui->btnSelectFolder->isEnabled()
            && ui->comboBox->isEnabled();
    }
    // Not the opposite of controlsEnabled(): both demand that all four controls agree, so a
    // half-locked window fails either check.
    bool controlsDisabled() const
    {
        return !ui->btnConvertFile->isEnabled() && !ui->btnAddFile->isEnabled() && !ui->btnSelectFolder->isEnabled()
            && !ui->comboBox->isEnabled();
    }

    // The order counts: app keeps using the prompter it is given, so the prompter is built before
    // it and destroyed after it, and ui needs the window that app creates.
    ScriptedPrompter prompter;
    AppDelegate app;
    std::unique_ptr<Controls> ui;
    QTemporaryDir outDir;
    QString out;
};

// The questions name the files whose partial outputs go, and say what their buttons do.
QStringList stopQuestion(const QString &files)
{
    // The layout matches an entry of prompter.asked: the text first, then the buttons from left to
    // right in the call. A pushed 1000 takes the first button, going on, and 1001 the second,
    // stopping.
    return {getLocalString("IDS_TXT_POPUP_STOPCONVERTING") + "\n" + getLocalString("IDS_TXT_POPUP_STOPCONVERTING_FILES").arg(files),
            getLocalString("IDS_BTN_POPUP_GO_ON"), getLocalString("IDS_BTN_POPUP_STOP_CONVERTING")};
}

QStringList removeQuestion(const QString &files)
{
    // Same layout as stopQuestion(), so 1000 again keeps everything and 1001 goes ahead. The line
    // naming the files is shared.
    return {getLocalString("IDS_TXT_POPUP_REMOVECONVERTING") + "\n" + getLocalString("IDS_TXT_POPUP_STOPCONVERTING_FILES").arg(files),
            getLocalString("IDS_BTN_POPUP_GO_ON"), getLocalString("IDS_BTN_POPUP_REMOVE_ROWS")};
}

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    // Runs the event loop while waiting, without which neither the encoder's output nor the timers
    // would be handled. It returns as soon as the condition holds and gives false after the time
    // limit; the long default leaves room for real conversions.
    return QTest::qWaitFor(condition, ms);
}
}

// Each test builds its own Window, starts a run with a click on Convert and then watches the rows,
// the encoder process and the output folder. Real encoders are used where the output matters, fake
// ones where a conversion must still be running while the test acts.
class TestEngineWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // The catcher is a member of this object, so Qt must stop calling it before it is destroyed.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }
    void convertButtonLocksControlsAndSummaryRemovesRows();
    void rowButtonPausesAndResumesAndStopButtonStops();
    void removeButtonTakesTickedRows();
    void openFolderWhenFinished_data();
    void openFolderWhenFinished();
    void closingTheWindowMidRun_data();
    void closingTheWindowMidRun();
    void metadataSetting_data();
    void metadataSetting();
    void closeQuestionOnRealBoxes();
    void closeWithoutQuestionMidRun();
    void closeWhenIdleDoesNotAsk();
    void removeAsksForConvertingOrPausedRows_data();
    void removeAsksForConvertingOrPausedRows();
    void deleteKeyRemovesSelectedRows();
    void rowButtonKeys();

private:
    // Serves as the home folder of the whole run and as the documents folder of most windows.
    // Tests that check the remembered output folder use a fresh one instead.
    QTemporaryDir m_home;
    FakeFiles m_files;
    UrlCatcher m_catcher;
};

void TestEngineWindow::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
    // From here on local files opened through QDesktopServices reach the catcher, and no file
    // manager starts during the tests.
    QDesktopServices::setUrlHandler("file", &m_catcher, "open");
}

void TestEngineWindow::init()
{
    // Runs before every test and every data row, so a fake encoder set by one test does not carry
    // over to the next.
    useRealEncoder();
    m_catcher.opened.clear();
}

void TestEngineWindow::convertButtonLocksControlsAndSummaryRemovesRows()
{
    Window w(m_home.path());
    w.add(fixture("hevc_640x480.MP4"), "00:00:02.00", "AAC", "640x480");
    // Profile 0 here and the default 1 above explain the Pro and HQ tags in the file names checked
    // below.
    w.add(fixture("hevc_pcm.MOV"), "00:00:02.00", "None", "320x240", 0);
    // The answer is queued before the run starts, because the summary asks while waitFor() is
    // running and the test cannot step in then.
    w.prompter.push(1000);
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    // Checked without waiting: the controls are locked before the click returns, so no second run
    // can be started in between.
    QVERIFY(w.controlsDisabled());
    const QModelIndex res = w.app.tableModel()->index(0, JobTableModel::ColRes);
    // The size cell is locked as well, since a change in the middle of a run would not match the
    // conversion already going on.
    QVERIFY(!(w.app.tableModel()->flags(res) & Qt::ItemIsEditable));
    // The rows leave only after the summary has been answered, so an empty list also means that
    // the run is over.
    QVERIFY(waitFor([&] { return w.app.fileInfoArr().isEmpty(); }));
    // Unlocked, except Convert: nothing is left to convert.
    QVERIFY(w.ui->btnAddFile->isEnabled() && w.ui->btnSelectFolder->isEnabled() && w.ui->comboBox->isEnabled());
    QVERIFY(!w.ui->btnConvertFile->isEnabled());
    QVERIFY(!w.ui->btnRemoveFile->isEnabled());
    QCOMPARE(w.ui->fileList->text(), getLocalString("IDS_TXT_FILELIST") + "  (0)");
    QCOMPARE(w.files(), (QStringList{"hevc_640x480_HQ_640x480.mp4", "hevc_pcm_Pro_320x240.mp4"}));
    // The summary was the only question, although two files were converted.
    QCOMPARE(w.prompter.asked.size(), 1);
    QVERIFY(m_catcher.opened.isEmpty());
}

void TestEngineWindow::rowButtonPausesAndResumesAndStopButtonStops()
{
    // The steps below need an encoder that is still busy at each of them, which a short real clip
    // could not promise.
    useFakeEncoder(m_files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    Window w(m_home.path());
    const qint32 id = w.add(m_files.source("a.MP4"), "00:00:02.00", "AAC", "640x480");
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    QVERIFY(waitFor([&] { return w.status(id) == STATPR; }));
    const QModelIndex button = w.app.tableModel()->index(0, JobTableModel::ColIm);
    QCOMPARE(button.data(JobTableModel::ImageNameRole).toString(), IMG_PAUSE);

    w.clickRowButton(0);
    // The pause takes effect a little after the click, so the status is waited for.
    QVERIFY(waitFor([&] { return w.status(id) == STATPS; }, 10000));
    QCOMPARE(button.data(JobTableModel::ImageNameRole).toString(), IMG_PLAY);
    QCOMPARE(w.app.tableModel()->index(0, JobTableModel::ColProgress).data().toString(),
             getLocalString("IDS_TXT_STATUS_PAUSED"));
    const qint64 pid = w.encoderPids().value(0);
    // T is the letter Linux uses for a stopped process: pausing holds the encoder itself and not
    // only the display.
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'T', 2000);

    w.clickRowButton(0);
    QVERIFY(waitFor([&] { return w.status(id) == STATPR; }, 5000));
    // The same process runs on after resuming; no new encoder is started.
    QTRY_VERIFY_WITH_TIMEOUT(processState(pid) != 'T', 2000);

    w.prompter.push(1001); // stop: OK
    QTest::mouseClick(w.ui->btnStop, Qt::LeftButton);
    // The process has to be gone before the folder is checked, or it could still be writing.
    QVERIFY(waitGone(pid));
    QVERIFY(waitFor([&] { return w.controlsEnabled(); }, 5000));
    // Stopping keeps the row and sets it back to waiting. Its button changes from pausing to
    // removing, and the partial output is deleted.
    QCOMPARE(w.status(id), STATWT);
    QCOMPARE(button.data(JobTableModel::ImageNameRole).toString(), IMG_CLOSE);
    QCOMPARE(w.files(), QStringList());
}

void TestEngineWindow::removeButtonTakesTickedRows()
{
    Window w(m_home.path());
    w.add(m_files.source("a.MP4"), "00:00:02.00", "AAC", "640x480");
    const qint32 kept = w.add(m_files.source("b.MP4"), "00:00:02.00", "AAC", "640x480");
    // Select All ticks both rows and the second is unticked again, so exactly one is left for the
    // Remove button.
    w.ui->btnSelectAll->setChecked(true);
    QVERIFY(w.app.tableModel()->setData(w.app.tableModel()->index(1, JobTableModel::ColCheck), Qt::Unchecked,
                                        Qt::CheckStateRole));
    QTest::mouseClick(w.ui->btnRemoveFile, Qt::LeftButton);
    QCOMPARE(w.app.fileInfoArr().size(), 1);
    // The rest moves up from row 1 to row 0, so the id and not the position shows that the right
    // one was kept.
    QCOMPARE(w.app.fileInfoArr().at(0).record.id, kept);
    QCOMPARE(w.ui->fileList->text(), getLocalString("IDS_TXT_FILELIST") + "  (1)");
    QVERIFY(w.ui->btnRemoveFile->isEnabled());

    // The row button of a waiting row removes it; the last one switches the buttons off.
    w.clickRowButton(0);
    // No question and no waiting: a row that is not converting goes at once.
    QCOMPARE(w.app.fileInfoArr().size(), 0);
    QVERIFY(!w.ui->btnRemoveFile->isEnabled());
    QVERIFY(!w.ui->btnSelectAll->isChecked());
    QCOMPARE(w.ui->fileList->text(), getLocalString("IDS_TXT_FILELIST") + "  (0)");
}

// The window reads metadata/keep for each file it converts.
void TestEngineWindow::metadataSetting_data()
{
    QTest::addColumn<QVariant>("keep"); // invalid: not set
    QTest::addColumn<bool>("kept");
    // Without a stored value the metadata is kept, so switching it off has to be stored
    // explicitly.
    QTest::newRow("not set") << QVariant() << true;
    QTest::newRow("off") << QVariant(false) << false;
}

void TestEngineWindow::metadataSetting()
{
    QFETCH(QVariant, keep);
    QFETCH(bool, kept);
    QSettings settings;
    if (keep.isValid())
        settings.setValue("metadata/keep", keep);
    else
        settings.remove("metadata/keep");
    // Written out before the window is built, so the value is in place when the run reads it.
    settings.sync();
    Window w(m_home.path());
    w.add(fixture("meta_phone.MOV"), "00:00:00.50", "AAC", "640x360");
    w.prompter.push(1000);
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    // The result is stored and checked only after the setting is removed again. A failing QVERIFY
    // would leave the function first and let the value reach later tests.
    const bool finished = waitFor([&] { return w.app.fileInfoArr().isEmpty(); });
    settings.remove("metadata/keep");
    QVERIFY(finished);
    QCOMPARE(w.files(), QStringList{"meta_phone_HQ_640x360.mp4"});
    const QString output = w.out + "/meta_phone_HQ_640x360.mp4";
    const QJsonObject probe = probeJson(output);
    // Both sides are turned round, so one line covers both rows: the tag must be there when kept
    // is true and missing when it is false.
    QCOMPARE(formatTag(probe, "creation_time").isEmpty(), !kept);
    QCOMPARE(formatTag(probe, "make").isEmpty(), !kept);
    const QDateTime sourceTime = QFileInfo(fixture("meta_phone.MOV")).fileTime(QFileDevice::FileModificationTime);
    // The setting also covers the file's own date: the output takes over the source's modification
    // time, or has a different one when metadata is not kept.
    QCOMPARE(QFileInfo(output).fileTime(QFileDevice::FileModificationTime) == sourceTime, kept);
}

void TestEngineWindow::openFolderWhenFinished_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<qint64>("answer");
    QTest::addColumn<int>("opened");
    QTest::addColumn<bool>("tickedAfter");
    QTest::newRow("box ticked, OK") << true << qint64(1000) << 1 << true;
    // The tick and the button both ask for the folder, yet it is opened once, not twice. Choosing
    // the button also clears the tick.
    QTest::newRow("box ticked, Open Folder") << true << qint64(1001) << 1 << false;
    QTest::newRow("box not ticked, Open Folder") << false << qint64(1001) << 1 << false;
    // The only combination in which nothing is opened: the folder needs either the tick or the
    // button.
    QTest::newRow("box not ticked, OK") << false << qint64(1000) << 0 << false;
}

void TestEngineWindow::openFolderWhenFinished()
{
    QFETCH(bool, ticked);
    QFETCH(qint64, answer);
    QFETCH(int, opened);
    QFETCH(bool, tickedAfter);
    Window w(m_home.path());
    w.add(fixture("hevc_640x480.MP4"), "00:00:02.00", "AAC", "640x480");
    w.ui->openFolderCheckBtn->setChecked(ticked);
    w.prompter.push(answer);
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    QVERIFY(waitFor([&] { return w.app.fileInfoArr().isEmpty(); }));
    // Read right after the list empties, so the folder has to be opened by then.
    QCOMPARE(m_catcher.opened.size(), opened);
    if (opened)
        QCOMPARE(m_catcher.opened.at(0), QUrl::fromLocalFile(w.out));
    QCOMPARE(w.ui->openFolderCheckBtn->isChecked(), tickedAfter);
}

void TestEngineWindow::closingTheWindowMidRun_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("ctrlQ");
    // The rows pair both states with both ways of closing, since each way must ask the same
    // question and clean up alike.
    QTest::newRow("converting, close button") << false << false;
    QTest::newRow("paused, close button") << true << false;
    QTest::newRow("converting, Ctrl+Q") << false << true;
    QTest::newRow("paused, Ctrl+Q") << true << true;
}

void TestEngineWindow::closingTheWindowMidRun()
{
    QFETCH(bool, paused);
    QFETCH(bool, ctrlQ);
    // Closing writes the output folder into a file in the documents folder, so this test needs one
    // that holds no such file yet.
    QTemporaryDir documents;
    Window w(documents.path());
    const qint32 done = w.add(fixture("hevc_640x480.MP4"), "00:00:02.00", "AAC", "640x480");
    // A long clip at a large size, so that it is still converting while the first one is already
    // finished.
    const qint32 slow = w.add(fixture("hevc_long.MP4"), "00:00:20.00", "AAC", "1920x1440", 0);
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    QVERIFY(waitFor([&] { return w.status(done) == STATCO && w.status(slow) == STATPR; }));
    // Waiting for the partial file makes the later check meaningful: there must be one before its
    // removal can be shown.
    QVERIFY(waitFor([&] { return QFileInfo::exists(w.out + "/hevc_long_Pro_1920x1440.partial.mp4"); }));
    const qint64 pid = w.encoderPids().value(0);
    if (paused) {
        w.clickRowButton(1);
        // Pausing has to stick to the job whose button was clicked. If it went by the selected row
        // when it takes effect, it would hit the finished row 0.
        w.ui->theTableNew->selectRow(0); // another row selected before the pause takes effect
        QVERIFY(waitFor([&] { return w.status(slow) == STATPS; }, 10000));
        // The converting job is paused, not the selection.
        QCOMPARE(w.app.windowRun()->scheduler()->stateOf(slow), Conversion::State::Paused);
        QCOMPARE(w.status(done), STATCO);
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'T', 2000);
    }

    // Cancel keeps the window and the run; OK ends both, as Stop's OK would.
    const auto quit = [&] {
        if (ctrlQ) {
            // A shortcut works only in the active window, so the key waits until the window system
            // has activated it.
            QVERIFY(QTest::qWaitForWindowActive(w.app.window()));
            QTest::keyClick(w.app.window(), Qt::Key_Q, Qt::ControlModifier);
        } else {
            w.app.window()->close();
        }
    };
    // close() returns only after the question has been answered, so the answer must be queued
    // before quit() is called.
    w.prompter.push(1000);
    quit();
    QCOMPARE(w.prompter.asked, QList<QStringList>{stopQuestion("hevc_long.MP4")});
    QVERIFY(w.app.window()->isVisible());
    QCOMPARE(w.status(slow), paused ? STATPS : STATPR);
    // The very same process is still there: Cancel neither ended the encoder nor started another.
    QCOMPARE(w.encoderPids(), QList<qint64>{pid});
    QVERIFY(QFileInfo::exists(w.out + "/hevc_long_Pro_1920x1440.partial.mp4"));

    w.prompter.push(1001);
    quit();
    // The first question is still on record, so the new one is entry 1.
    QCOMPARE(w.prompter.asked.size(), 2);
    QCOMPARE(w.prompter.asked.at(1), stopQuestion("hevc_long.MP4"));
    QVERIFY(!w.app.window()->isVisible());
    QVERIFY(waitGone(pid, 2000));
    QCOMPARE(w.files(), QStringList{"hevc_640x480_HQ_640x480.mp4"}); // no partial file; converted output stays
    // Closing in the middle of a run still remembers the output folder for the next start, as the
    // folder's path in a text file.
    QFile remembered(documents.filePath("default_hevc_path.txt"));
    QVERIFY(remembered.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(remembered.readAll()), w.out);
}

void TestEngineWindow::closeQuestionOnRealBoxes()
{
    useFakeEncoder(m_files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    PopUpBoxes boxes;
    Window w(m_home.path(), &boxes);
    // The boxes can get their parent only now, because the window they belong to is created inside
    // Window.
    boxes.setParent(w.app.window());
    const qint32 id = w.add(m_files.source("a.MP4"), "00:00:02.00", "AAC", "640x480");
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    QVERIFY(waitFor([&] { return w.status(id) == STATPR; }));
    const qint64 pid = w.encoderPids().value(0);

    // Set up before close(), which does not return while the box is open; nothing after it could
    // press the button.
    ModalAnswerer cancel(getLocalString("IDS_BTN_POPUP_GO_ON"));
    w.app.window()->close();
    QVERIFY(cancel.answered);
    QCOMPARE(cancel.text, stopQuestion("a.MP4").at(0));
    // Compared as sets, because the order in which a dialog lays out its buttons differs between
    // desktops.
    QCOMPARE(QSet<QString>(cancel.buttons.begin(), cancel.buttons.end()),
             (QSet<QString>{getLocalString("IDS_BTN_POPUP_GO_ON"), getLocalString("IDS_BTN_POPUP_STOP_CONVERTING")}));
    QVERIFY(w.app.window()->isVisible());
    // A state other than 0 means that the process still exists.
    QVERIFY(processState(pid) != 0);
    QCOMPARE(w.status(id), STATPR);

    // A second answerer is needed for the second box: the first has done its work and would press
    // the other button.
    ModalAnswerer ok(getLocalString("IDS_BTN_POPUP_STOP_CONVERTING"));
    w.app.window()->close();
    QVERIFY(ok.answered);
    QVERIFY(!w.app.window()->isVisible());
    QVERIFY(waitGone(pid, 2000));
    QCOMPARE(w.files(), QStringList());
}

void TestEngineWindow::closeWithoutQuestionMidRun()
{
    // Logout and signals end the application without asking.
    useFakeEncoder(m_files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    QTemporaryDir documents;
    Window w(documents.path());
    const qint32 id = w.add(m_files.source("a.MP4"), "00:00:02.00", "AAC", "640x480");
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    QVERIFY(waitFor([&] { return w.status(id) == STATPR; }));
    const qint64 pid = w.encoderPids().value(0);
    w.app.closeWithoutQuestion();
    // The prompter had no answer queued, and none was needed. The run still ends as after a
    // confirmed question: the process and the partial file go.
    QVERIFY(w.prompter.asked.isEmpty());
    QVERIFY(!w.app.window()->isVisible());
    QVERIFY(waitGone(pid, 2000));
    QCOMPARE(w.files(), QStringList());
    // Leaving out the question must not leave out remembering the output folder.
    QVERIFY(QFileInfo::exists(documents.filePath("default_hevc_path.txt")));
}

void TestEngineWindow::closeWhenIdleDoesNotAsk()
{
    Window w(m_home.path());
    // A row that merely waits is no run, so closing loses nothing and needs no question.
    w.add(m_files.source("a.MP4"), "00:00:02.00", "AAC", "640x480");
    w.app.window()->close();
    QVERIFY(!w.app.window()->isVisible());
    QVERIFY(w.prompter.asked.isEmpty());
}

void TestEngineWindow::removeAsksForConvertingOrPausedRows_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("tickBusyRow");
    QTest::addColumn<qint64>("answer");
    QTest::newRow("converting row ticked, Cancel") << false << true << qint64(1000);
    QTest::newRow("converting row ticked, OK") << false << true << qint64(1001);
    QTest::newRow("paused row ticked, Cancel") << true << true << qint64(1000);
    QTest::newRow("paused row ticked, OK") << true << true << qint64(1001);
    // The -1 is no button: no answer is queued, and the test expects that none is asked for.
    QTest::newRow("only a waiting row ticked: no question") << false << false << qint64(-1);
}

void TestEngineWindow::removeAsksForConvertingOrPausedRows()
{
    QFETCH(bool, paused);
    QFETCH(bool, tickBusyRow);
    QFETCH(qint64, answer);
    useFakeEncoder(m_files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    Window w(m_home.path());
    const qint32 busy = w.add(m_files.source("a.MP4"), "00:00:02.00", "AAC", "640x480");
    const qint32 waiting = w.add(m_files.source("b.MP4"), "00:00:02.00", "AAC", "640x480");
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    // Also waits for a file to appear, so that the partial output exists before its fate is
    // checked.
    QVERIFY(waitFor([&] { return w.status(busy) == STATPR && !w.files().isEmpty(); }));
    const qint64 pid = w.encoderPids().value(0);
    if (paused) {
        w.clickRowButton(0);
        QVERIFY(waitFor([&] { return w.status(busy) == STATPS; }, 10000));
    }
    // The second row is ticked in every case; only the first decides whether there is a question.
    w.setTicked(0, tickBusyRow);
    w.setTicked(1, true);
    if (answer > 0)
        w.prompter.push(answer);
    QTest::mouseClick(w.ui->btnRemoveFile, Qt::LeftButton);

    // The waiting row is gone, while the run goes on untouched and its process is alive.
    if (answer < 0) {
        QVERIFY(w.prompter.asked.isEmpty());
        QCOMPARE(w.app.fileInfoArr().size(), 1);
        QCOMPARE(w.status(busy), STATPR);
        QVERIFY(processState(pid) != 0);
        return;
    }
    // The question names only the busy file, although the waiting one is ticked too: just the
    // first has a partial output to lose.
    QCOMPARE(w.prompter.asked, QList<QStringList>{removeQuestion("a.MP4")});
    if (answer == 1000) {
        // Cancel applies to the whole request, so the waiting row stays as well and is not removed
        // on its own.
        QCOMPARE(w.app.fileInfoArr().size(), 2);
        QCOMPARE(w.status(busy), paused ? STATPS : STATPR);
        QCOMPARE(w.status(waiting), STATWT);
        QVERIFY(processState(pid) != 0);
        QVERIFY(!w.files().isEmpty()); // the partial output is still being written
        // The run is stopped through the Stop button, so that no encoder outlives this row of the
        // table.
        w.prompter.push(1001);
        QTest::mouseClick(w.ui->btnStop, Qt::LeftButton);
        QVERIFY(waitGone(pid));
        return;
    }
    QVERIFY(w.app.fileInfoArr().isEmpty());
    QVERIFY(waitGone(pid));
    // The file is waited for separately, since it can disappear a little later than the process.
    QVERIFY(waitFor([&] { return w.files().isEmpty(); }, 5000));
}

void TestEngineWindow::deleteKeyRemovesSelectedRows()
{
    useFakeEncoder(m_files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    Window w(m_home.path());
    const qint32 a = w.add(m_files.source("a.MP4"), "00:00:02.00", "AAC", "640x480");
    const qint32 b = w.add(m_files.source("b.MP4"), "00:00:02.00", "AAC", "640x480");
    const qint32 c = w.add(m_files.source("c.MP4"), "00:00:02.00", "AAC", "640x480");
    // Unticked before the start, so b takes no part in the run and the Delete key has a plain
    // waiting row to remove.
    w.setTicked(1, false);
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    QVERIFY(waitFor([&] { return w.status(a) == STATPR; }));
    const qint64 pid = w.encoderPids().value(0);

    // A waiting, unticked row goes without a question; the others keep their ticks.
    w.selectRows({1});
    // Delete goes by the selection and not by the ticks: the selected row is unticked, and both
    // ticked ones stay.
    w.pressKey(Qt::Key_Delete);
    QVERIFY(w.prompter.asked.isEmpty());
    QCOMPARE(w.app.fileInfoArr().size(), 2);
    QCOMPARE(w.app.fileInfoArr().indexOfId(b), -1);
    QVERIFY(w.ticked(a) && w.ticked(c));

    // The converting row among the selected ones: asked first; Cancel keeps everything.
    w.selectRows({0, 1});
    // With b gone, c has moved up to row 1. The count confirms that both clicks were taken before
    // the key is pressed.
    QCOMPARE(w.ui->theTableNew->selectionModel()->selectedRows().size(), 2);
    w.prompter.push(1000);
    w.pressKey(Qt::Key_Delete);
    // c is selected too but only waits, so the question names a.MP4 alone.
    QCOMPARE(w.prompter.asked, QList<QStringList>{removeQuestion("a.MP4")});
    QCOMPARE(w.app.fileInfoArr().size(), 2);
    QVERIFY(processState(pid) != 0);

    // OK removes only the selected converting row; the unticked row that stays is still unticked.
    w.setTicked(1, false);
    // c is now unticked and not selected, so its row and its missing tick both have to survive the
    // removal of a.
    w.selectRows({0});
    w.prompter.push(1001);
    w.pressKey(Qt::Key_Delete);
    QCOMPARE(w.prompter.asked.size(), 2);
    QCOMPARE(w.app.fileInfoArr().size(), 1);
    QCOMPARE(w.app.fileInfoArr().at(0).record.id, c);
    // ticked() is already false when one of the two copies is off, so the record's own copy is
    // checked on the next line.
    QVERIFY(!w.ticked(c));
    QCOMPARE(w.app.fileInfoArr().at(0).record.check, 0);
    QVERIFY(waitGone(pid));
}

void TestEngineWindow::rowButtonKeys()
{
    useFakeEncoder(m_files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    Window w(m_home.path());
    const qint32 id = w.add(m_files.source("a.MP4"), "00:00:02.00", "AAC", "640x480");
    const qint32 other = w.add(m_files.source("b.MP4"), "00:00:02.00", "AAC", "640x480");
    QTest::mouseClick(w.ui->btnConvertFile, Qt::LeftButton);
    QVERIFY(waitFor([&] { return w.status(id) == STATPR; }));
    QTableView *table = w.ui->theTableNew;

    // Space on the converting row's button pauses it, Enter resumes it.
    table->setCurrentIndex(w.app.tableModel()->index(0, JobTableModel::ColIm));
    // The key acts on the current cell, which is the button's cell here.
    w.pressKey(Qt::Key_Space);
    QVERIFY(waitFor([&] { return w.status(id) == STATPS; }, 10000));
    w.pressKey(Qt::Key_Return);
    QVERIFY(waitFor([&] { return w.status(id) == STATPR; }, 5000));

    // Space elsewhere in the row does not act; on a waiting row's button it removes the row.
    table->setCurrentIndex(w.app.tableModel()->index(1, JobTableModel::ColName));
    w.pressKey(Qt::Key_Space);
    // Still two rows: in the name column the same key does nothing to the row.
    QCOMPARE(w.app.fileInfoArr().size(), 2);
    table->setCurrentIndex(w.app.tableModel()->index(1, JobTableModel::ColIm));
    // Key_Enter is the one on the number pad and differs from Key_Return used above, so both are
    // covered.
    w.pressKey(Qt::Key_Enter);
    QCOMPARE(w.app.fileInfoArr().indexOfId(other), -1);
    // Pausing, resuming and removing a waiting row all went through without a question.
    QVERIFY(w.prompter.asked.isEmpty());

    // The encoder of the first row is still running, so it is stopped and waited for before the
    // window goes.
    const qint64 pid = w.encoderPids().value(0);
    w.prompter.push(1001);
    QTest::mouseClick(w.ui->btnStop, Qt::LeftButton);
    QVERIFY(waitGone(pid));
}

// These tests need widgets and therefore a full QApplication, unlike a main without a GUI. The moc
// file covers both classes with Q_OBJECT defined here.
QTEST_MAIN(TestEngineWindow)
#include "test_engine_window.moc"
