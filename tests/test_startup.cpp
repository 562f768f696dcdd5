// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it comes up, its texts, the message boxes, and the folders
// remembered between runs.
#include "AppDelegate.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "PopUpBoxes.h"
#include "ScopedEnvironment.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"
#include "output/RememberedPaths.h"
#include "ui_MainWindow.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QUrl>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

// Stands in for the desktop's file opener. QDesktopServices finds the slot by its name at run
// time, so renaming it or changing its QUrl argument would break openFolder() without a compile
// error.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

namespace {
// A file that can't be opened reads as "<missing>", so a comparison can tell it from a file that
// exists and is empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// QVERIFY returns from this helper alone: a failed open is recorded as a test failure, but the
// calling test runs on. The bytes are on disk once the helper returns, because QFile closes and
// flushes when it goes out of scope.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Runs `act` once the next modal message box is up.
void whenBoxShown(std::function<void(QMessageBox *)> act)
{
    // The box blocks its caller in a nested event loop, so the action must be queued before the
    // box is asked for; this timer then ticks inside that loop. It lives on the heap because this
    // function returns long before the box appears. If no box comes up it goes on polling and
    // would act on a later one.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that a tick during the action can't run it twice. The
            // timer owns this very lambda and is emitting its signal, hence deleteLater() and not
            // delete.
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start();
}
// Sorts by screen position, since the order in which a message box lists its buttons need not be
// the order shown. The box must already be laid out, which holds inside whenBoxShown().
QList<QPushButton *> buttonsLeftToRight(QMessageBox *box)
{
    QList<QPushButton *> buttons;
    for (QAbstractButton *b : box->buttons())
        if (auto *p = qobject_cast<QPushButton *>(b))
            buttons << p;
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}
}

