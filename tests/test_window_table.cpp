// SPDX-License-Identifier: GPL-3.0-or-later
// The job table and the window around it: several rows selected and dragged
// at once, row drags from another window refused, the progress bar on a
// selected row, the add-files dialog (filters, start folder), and what the
// window keeps between runs.

#include "AppDelegate.h"
#include "EngineHarness.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "ProgressCellDelegate.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "intake/IntakeBatch.h"
#include "output/RememberedPaths.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMimeData>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace TestSupport;

namespace {
// The window as it starts, with its own remembered folders.
struct Window : WindowHarness {
    explicit Window(const QString &documents) : WindowHarness(documents, OutputFolder::AsStarted) {}
    // Rows 0..n-1 with their own tick, profile, resolution and progress.
    void addRows(int n)
    {
        // The values differ by row so that a mix-up shows: row 3 gets 646x480, a last argument of
        // 0, a tick of 1 and a step of 30.
        for (int i = 0; i < n; ++i) {
            JobRow row = makeRow(QStringLiteral("/videos/r%1.MP4").arg(i), "00:00:02.00", "AAC",
                                 QStringLiteral("%1x%2").arg(640 + 2 * i).arg(480), i % 3);
            row.check = i % 2;
            // The tick is held twice, in the row and in its record, and the drag test compares
            // both.
            row.record.check = row.check;
            row.progress.incrementStep(10 * i);
            append(row);
        }
    }
    QStringList names()
    {
        QStringList out;
        for (const JobRow &r : jobs().rows())
            out << r.record.name;
        return out;
    }
    // With Control held, a click adds to the selection instead of replacing it, so successive
    // calls build up a selection of several rows.
    void ctrlClick(int row)
    {
        const QRect cell = table()->visualRect(app.tableModel()->index(row, JobTableModel::ColName));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
    // What the view puts on the drag: the model's data for the selected cells.
    QMimeData *dragSelection()
    {
        // The caller owns the result. Handing it to drop() disposes of it, so each drag needs a
        // fresh call.
        return app.tableModel()->mimeData(table()->selectionModel()->selectedIndexes());
    }
    // A drop onto row `onRow` as the platform delivers it; true if it was accepted.
    bool drop(QMimeData *mime, int onRow)
    {
        // Positions from visualRect() are relative to the viewport, so the events go there and not
        // to the table.
        QWidget *viewport = table()->viewport();
        const QPoint at = table()->visualRect(app.tableModel()->index(onRow, 1)).center();
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        // Acceptance is read from the move event. The drop is sent even after a refusal, so a test
        // can also check that the rows stay put.
        const bool movable = move.isAccepted();
        QDropEvent dropEvent(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropEvent);
        // The events only borrow the data, so it must live until the last one has been handled.
        delete mime;
        return movable;
    }
};

// Sum of the channel differences, from 0 to 765, ignoring alpha. For example (10, 20, 30) against
// (40, 20, 0) gives 30 + 0 + 30 = 60.
int distance(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// Names directly under the view's root index. The sort makes the result independent of the view's
// order and puts capitals first, so "D.MOV" comes before "a.mp4".
QStringList listed(QListView *view)
{
    QStringList out;
    const QAbstractItemModel *model = view->model();
    for (int i = 0; i < model->rowCount(view->rootIndex()); ++i)
        out << model->index(i, 0, view->rootIndex()).data().toString();
    out.sort();
    return out;
}
}

class WindowTableTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // The folder belongs to the test object, so it outlasts every test that uses it.
        useScratchHome(m_home.path());
        installTexts();
    }

