// SPDX-License-Identifier: GPL-3.0-or-later
// A new user's first hour with the real window (offscreen): the first Convert
// on an account without a Documents folder, Convert and Stop offered only when
// they can act, the quality cell opening with one press, and status texts that
// end in "…" where their cell cuts them.

#include "AppDelegate.h"
#include "EngineHarness.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "OutputCheck.h"
#include "ProgressCellDelegate.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "intake/IntakeBatch.h"
#include "ui_MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPicture>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {
// The window as it starts, with the output folder it starts with.
struct Window : WindowHarness {
    explicit Window(const QString &documents) : WindowHarness(documents, OutputFolder::AsStarted) {}
    // Added as a drop from the file manager is, through the real intake.
    bool add(const QStringList &paths)
    {
        const int before = app.fileInfoArr().size();
        app.addDroppedFiles(paths);
        return QTest::qWaitFor([&] { return !app.intake()->isRunning() && app.fileInfoArr().size() == before + paths.size(); },
                               60000);
    }
};

// The strings a painting drew, as QPicture keeps them (UTF-16, big-endian).
QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}
}

class WindowFirstHourTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstConvertMakesTheDocumentsFolder();
    void convertAndStopOnlyWhenTheyCanAct();
    void qualityCellOpensWithOnePress();
    void longStatusEndsInAnEllipsis_data();
    void longStatusEndsInAnEllipsis();
    void pausedRowKeepsItsBar();

private:
    QTemporaryDir m_home;
};

void WindowFirstHourTest::initTestCase()
{
    useScratchHome(m_home.path());
    installTexts();
}

void WindowFirstHourTest::firstConvertMakesTheDocumentsFolder()
{
    // A fresh account: no ~/Documents yet, nothing remembered.
    const QString documents = m_home.path() + QStringLiteral("/Documents");
    QVERIFY(!QFileInfo::exists(documents));
    QTemporaryDir remembered;
    Window w(remembered.path());
    QCOMPARE(w.ui()->outputFolderPath->text(), documents);
    QVERIFY(w.add({fixture("hevc_640x480.MP4")}));

    QTest::mouseClick(w.ui()->btnConvertFile, Qt::LeftButton);
    // The first box: the run's summary, not "not available".
    QVERIFY(QTest::qWaitFor([&] { return !w.prompter.asked.isEmpty() && !w.app.state().isConversionRunning; }, 120000));
    QVERIFY(w.app.fileInfoArr().isEmpty());
    QCOMPARE(w.prompter.asked.size(), 1);
    QVERIFY2(!w.prompter.asked.first().first().contains(getLocalString("IDS_BTN_POPUP_OUTFLDRUNAVAILABLE")),
             qPrintable(w.prompter.asked.first().first()));
    const VideoFacts facts = videoFacts(documents + QStringLiteral("/hevc_640x480_HQ_640x480.mp4"));
    QVERIFY(facts.found);
    QCOMPARE(facts.width, 640);
    QCOMPARE(facts.height, 480);
    QVERIFY2(std::abs(facts.duration - 2.0) < 0.2, qPrintable(QString::number(facts.duration)));

    // A chosen folder that has gone is not made again (it may be a disk's
    // mount point): the question names it and says how to choose another.
    const QString gone = m_home.path() + QStringLiteral("/card-backup");
    w.ui()->outputFolderPath->setText(gone);
    w.app._outputFolderPath = gone;
    QVERIFY(w.add({fixture("hevc_640x480.MP4")}));
    QTest::mouseClick(w.ui()->btnConvertFile, Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(gone));
    QCOMPARE(w.prompter.asked.size(), 2);
    QCOMPARE(w.prompter.asked.last().first(), getLocalString("IDS_TXT_OUTFOLDER_MISSING").arg(gone));
    QVERIFY(w.prompter.asked.last().first().contains(QString(getLocalString("IDS_BTN_SELECT_FOLDER")).remove('&')));
    w.app.openFolder();
    QCOMPARE(w.prompter.asked.last().first(), getLocalString("IDS_TXT_OUTFOLDER_MISSING").arg(gone));
    QVERIFY(w.prompter.asked.last().first().contains(gone));
}

