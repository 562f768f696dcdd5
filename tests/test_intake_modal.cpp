// SPDX-License-Identifier: GPL-3.0-or-later
// The window's batch with real message boxes, answered as late as a user
// answers them: nothing may cover a question of the batch, and no file is lost.
#include "AppDelegate.h"
#include "IntakeWindow.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "ModalAnswerer.h"
#include "PopUpBoxes.h"
#include "TestSupport.h"
#include "intake/IntakeBatch.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::fixture;

namespace {
struct Window {
    PopUpBoxes boxes;
    QTemporaryDir docs;
    AppDelegate app{boxes, docs.path()};
    QString removableFolder;

    Window()
    {
        TestSupport::startIntakeWindow(app, removableFolder);
        boxes.setParent(app.window());
        app.intake()->encoderPath = [] { return QStringLiteral("ffmpeg"); };
    }
    bool add(const QStringList &files) { return TestSupport::addThroughDialog(app, files); }
    QString counter() { return app.window()->ui()->fileList->text(); }
};
}

class IntakeModalTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::installTexts(); }

    // The not-HEVC notice stays on top and answerable for the three seconds
    // the user takes; the progress dialog of the batch waits for it.
    void noticeAnsweredLate()
    {
        Window w;
        ModalAnswerer answerer(getLocalString("IDS_BTN_POPUP_OK"), 30000);
        answerer.answerAfterMs = 3000;
        QVERIFY(w.add({fixture("h264.MP4"), fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4")}));
        QVERIFY(answerer.answered);
        QCOMPARE(answerer.text, getLocalString("IDS_TXT_UNSUPPORTED") + "\nh264.MP4");
        QCOMPARE(answerer.coveredBy, QString());
        QCOMPARE(w.counter(), QStringLiteral("Files  (2)"));
        QCOMPARE(w.app.fileInfoArr().size(), 2);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // A notice in the middle of a batch: the window behind it shows the rows
    // added so far with their ticks, the header box included.
    void headerTickBehindNotice()
    {
        Window w;
        ModalAnswerer answerer(getLocalString("IDS_BTN_POPUP_OK"), 30000);
        bool headerTicked = false;
        int rowsBehind = -1;
        QObject::connect(w.app.intake(), &IntakeBatch::questionOpening, &w.app, [&] {
            headerTicked = w.app.window()->ui()->btnSelectAll->isChecked();
            rowsBehind = w.app.fileInfoArr().size();
        });
        QVERIFY(w.add({fixture("hevc_640x480.MP4"), fixture("h264.MP4"), fixture("hevc_1280x720.MP4")}));
        QVERIFY(answerer.answered);
        QCOMPARE(rowsBehind, 2); // the notice names the refused files once the batch is in
        QVERIFY(headerTicked);
        QCOMPARE(w.counter(), QStringLiteral("Files  (2)"));
    }

    // Slow-card questions answered late, once with the box ticked and once for
    // each file: every file is added.
    void slowCardAnsweredLate_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("ticked, after 3 s") << true << 1 << 3000;
        QTest::newRow("each file, after 1.5 s") << false << 3 << 1500;
    }
    void slowCardAnsweredLate()
    {
        QFETCH(bool, tick);
        QFETCH(int, questions);
        QFETCH(int, delayMs);
        Window w;
        w.removableFolder = QStringLiteral(FIXTURE_DIR);
        ModalAnswerer answerer(getLocalString("IDS_BTN_POPUP_ADD"), 60000);
        answerer.answerAfterMs = delayMs;
        answerer.tickCheckBox = tick;
        answerer.boxes = questions;
        QVERIFY(w.add({fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4"), fixture("hevc_silent.MP4")}));
        QCOMPARE(answerer.answeredCount, questions);
        // The last question asked names the file it was about: the first file, or the last when asked each time.
        const QString about = questions == 1 ? fixture("hevc_640x480.MP4") : fixture("hevc_silent.MP4");
        QCOMPARE(answerer.text, getLocalString("IDS_TXT_SDCARD_DELAY_FILE").arg(about) + "\n"
                                    + getLocalString("IDS_TXT_CONTINUE"));
        QCOMPARE(answerer.coveredBy, QString());
        QCOMPARE(w.counter(), QStringLiteral("Files  (3)"));
        QCOMPARE(w.app.fileInfoArr().size(), 3);
    }
};

QTEST_MAIN(IntakeModalTest)
#include "test_intake_modal.moc"