// Qt Test runs the slots in the order they are declared, and this class depends on it: the first
// test needs the texts not yet installed, then installs them for the tests after it. All tests
// share one temporary home, while those that build an AppDelegate give it a documents folder of
// their own, so remembered paths don't leak from one to the next.
class StartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase()
    {
        // Must come before any path is worked out: the expected fallback in these tests is this
        // folder plus "/Documents".
        qputenv("HOME", home.path().toUtf8());
        // An inherited value would win over HOME, as documentsFolder() shows, and would send the
        // fallback path out of the temporary home.
        qunsetenv("XDG_DOCUMENTS_DIR");
        QCoreApplication::setApplicationVersion(QStringLiteral(REELVANE_VERSION));
    }

    void beforeTextsShowsKeys()
    {
        // No table installed yet: every control shows its key.
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        // The second argument is the folder where the remembered paths are kept; an empty one
        // means a start with nothing remembered.
        AppDelegate app(prompter, docs.path());
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        QCOMPARE(app.window()->ui()->btnAddFile->text(), QStringLiteral("IDS_BTN_ADD_FILE"));
        // The count is appended to whatever the lookup returns, so it shows even behind a bare
        // key.
        QCOMPARE(app.window()->ui()->fileList->text(), QStringLiteral("IDS_TXT_FILELIST  (0)"));
        TestSupport::installTexts();
    }

    void firstStartState()
    {
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        AppDelegate app(prompter, docs.path());
        app.awakeFromNib();
        JobTableModel *model = app.tableModel();
        // Read between the two start-up calls on purpose: column 0 must still be empty here and
        // get its text during launch, while column 7 must read the same before and after.
        const QString column0 = model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString column7 = model->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString();
        app.applicationDidFinishLaunching();
        Ui::MainWindow *ui = app.window()->ui();

        QCOMPARE(app.window()->windowTitle(), QStringLiteral("Reelvane " REELVANE_VERSION));
        QCOMPARE(ui->fileList->text(), getLocalString("IDS_TXT_FILELIST") + QStringLiteral("  (0)"));
        QCOMPARE(ui->fileList->text(), QStringLiteral("Files  (0)"));
        // Nothing is remembered in docs, so the label and the delegate's path both show the
        // fallback, while the state's own output folder stays empty.
        QCOMPARE(ui->outputFolderPath->text(), home.path() + QStringLiteral("/Documents"));
        QCOMPARE(app._outputFolderPath, home.path() + QStringLiteral("/Documents"));
        QVERIFY(app.state().outputFolder.isEmpty()); // only a chosen folder sets it
        QCOMPARE(ui->btnConvertFile->text(), getLocalString("IDS_BTN_CONVERT"));
        QCOMPARE(ui->btnStop->text(), getLocalString("IDS_BTN_STOP"));
        QCOMPARE(ui->btnOpenFolder->text(), getLocalString("IDS_BTN_OPEN_FOLDER"));
        QCOMPARE(ui->btnSelectFolder->text(), getLocalString("IDS_BTN_SELECT_FOLDER"));
        QCOMPARE(ui->btnRemoveFile->text(), getLocalString("IDS_BTN_REMOVE_FILE"));
        QCOMPARE(ui->outputFolderTxtFld->text(), getLocalString("IDS_TXTFLD_OUTPUTFOLDER"));
        QCOMPARE(ui->openFldrAftrFnsh->text(), getLocalString("IDS_TXTFLD_OPNFLDRAFTRFNSH"));
        const char *keys[] = {"IDS_TXT_FILENAME", "IDS_TXT_DURATION", "IDS_TXT_AUDIO",
                              "IDS_TXTFLD_RESOLUTION", "IDS_TXTFLD_QUALITY", "IDS_TXT_STATUS"};
        // Column 0 has no entry in the array, so column c takes keys[c - 1]: column 3, for
        // example, is keys[2], IDS_TXT_AUDIO.
        for (int c = 1; c <= 6; ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), getLocalString(keys[c - 1]));
        // The tick's column names what the tick is for; its tooltip says the rest.
        QVERIFY(column0.isEmpty());
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), getLocalString("IDS_TXT_TICK_HEADER"));
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), getLocalString("IDS_TXT_TICK_TIP"));
        QCOMPARE(model->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), column7);
        QCOMPARE(model->columnCount(), 8);
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!ui->btnRemoveFile->isEnabled());
        QCOMPARE(ui->comboBox->count(), app.choices().comboBoxItems.size());
        // A start with nothing remembered must not ask the user anything.
        QVERIFY(prompter.asked.isEmpty());
    }

    // The build option decides whether launching starts the update check at all.
    void updateCheckFollowsBuildOption()
    {
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        AppDelegate app(prompter, docs.path());
        int checks = 0;
        // Replaced before launch so that the check is counted and not carried out; set after
        // applicationDidFinishLaunching() it would come too late.
        app.startUpdateCheck = [&checks] { ++checks; };
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        QCOMPARE(checks, REELVANE_UPDATE_CHECK ? 1 : 0);
    }

    void textsAndProfileLists()
    {
        // An unknown key comes back as itself, so a missing text shows up in the window as its key
        // and not as a blank.
        QCOMPARE(getLocalString("IDS_NO_SUCH_KEY"), QStringLiteral("IDS_NO_SUCH_KEY"));
        // Both lists are single texts split at semicolons, so a semicolon inside a profile name
        // would add an entry. The display list must match the three separate texts in the same
        // order.
        const QStringList internal = getLocalString("IDS_TXT_PROFILELIST").split(';');
        const QStringList display = getLocalString("IDS_TXT_PROFILELIST_DROPDOWN").split(';');
        QCOMPARE(internal.size(), 3);
        QCOMPARE(internal.at(1), QStringLiteral("H.264 LV1 : Best Quality"));
        QCOMPARE(display, (QStringList{getLocalString("IDS_TXT_PROFILELIST_1"), getLocalString("IDS_TXT_PROFILELIST_2"),
                                       getLocalString("IDS_TXT_PROFILELIST_3")}));
    }

    void windowLayoutAtSmallSize()
    {
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        AppDelegate app(prompter, docs.path());
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        app.window()->resize(1024, 640);
        app.window()->show();
        // Positions and sizes are settled only once the window has been laid out and shown, so the
        // geometry is not read before this.
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        Ui::MainWindow *ui = app.window()->ui();
        // The table takes the spare space; every button stays fully inside the window.
        QVERIFY(ui->theTableNew->height() > 640 / 2);
        for (QWidget *w : QList<QWidget *>{ui->btnAddFile, ui->btnStop, ui->btnConvertFile, ui->btnOpenFolder,
                                           ui->btnSelectFolder, ui->openFldrAftrFnsh}) {
            // A button's own position is relative to its parent, so its corner is mapped to window
            // coordinates first. A button 100 wide at x 950 would end at 1049, beyond the window's
            // last column 1023, and fail.
            const QRect r(w->mapTo(app.window(), QPoint()), w->size());
            QVERIFY2(app.window()->rect().contains(r), qPrintable(w->objectName()));
        }
    }

    // Codes come from the clicked button; the first button is the default at the right.
    void realBoxButtons()
    {
        PopUpBoxes boxes;
        QStringList order;
        QString title, text, defaultTitle;
        bool hasIcon = false;
        // The callback copies what it sees and the checks come after popUpMesg() returns. A
        // failing QCOMPARE in here would leave just the lambda, with the box still open and the
        // test stuck in it.
        whenBoxShown([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            hasIcon = !box->iconPixmap().isNull();
            const QList<QPushButton *> buttons = buttonsLeftToRight(box);
            for (QPushButton *b : buttons)
                order << b->text();
            defaultTitle = box->defaultButton() ? box->defaultButton()->text() : QString();
            // The click comes last because it ends the box.
            buttons.at(1)->click(); // "Skip": third title in the request
        });
        const qint64 code = boxes.popUpMesg({QStringLiteral("line one\nline two"), QStringLiteral("Cancel"),
                                             QStringLiteral("Keep Both"), QStringLiteral("Skip"), QStringLiteral("Replace")});
        QCOMPARE(title, QStringLiteral("Reelvane"));
        QCOMPARE(text, QStringLiteral("line one\nline two"));
        QVERIFY(hasIcon);
        QCOMPARE(order, (QStringList{"Replace", "Skip", "Keep Both", "Cancel"}));
        QCOMPARE(defaultTitle, QStringLiteral("Cancel"));
        // The first string of the request is the message and the codes count the titles after it
        // from 1000: Cancel 1000, Keep Both 1001, Skip 1002, Replace 1003. On screen they run the
        // other way, so position 1 from the left is Skip.
        QCOMPARE(code, qint64(1002));
    }

    // Escape and the window's close button both give 1000, the code of the first title, so callers
    // need no separate case for a dismissed box. Here that is Stop, not Skip.
    void realBoxEscapeAnswersAsDefault()
    {
        PopUpBoxes boxes;
        whenBoxShown([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
        QCOMPARE(boxes.popUpMesg({QStringLiteral("m"), QStringLiteral("Stop"), QStringLiteral("Skip")}), qint64(1000));
        whenBoxShown([](QMessageBox *box) { box->close(); });
        QCOMPARE(boxes.popUpMesg({QStringLiteral("m"), QStringLiteral("OK")}), qint64(1000));
        // A request with no titles still has to show a button, since last() needs a list that
        // isn't empty, and that button answers 1000.
        whenBoxShown([](QMessageBox *box) { buttonsLeftToRight(box).last()->click(); });
        QCOMPARE(boxes.popUpMesg({QStringLiteral("only a message")}), qint64(1000));
    }

    void realBoxWithCheckBox()
    {
        PopUpBoxes boxes;
        // For this call the last string is the check box's label, which leaves two button titles:
        // Cancel is 1000 and OK is 1001.
        const QStringList request{QStringLiteral("m"), QStringLiteral("Cancel"), QStringLiteral("OK"),
                                  QStringLiteral("Do this for all files")};
        int buttonCount = 0;
        QString label;
        bool startedUnticked = false;
        whenBoxShown([&](QMessageBox *box) {
            buttonCount = buttonsLeftToRight(box).size();
            if (QCheckBox *check = box->checkBox()) {
                label = check->text();
                startedUnticked = !check->isChecked();
                check->setChecked(true);
            }
            buttonsLeftToRight(box).first()->click(); // OK, left of Cancel
        });
        // The answer is two strings, the button's code and then "1" for ticked or "0" for not.
        QCOMPARE(boxes.popUpMesgWithCheckBox(request), (QStringList{"1001", "1"}));
        QCOMPARE(buttonCount, 2); // the label never becomes a button
        QCOMPARE(label, QStringLiteral("Do this for all files"));
        QVERIFY(startedUnticked);
        // Cleared so that the check after the second box can't pass on the first box's result.
        startedUnticked = false;
        whenBoxShown([&](QMessageBox *box) {
            startedUnticked = box->checkBox() && !box->checkBox()->isChecked();
            buttonsLeftToRight(box).last()->click();
        });
        QCOMPARE(boxes.popUpMesgWithCheckBox(request), (QStringList{"1000", "0"}));
        QVERIFY(startedUnticked); // a new box never keeps the last tick
    }

    // The two flags say whether the file is left out altogether and whether its content should be
    // returned; "no file" and "empty" have the same content and differ only in the first. Rows not
    // kept must give the fallback path.
    void rememberedPathReading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("kept");
        const QByteArray folder = home.path().toUtf8();
        QTest::newRow("no file") << QByteArray() << true << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("existing folder") << folder << false << true;
        // A remembered path has to exist, but it need not be a folder.
        QTest::newRow("existing file") << folder + "/plain.txt" << false << true;
        QTest::newRow("vanished folder") << folder + "/gone" << false << false;
        // The content is taken as it stands: the line break counts as part of the name, no such
        // folder exists, and the fallback is used.
        QTest::newRow("line break at end") << folder + "\n" << false << false;
        QTest::newRow("not UTF-8") << QByteArray("/tmp/\xff\xfe") << false << false;
    }
    void rememberedPathReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, missing);
        QFETCH(bool, kept);
        // Written for each row before the read, because the "existing file" row names it.
        writeBytes(home.filePath("plain.txt"), "x");
        QTemporaryDir docs;
        if (!missing)
            writeBytes(docs.filePath(DEFAULT_PATH_COMPONENT), content);
        const RememberedPaths paths(docs.path());
        const QString got = paths.readDefaultFilePath(DEFAULT_PATH_COMPONENT);
        QCOMPARE(got, kept ? QString::fromUtf8(content) : home.path() + QStringLiteral("/Documents"));
    }

    void fallbackWithoutHome()
    {
        QString fallback;
        {
            // The inner block limits how long HOME is unset; later tests expect it to name the
            // temporary home again.
            TestSupport::ScopedEnvironment noHome;
            noHome.unset("HOME");
            fallback = RememberedPaths::fallbackPath();
        }
        // With an empty home the result would be the bare "/Documents", 10 characters long, which
        // passes this check and fails the next.
        QVERIFY(fallback.endsWith(QStringLiteral("/Documents")));
        QVERIFY(fallback.size() > int(strlen("/Documents"))); // the account's home from the system
    }

    // The Documents folder (where the two files live, and the fallback path):
    // the variable, then user-dirs.dirs, then HOME + "/Documents".
    void documentsFolder_data()
    {
        QTest::addColumn<QByteArray>("userDirsLine");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("expected"); // relative to HOME unless absolute
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << "Documents";
        QTest::newRow("user-dirs.dirs of a German desktop") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n")
                                                          << QByteArray() << "Dokumente";
        // The slash at the end of the variable is dropped from the result. The expected path is
        // absolute, so it is compared without the home in front.
        QTest::newRow("variable wins over the file") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n")
                                                   << QByteArray("/srv/papers/") << "/srv/papers";
        QTest::newRow("variable with $HOME") << QByteArray() << QByteArray("$HOME/Papiere") << "Papiere";
        // A value that is neither absolute nor starts with $HOME counts as not set, so the search
        // goes on to the next source.
        QTest::newRow("relative variable is ignored") << QByteArray() << QByteArray("Papiere") << "Documents";
    }
    void documentsFolder()
    {
        QFETCH(QByteArray, userDirsLine);
        QFETCH(QByteArray, variable);
        QFETCH(QString, expected);
        QTemporaryDir config;
        QString fallback, documents;
        {
            // Points the lookup at an empty configuration folder, so the user-dirs.dirs of the
            // account running the tests has no say.
            TestSupport::ScopedEnvironment environment("XDG_CONFIG_HOME", config.path().toUtf8());
            // An empty row leaves the file out entirely, so those rows cover a missing
            // user-dirs.dirs, not an empty one.
            if (!userDirsLine.isEmpty())
                writeBytes(config.filePath("user-dirs.dirs"), userDirsLine);
            if (!variable.isEmpty())
                environment.set("XDG_DOCUMENTS_DIR", variable);
            fallback = RememberedPaths::fallbackPath();
            // Built without a folder, the object must settle on the same place as the static
            // fallback.
            documents = RememberedPaths().documentsFolder();
        }
        const QString want = expected.startsWith('/') ? expected : home.path() + '/' + expected;
        QCOMPARE(fallback, want);
        QCOMPARE(documents, want);
    }

    void rememberedPathWriting()
    {
        QTemporaryDir docs;
        const RememberedPaths paths(docs.path() + QStringLiteral("/Documents")); // created on demand
        // The name has a space and a letter outside ASCII, which checks that the path is stored as
        // UTF-8 and read back unchanged. The folder is created because a path that doesn't exist
        // would be read back as the fallback.
        const QString folder = home.path() + QStringLiteral("/Fotos Ä");
        QDir().mkpath(folder);
        // The first argument goes to the DEFAULT_PATH_COMPONENT file and the second to the
        // ADD_FILE_COMPONENT file; two different paths are passed so that a swap would show.
        QVERIFY(paths.remeberFolderPath(folder, home.path()));
        QCOMPARE(readAll(paths.documentsFolder() + "/" + DEFAULT_PATH_COMPONENT), folder.toUtf8()); // no line break
        QCOMPARE(readAll(paths.documentsFolder() + "/" + ADD_FILE_COMPONENT), home.path().toUtf8());
        QCOMPARE(paths.readDefaultFilePath(DEFAULT_PATH_COMPONENT), folder);

        // A documents "folder" that is a file: both writes fail, nothing throws.
        writeBytes(docs.filePath("blocked"), "file");
        const RememberedPaths blocked(docs.filePath("blocked"));
        QVERIFY(!blocked.remeberFolderPath(folder, folder));
    }

    void closingTheWindowSavesFolders()
    {
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        AppDelegate app(prompter, docs.path());
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        // Answers in place of the folder dialog, which would otherwise wait for a user.
        app.chooseFolder = [&](const QString &) { return home.path(); };
        app.selectFolder();
        QCOMPARE(app.window()->ui()->outputFolderPath->text(), home.path());
        QCOMPARE(app.state().outputFolder, home.path());
        // Saved at once: an end without the orderly clean-up (a lost display) keeps it.
        QCOMPARE(readAll(docs.filePath(DEFAULT_PATH_COMPONENT)), home.path().toUtf8());
        app.window()->show();
        app.window()->close();
        // Closing the window writes or keeps the same content; it must not put the fallback back.
        QCOMPARE(readAll(docs.filePath(DEFAULT_PATH_COMPONENT)), home.path().toUtf8());
    }

    // The volume of a chosen folder decides whether it is taken.
    void selectFolderVolumes_data()
    {
        // The message column holds the text key of the expected refusal; an empty one means the
        // folder is accepted.
        QTest::addColumn<bool>("removable");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("fixed ext4") << false << "ext4" << QString();
        QTest::newRow("fixed exFAT") << false << "exfat" << QString();
        QTest::newRow("read-only fixed") << false << "iso9660" << QString();
        QTest::newRow("SD card") << true << "exfat" << "IDS_TXT_SDCARD_CANNOT_BEUSED";
        // Both reasons to refuse apply here. The card is reported first and alone, which the check
        // for exactly one box confirms.
        QTest::newRow("FAT32 SD card: the card message only") << true << "msdos" << "IDS_TXT_SDCARD_CANNOT_BEUSED";
        QTest::newRow("FAT disk") << false << "msdos" << "IDS_TXT_FAT32_UNSUPPORTED";
    }
    void selectFolderVolumes()
    {
        QFETCH(bool, removable);
        QFETCH(QString, type);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        QTemporaryDir docs, chosen;
        AppDelegate app(prompter, docs.path());
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        const QString before = app.window()->ui()->outputFolderPath->text();
        app.chooseFolder = [&](const QString &) { return chosen.path(); };
        // The chosen folder is a real temporary one, but its volume is described by the row, so
        // the cases don't depend on the disk the tests run on.
        app.volumeQuery = [&](const QString &) {
            VolumeQueryResult r;
            r.success = true;
            r.removable = removable;
            r.type = type;
            return r;
        };
        app.selectFolder();
        if (message.isEmpty()) {
            QVERIFY(prompter.asked.isEmpty());
            QCOMPARE(app.window()->ui()->outputFolderPath->text(), chosen.path());
            QCOMPARE(app._outputFolderPath, chosen.path());
            QCOMPARE(app.state().outputFolder, chosen.path());
        } else {
            QCOMPARE(prompter.asked.size(), 1);
            // Only the start is compared, so the message may go on after the installed text. The
            // strings after it are the button titles, here just OK.
            QVERIFY(prompter.asked.first().first().startsWith(getLocalString(message.toLatin1().constData())));
            QCOMPARE(prompter.asked.first().mid(1), QStringList{getLocalString("IDS_BTN_POPUP_OK")});
            // A refusal changes nothing: the label keeps the earlier path and the state still has
            // no chosen folder.
            QCOMPARE(app.window()->ui()->outputFolderPath->text(), before);
            QVERIFY(app.state().outputFolder.isEmpty());
        }
    }

    void selectFolderIgnoresFilesAndCancel()
    {
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        AppDelegate app(prompter, docs.path());
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        const QString before = app.window()->ui()->outputFolderPath->text();
        writeBytes(docs.filePath("plain.txt"), "x");
        // An empty string is what a cancelled dialog gives; the others are a plain file and a path
        // that doesn't exist. None may change the label or bring up a box.
        for (const QString &pick : {QString(), docs.filePath("plain.txt"), docs.filePath("gone")}) {
            // Captures the loop variable by reference, so the callback is good only within this
            // pass; don't call selectFolder() after the loop without setting it anew.
            app.chooseFolder = [&](const QString &) { return pick; };
            app.selectFolder();
        }
        QCOMPARE(app.window()->ui()->outputFolderPath->text(), before);
        QVERIFY(prompter.asked.isEmpty());
    }

    void openFolder()
    {
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        AppDelegate app(prompter, docs.path());
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        // openFolder() goes by the text of the label, so setting the label is enough to steer it.
        app.window()->ui()->outputFolderPath->setText(docs.path());
        app.openFolder();
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(docs.path())});
        QVERIFY(prompter.asked.isEmpty());
        for (const QString &missing : {QString(), docs.filePath("deleted")}) {
            app.window()->ui()->outputFolderPath->setText(missing);
            app.openFolder();
        }
        // The handler must be removed before the catcher goes out of scope, as QDesktopServices
        // keeps pointing to it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(prompter.asked.size(), 2);
        // An empty path has no name to show, so it gets the general text; the second box names the
        // folder.
        QCOMPARE(prompter.asked.at(0), (QStringList{getLocalString("IDS_BTN_POPUP_OUTFLDRUNAVAILABLE"), getLocalString("IDS_BTN_POPUP_OK")}));
        // A folder that is gone is named, with the way to choose another.
        QCOMPARE(prompter.asked.at(1),
                 (QStringList{QStringLiteral("The output folder %1 does not exist. Choose one with Select Folder\u2026").arg(docs.filePath("deleted")),
                              getLocalString("IDS_BTN_POPUP_OK")}));
    }

    void ctrlQSavesFolders()
    {
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        AppDelegate app(prompter, docs.path());
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        app.window()->show();
        // A shortcut reaches the active window only, so the key press has to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        QTest::keyClick(app.window(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!app.window()->isVisible());
        // No folder for adding files was picked in this run, so what gets saved is the fallback.
        QCOMPARE(readAll(docs.filePath(ADD_FILE_COMPONENT)), (home.path() + QStringLiteral("/Documents")).toUtf8());
    }

    // A logout (SIGHUP) or kill (SIGTERM) of the real application still saves.
    void signalsSaveFolders_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsSaveFolders()
    {
        QFETCH(int, signalNumber);
        // The application runs as a separate process with a home of its own, so what it saves
        // can't mix with the shared one.
        QTemporaryDir userHome;
        // Both folders must exist beforehand: QFile creates no folders for the write below, and a
        // remembered "Out" that doesn't exist would be replaced by the fallback.
        QDir().mkpath(userHome.filePath("Documents"));
        QDir().mkpath(userHome.filePath("Out"));
        writeBytes(userHome.filePath("Documents/" + DEFAULT_PATH_COMPONENT), userHome.filePath("Out").toUtf8());
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", userHome.path());
        env.insert("XDG_CONFIG_HOME", userHome.filePath(".config"));
        env.insert("XDG_DATA_HOME", userHome.filePath(".local/share")); // its own table, its own window
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("REELVANE_UPDATE_CHECK", "0");
        app.setProcessEnvironment(env);
        app.start(QCoreApplication::applicationDirPath() + "/reelvane", {});
        QVERIFY(app.waitForStarted());
        // It has come up once it handles the signal itself.
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::catchesSignal(app.processId(), signalNumber), 60000);
        ::kill(pid_t(app.processId()), signalNumber);
        QVERIFY(app.waitForFinished(10000));
        // A process ended by the signal itself would count as a crash; a normal exit shows that it
        // caught the signal and shut down in order.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        // This file wasn't there before the start, so finding it proves the save; the other file
        // was, and must still name "Out".
        QCOMPARE(readAll(userHome.filePath("Documents/" + ADD_FILE_COMPONENT)),
                 userHome.filePath("Documents").toUtf8());
        QCOMPARE(readAll(userHome.filePath("Documents/" + DEFAULT_PATH_COMPONENT)), userHome.filePath("Out").toUtf8());
    }
};

// Supplies main() with the application object that widgets need. The moc file included after it is
// required because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(StartupTest)
#include "test_startup.moc"