void WindowFirstHourTest::convertAndStopOnlyWhenTheyCanAct()
{
    QTemporaryDir remembered, out;
    Window w(remembered.path());
    w.ui()->outputFolderPath->setText(out.path());
    w.app._outputFolderPath = out.path();
    // Empty table: neither does anything, neither is offered.
    QVERIFY(!w.ui()->btnConvertFile->isEnabled());
    QVERIFY(!w.ui()->btnStop->isEnabled());

    QVERIFY(w.add({fixture("hevc_1280x720.MP4")}));
    QVERIFY(w.ui()->btnConvertFile->isEnabled());
    QVERIFY(!w.ui()->btnStop->isEnabled()); // nothing runs yet

    QTest::mouseClick(w.ui()->btnConvertFile, Qt::LeftButton);
    QVERIFY(w.app.state().isConversionRunning);
    QVERIFY(!w.ui()->btnConvertFile->isEnabled());
    QVERIFY(w.ui()->btnStop->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !w.app.state().isConversionRunning; }, 120000));
    // The converted row has left: empty again.
    QVERIFY(w.app.fileInfoArr().isEmpty());
    QVERIFY(!w.ui()->btnConvertFile->isEnabled());
    QVERIFY(!w.ui()->btnStop->isEnabled());
    QVERIFY(videoFacts(out.path() + QStringLiteral("/hevc_1280x720_HQ_1280x720.mp4")).found);

    // Rows that are removed again take Convert with them.
    QVERIFY(w.add({fixture("hevc_640x480.MP4")}));
    QVERIFY(w.ui()->btnConvertFile->isEnabled());
    w.app.selectAll();
    w.app.removeTicked();
    QVERIFY(w.app.fileInfoArr().isEmpty());
    QVERIFY(!w.ui()->btnConvertFile->isEnabled());
}

void WindowFirstHourTest::qualityCellOpensWithOnePress()
{
    QTemporaryDir remembered;
    Window w(remembered.path());
    QVERIFY(w.add({fixture("hevc_640x480.MP4"), fixture("hevc_1280x720.MP4")}));
    QTableView *table = w.ui()->theTableNew;
    QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
    for (int column : {int(JobTableModel::ColCmb), int(JobTableModel::ColRes)}) {
        const QModelIndex cell = w.app.tableModel()->index(1, column);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
        QComboBox *combo = nullptr;
        QVERIFY2(QTest::qWaitFor([&] {
                     combo = qobject_cast<QComboBox *>(table->indexWidget(cell));
                     return combo && combo->view()->isVisible();
                 }, 5000),
                 qPrintable(QStringLiteral("column %1: no open list after one click").arg(column)));
        combo->hidePopup();
        table->setCurrentIndex(w.app.tableModel()->index(0, JobTableModel::ColName)); // closes the editor
    }
}

void WindowFirstHourTest::longStatusEndsInAnEllipsis_data()
{
    QTest::addColumn<QString>("status"); // the progress status word, or "Converting"
    QTest::addColumn<QString>("text");   // what is drawn over the cell
    QTest::newRow("failure reason") << "Failed: damaged source (decoding errors in 3 places)"
                                    << "Failed: damaged source (decoding errors in 3 places)";
    QTest::newRow("bar text") << "Converting" << "37 % \u00b7 2:10 left, 9.9 s of 20 s converted";
}