    void severalRowsDraggedAtOnce()
    {
        QTemporaryDir docs;
        Window w(docs.path());
        w.addRows(5);
        // A copy from before the drag. Positions change with the move, so rows are matched to it
        // by record id.
        QList<JobRow> before = w.jobs().rows().toList();
        w.ctrlClick(0);
        w.ctrlClick(2);
        QCOMPARE(w.table()->selectionModel()->selectedRows().size(), 2);
        QVERIFY(w.drop(w.dragSelection(), 4));
        // The dragged rows land in front of the target in their old relative order: r1 and r3
        // close up, r0 and r2 follow, and r4 stays last.
        QCOMPARE(w.names(), (QStringList{"r1.MP4", "r3.MP4", "r0.MP4", "r2.MP4", "r4.MP4"}));
        // Every row moved with its own tick, profile, resolution and progress.
        for (const JobRow &row : w.jobs().rows()) {
            const auto was = std::find_if(before.begin(), before.end(),
                                          [&](const JobRow &b) { return b.record.id == row.record.id; });
            QVERIFY(was != before.end());
            QCOMPARE(row.check, was->check);
            QCOMPARE(row.record.check, was->record.check);
            QCOMPARE(row.cmb, was->cmb);
            QCOMPARE(row.record.profile, was->record.profile);
            QCOMPARE(row.resolutionForTable, was->resolutionForTable);
            QCOMPARE(row.progress.barText, was->progress.barText);
            QCOMPARE(row.progress.progress, was->progress.progress);
        }
    }

    void rowDragFromAnotherWindowIsRefused()
    {
        QTemporaryDir docs, otherDocs;
        Window w(docs.path());
        Window other(otherDocs.path());
        w.addRows(3);
        other.addRows(3);
        other.ctrlClick(2);
        // Both windows hold rows with the same names. If the foreign row were taken for the
        // window's own row 2, the order would become r2, r0, r1, just as in the permitted drag
        // below.
        QVERIFY(!w.drop(other.dragSelection(), 0));
        QCOMPARE(w.names(), (QStringList{"r0.MP4", "r1.MP4", "r2.MP4"}));
        QCOMPARE(other.names(), (QStringList{"r0.MP4", "r1.MP4", "r2.MP4"}));
        // Its own rows still move.
        w.ctrlClick(2);
        QVERIFY(w.drop(w.dragSelection(), 0));
        QCOMPARE(w.names(), (QStringList{"r2.MP4", "r0.MP4", "r1.MP4"}));
    }

    // The bar must stand out from the empty part of the cell, on a plain row and on the selection.
    void progressBarVisibleOnSelectedRow_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("plain row") << false;
        QTest::newRow("selected row") << true;
    }
    void progressBarVisibleOnSelectedRow()
    {
        QFETCH(bool, selected);
        QTemporaryDir docs;
        Window w(docs.path());
        w.addRows(2);
        w.jobs().modify(0, [](JobRow &row) {
            row.record.progress.clear();
            row.progress.changestat(QStringLiteral("Converting"));
            // Half way, so that the two samples taken below fall on either side of the bar's end.
            row.progress.incrementStep(50);
        });
        w.table()->setFocus();
        // Row 0 is the one measured. In the plain case the selection goes to row 1, so the table
        // has a selection either way.
        if (selected)
            w.table()->selectRow(0);
        else
            w.table()->selectRow(1);
        const QRect cell = w.table()->visualRect(w.app.tableModel()->index(0, JobTableModel::ColProgress));
        const QRect overlay = ProgressCellDelegate::overlayRect(cell);
        // Grabbing the viewport lets cell rectangles serve as pixel positions, as long as the
        // screen's scale factor is 1.
        const QImage image = w.table()->viewport()->grab().toImage();
        image.save(m_home.filePath(selected ? "bar-selected.png" : "bar-plain.png"));
        const int y = overlay.center().y();
        // Multiplying before dividing keeps the integer arithmetic useful: an overlay 200 wide is
        // sampled 30 and 170 pixels from its left edge.
        const QColor filled = image.pixelColor(overlay.left() + overlay.width() * 15 / 100, y);
        const QColor empty = image.pixelColor(overlay.left() + overlay.width() * 85 / 100, y);
        QVERIFY2(distance(filled, empty) >= 60,
                 qPrintable(QStringLiteral("bar %1, empty %2").arg(filled.name(), empty.name())));
    }

    // During a run the resolution and quality cells are locked; a selected row still looks selected there.
    void lockedCellsShowTheRowSelection()
    {
        QTemporaryDir docs;
        Window w(docs.path());
        w.addRows(2);
        w.app.state().isConversionRunning = true;
        // The flag is set directly, without starting a run, so the table is reloaded to pick it
        // up. The row is selected afterwards, so a reload cannot clear the selection.
        w.app.tableModel()->reloadData();
        w.table()->setFocus();
        w.table()->selectRow(0);
        const QImage image = w.table()->viewport()->grab().toImage();
        const auto background = [&](int column) {
            const QRect cell = w.table()->visualRect(w.app.tableModel()->index(0, column));
            return image.pixelColor(cell.right() - 2, cell.top() + 2); // a corner, away from the text
        };
        // The name cell of the same row gives the reference colour, so the test does not depend on
        // a particular palette.
        const QColor selection = background(JobTableModel::ColName);
        for (int column : {int(JobTableModel::ColRes), int(JobTableModel::ColCmb)})
            QVERIFY2(distance(background(column), selection) < 20,
                     qPrintable(QStringLiteral("column %1: %2, row %3").arg(column).arg(background(column).name(), selection.name())));
        // Cleared before the window is destroyed, so that its shutdown does not find a run in
        // progress.
        w.app.state().isConversionRunning = false;
    }

    void selectAllTooltipIsTranslatable()
    {
        QTemporaryDir docs;
        Window w(docs.path());
        QCOMPARE(w.ui()->btnSelectAll->toolTip(), getLocalString("IDS_TXT_SELECT_ALL_TIP"));
        // If the lookup handed back the key itself for a missing text, the comparison above could
        // still pass. This check rules that out.
        QVERIFY(w.ui()->btnSelectAll->toolTip() != QLatin1String("IDS_TXT_SELECT_ALL_TIP"));
    }

    // The window's own add-files dialog: movies of both kinds in any case, and all files.
    void addFilesDialogFilters()
    {
        QTemporaryDir docs, movies;
        for (const char *name : {"a.mp4", "B.MP4", "c.Mov", "D.MOV", "e.txt"}) {
            QFile f(movies.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The folder must be on disk before the window is created, and closing the file flushes
        // it.
        QFile remembered(docs.filePath(ADD_FILE_COMPONENT));
        QVERIFY(remembered.open(QIODevice::WriteOnly));
        remembered.write(movies.path().toUtf8());
        remembered.close();
        Window w(docs.path());

        QStringList startFolder, filters, moviesShown, allShown;
        // Looks at the dialog once it is up, then cancels it.
        QTimer poll;
        int polls = 0;
        poll.setInterval(20);
        // addData() blocks while its modal dialog is open, so the dialog can only be inspected
        // from a timer running in that dialog's event loop. Polling gives up after about 500 ticks
        // of 20 ms without a dialog.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (++polls > 500)
                    poll.stop();
                return;
            }
            // Stopped before the waits below, because they process events and would let this
            // handler run again inside itself.
            poll.stop();
            // Appending to a list means the later comparison also fails if the dialog never
            // appeared or was inspected twice.
            startFolder << dialog->directory().path();
            filters = dialog->nameFilters();
            // This is the list inside Qt's own dialog. If it is not found, both name lists stay
            // empty and the comparisons at the end fail.
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            if (view) {
                // The dialog fills its list in the background. Waiting for "at least" lets an
                // unwanted extra file show up in the comparison, and a timeout does too.
                QTest::qWaitFor([&] { return listed(view).size() >= 4; }, 5000);
                moviesShown = listed(view);
                // value() yields an empty string if there is no second filter, so the count check
                // below reports it instead of an index out of range.
                dialog->selectNameFilter(filters.value(1));
                QTest::qWaitFor([&] { return listed(view).size() >= 5; }, 5000);
                allShown = listed(view);
            }
            dialog->reject();
        });
        // Must come before addData(), which does not return until the dialog has been closed.
        poll.start();
        w.app.addData();
        QCOMPARE(startFolder, QStringList{movies.path()});
        QCOMPARE(filters.size(), 2);
        QVERIFY2(filters.at(0).startsWith(getLocalString("IDS_TXT_ADD_FILES_MOVIES") + " ("), qPrintable(filters.at(0)));
        QCOMPARE(filters.at(1), getLocalString("IDS_TXT_ADD_FILES_ALL") + " (*)");
        QCOMPARE(moviesShown, (QStringList{"B.MP4", "D.MOV", "a.mp4", "c.Mov"}));
        QCOMPARE(allShown, (QStringList{"B.MP4", "D.MOV", "a.mp4", "c.Mov", "e.txt"}));
    }

    void addFilesDialogStartsWhereFilesCameFrom()
    {
        QTemporaryDir docs;
        const QString clips = QFileInfo(fixture("hevc_640x480.MP4")).absolutePath();
        QStringList starts;
        {
            Window w(docs.path());
            // Stands in for the dialog. The start folder is recorded first, so the size is 1 on
            // the first call, which picks the fixture; later calls pick nothing, like a cancel.
            w.app.chooseFiles = [&](const QString &start) {
                starts << start;
                return starts.size() == 1 ? QStringList{fixture("hevc_640x480.MP4")} : QStringList();
            };
            w.app.addData();
            // The intake may still be running when addData() returns, so the row count is only
            // checked once it has stopped.
            QVERIFY(QTest::qWaitFor([&] { return !w.app.intake()->isRunning(); }, 30000));
            QCOMPARE(w.jobs().size(), 1);
            // Kept at once, not only at the orderly end.
            QFile kept(docs.filePath(ADD_FILE_COMPONENT));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(kept.readAll()), clips);
            w.app.addData();
            QCOMPARE(starts, (QStringList{RememberedPaths::fallbackPath(), clips}));
        }
        Window next(docs.path());
        // The empty second choice did not overwrite the folder remembered from the first.
        QCOMPARE(next.app._addFilePath, clips);
    }

    void windowRemembered()
    {
        QTemporaryDir docs;
        QList<int> widths;
        {
            Window w(docs.path());
            w.app.window()->resize(780, 500); // inside the offscreen screen (800x600)
            // Taken from the current width, so it differs from the starting layout whatever that
            // is.
            const int asked = w.table()->columnWidth(JobTableModel::ColRes) - 3; // a drag a little narrower
            w.table()->setColumnWidth(JobTableModel::ColRes, asked);
            QCOMPARE(w.table()->columnWidth(JobTableModel::ColRes), asked);
            w.ui()->openFolderCheckBtn->setChecked(true);
            QCOMPARE(QSettings().value("window/openFolderWhenFinished").toBool(), true); // kept at once
            // Recorded after the change and before closing, as the widths the next window must
            // reproduce.
            for (int c = 0; c < JobTableModel::ColumnCount; ++c)
                widths << w.table()->columnWidth(c);
            w.app.window()->close();
        }
        // The width asked for is kept; at this window size the columns share the room as before.
        QCOMPARE(QSettings().value("window/columns").toList().value(JobTableModel::ColRes).toInt(),
                 widths.at(JobTableModel::ColRes));
        // The first window is already destroyed, so everything checked here comes from what was
        // stored.
        Window next(docs.path());
        QCOMPARE(next.app.window()->size(), QSize(780, 500));
        for (int c = 0; c < JobTableModel::ColumnCount; ++c)
            QCOMPARE(next.table()->columnWidth(c), widths.at(c));
        QVERIFY(next.ui()->openFolderCheckBtn->isChecked());
        next.ui()->openFolderCheckBtn->setChecked(false);
        QCOMPARE(QSettings().value("window/openFolderWhenFinished").toBool(), false);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(WindowTableTest)
#include "test_window_table.moc"