void WindowFirstHourTest::longStatusEndsInAnEllipsis()
{
    QFETCH(QString, status);
    QFETCH(QString, text);
    // The cell as the table paints it, in a column far too narrow for the text.
    QStandardItemModel model(1, 1);
    const QModelIndex index = model.index(0, 0);
    model.setData(index, QStringLiteral("Converted with decoding errors: 9.9 s of 20 s"), Qt::DisplayRole);
    model.setData(index, QVariantList{status, 0.37, text}, JobTableModel::ProgressRole);
    QTableView view;
    view.setModel(&model);
    ProgressCellDelegate delegate;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, 110, 28);
    option.font = view.font();
    QPicture picture;
    {
        QPainter painter(&picture);
        delegate.paint(&painter, option, index);
    }
    const QByteArray drawn(picture.data(), picture.size());
    const QString fitted = QFontMetrics(status == QLatin1String("Converting") ? QFont(option.font.family(), 9) : option.font)
                               .elidedText(text, Qt::ElideRight, ProgressCellDelegate::overlayRect(option.rect).width());
    QVERIFY2(fitted.endsWith(QChar(0x2026)) && fitted.size() < text.size(), qPrintable(fitted));
    // The beginning and "…", never the whole text cut at the edge.
    QVERIFY2(drawn.contains(utf16(fitted.left(fitted.size() - 1))), qPrintable(fitted));
    QVERIFY(drawn.contains(utf16(QStringLiteral("\u2026"))));
    QVERIFY(!drawn.contains(utf16(text)));
    // The record's own text under it ends the same way, not in the middle ("d…s").
    QVERIFY(!drawn.contains(utf16(QStringLiteral("Converted with decoding errors: 9.9 s of 20 s"))));
    QVERIFY(drawn.contains(utf16(QStringLiteral("Converted"))));
}

void WindowFirstHourTest::pausedRowKeepsItsBar()
{
    // An encoder that stays at 0.5 s of a 2 s file: 25 %.
    FakeFiles files;
    useFakeEncoder(files.script("keep", "banner\nwrite 10\nkeep 00:00:00.50\n"));
    QTemporaryDir remembered, out;
    Window w(remembered.path());
    w.ui()->outputFolderPath->setText(out.path());
    w.app._outputFolderPath = out.path();
    const qint32 id = qint32(++w.app.state().itemId);
    w.app.fileInfoArr().append(makeJobRow(w.app.choices(), id, files.source("a.MP4"), out.path(), "00:00:02.00", "AAC",
                                          "640x480", 1));
    QTest::mouseClick(w.ui()->btnConvertFile, Qt::LeftButton);
    const QModelIndex cell = w.app.tableModel()->index(0, JobTableModel::ColProgress);
    QVERIFY(QTest::qWaitFor([&] { return cell.data(JobTableModel::ProgressRole).toList().value(2).toString().startsWith("25 %"); },
                            30000));

    QTableView *table = w.ui()->theTableNew;
    const QModelIndex button = w.app.tableModel()->index(0, JobTableModel::ColIm);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(button).center());
    QVERIFY(QTest::qWaitFor([&] { return w.app.fileInfoArr().at(0).record.status == STATPS; }, 10000));
    // Its bar and percentage stay, labelled as paused.
    const QVariantList progress = cell.data(JobTableModel::ProgressRole).toList();
    QVERIFY2(progress.value(3).toBool(), qPrintable(progress.value(2).toString()));
    QCOMPARE(progress.value(1).toDouble(), 0.25);
    QCOMPARE(progress.value(2).toString(), getLocalString("IDS_TXT_STATUS_PAUSED") + QStringLiteral(" \u00b7 25 %"));
    // Painted as a bar with that label, not as the bare word.
    ProgressCellDelegate delegate;
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = QRect(0, 0, 200, 28);
    QPicture picture;
    {
        QPainter painter(&picture);
        delegate.paint(&painter, option, cell);
    }
    const QByteArray drawn(picture.data(), picture.size());
    QVERIFY(drawn.contains(utf16(QStringLiteral("25 %"))));
    QVERIFY(drawn.contains(utf16(getLocalString("IDS_TXT_STATUS_PAUSED"))));

    // Resumed, it goes on from there; Stop ends the run.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(button).center());
    QVERIFY(QTest::qWaitFor([&] { return w.app.fileInfoArr().at(0).record.status == STATPR; }, 10000));
    w.prompter.push(1001); // stop: yes
    QTest::mouseClick(w.ui()->btnStop, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !w.app.state().isConversionRunning; }, 30000));
    useRealEncoder();
}

QTEST_MAIN(WindowFirstHourTest)
#include "test_window_first_hour.moc"
