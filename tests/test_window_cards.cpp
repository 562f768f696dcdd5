// SPDX-License-Identifier: GPL-3.0-or-later
// A card in the window: Add Folder takes its movies, the summary after the
// card's run says whether every clip on it is converted, adding it again finds
// them converted before (the output named in the tooltip) and converts only
// what the user asks for again. Real window, real encoder.
#include "LocalizedStrings.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "intake/IntakeBatch.h"
#include "intake/PriorOutputLookout.h"

#include <QAction>
#include <QDirIterator>
#include <QSettings>
#include <QTableView>

using namespace TestSupport;

namespace {
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

QStringList mp4sUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, {QStringLiteral("*.mp4")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The message of the last run summary the window showed.
QString lastSummary(const ScriptedPrompter &prompter)
{
    for (qsizetype i = prompter.asked.size() - 1; i >= 0; --i)
        if (prompter.asked.at(i).value(0).startsWith(getLocalString("IDS_TXT_POPUP_OPERATION_SUCCESSFUL")))
            return prompter.asked.at(i).value(0);
    return {};
}
}

class TestWindowCards : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useScratchHome(m_home.path());
        installTexts();
    }
    void init()
    {
        QVERIFY(m_cards.isValid());
        QDir(m_cards.path()).removeRecursively();
        copyTree(fixture(QStringLiteral("cards")), m_cards.path());
        QDir(m_home.path() + QStringLiteral("/data")).removeRecursively();
        QSettings().remove(QStringLiteral("output/layout"));
    }

    void cardAddedConvertedAndFoundConvertedBefore()
    {
        WindowHarness w(m_home.path());
        m_removable = m_cards.path(); // the first time, the cards are on a memory card
        w.app.volumeQuery = cardsBelow(m_removable);
        const QString card = m_cards.path() + QStringLiteral("/card1");
        w.app.chooseSourceFolder = [card](const QString &) { return card; };
        auto *addFolder = w.app.window()->findChild<QPushButton *>(QStringLiteral("btnAddFolder"));
        QVERIFY(addFolder && addFolder->isEnabled());
        QCOMPARE(addFolder->text(), getLocalString("IDS_BTN_ADD_FOLDER"));

        // The card's three movies, in name order; sidecars and hidden folders stay out.
        // On a memory card: asked once (OK for all files), as for files from a card.
        w.prompter.push(1001, true);
        addFolder->click();
        QVERIFY(QTest::qWaitFor([&] { return !w.app.intake()->isRunning() && w.app.fileInfoArr().size() == 3; }, 60000));
        QCOMPARE(w.prompter.asked.size(), 1);
        QCOMPARE(w.prompter.asked.at(0).value(0).section(QLatin1Char('\n'), 0, 0),
                 getLocalString("IDS_TXT_SDCARD_DELAY_FILE").arg(w.app.fileInfoArr().at(0).record.srcpath));
        QStringList names;
        for (const JobRow &row : w.app.fileInfoArr().rows())
            names.append(row.record.name);
        QCOMPARE(names, QStringList({"C0001.MP4", "C0002.mp4", "C0003.MOV"}));

        w.prompter.push(1000); // the summary
        w.convert();
        QVERIFY(w.waitForRunEnd(120000));
        QCOMPARE(mp4sUnder(w.out), QStringList({"C0001_HQ_320x240.mp4", "C0002_HQ_320x240.mp4", "C0003_HQ_320x240.mp4"}));
        QVERIFY2(lastSummary(w.prompter).contains(getLocalString("IDS_TXT_CARD_ALL_CONVERTED").arg(3)),
                 qPrintable(lastSummary(w.prompter)));

        // The card again (copied to a disk): every row says it was converted before
        // and names its output as soon as it is added, before any Convert; nothing is written.
        m_removable = QStringLiteral("/no/card/here");
        w.runEnded->clear();
        addFolder->click();
        QVERIFY(QTest::qWaitFor([&] {
            return !w.app.intake()->isRunning() && w.app.fileInfoArr().size() == 3 && w.app.priorOutputs()->pending() == 0;
        }, 60000));
        const QString first = w.out + QStringLiteral("/C0001_HQ_320x240.mp4");
        for (int row = 0; row < 3; ++row) {
            const QModelIndex status = w.app.tableModel()->index(row, JobTableModel::ColProgress);
            QCOMPARE(status.data(Qt::DisplayRole).toString(), getLocalString("IDS_TXT_STATUS_CONVERTED_BEFORE"));
            QVERIFY(status.data(Qt::ToolTipRole).toString().contains(w.out + QLatin1Char('/')));
        }
        QCOMPARE(w.app.tableModel()->index(0, JobTableModel::ColProgress).data(Qt::ToolTipRole).toString(),
                 getLocalString("IDS_TXT_CONVERTED_BEFORE_TIP").arg(first));
        QCOMPARE(mp4sUnder(w.out).size(), 3);

        // Convert leaves them out; Convert Again on the first row takes that one only.
        auto *view = w.app.window()->findChild<QTableView *>(QStringLiteral("theTableNew"));
        view->selectRow(0);
        auto *again = view->findChild<QAction *>(QStringLiteral("convertAgainAction"));
        QVERIFY(again);
        again->trigger();
        w.runEnded->clear();
        w.prompter.push(1001); // its name is taken (by its own earlier output): Keep Both
        w.prompter.push(1000); // the summary
        w.convert();
        QVERIFY(w.waitForRunEnd(120000));
        QCOMPARE(mp4sUnder(w.out), QStringList({"C0001_HQ(1)_320x240.mp4", "C0001_HQ_320x240.mp4",
                                                "C0002_HQ_320x240.mp4", "C0003_HQ_320x240.mp4"}));
        QCOMPARE(probe(w.out + QStringLiteral("/C0001_HQ(1)_320x240.mp4")).videoCodec, QStringLiteral("h264"));
        QCOMPARE(w.app.fileInfoArr().size(), 2); // the converted row left the table, the other two stay
    }

    void perCardSettingAndWhatIsNotConverted()
    {
        // The window's setting puts each card in a folder of its own, and the
        // card's summary names the clip that has no output.
        QSettings().setValue(QStringLiteral("output/layout"), QStringLiteral("per-card"));
        WindowHarness w(m_home.path());
        m_removable = QStringLiteral("/no/card/here");
        w.app.volumeQuery = cardsBelow(m_removable);
        const QString card = m_cards.path() + QStringLiteral("/card1");
        w.app.chooseSourceFolder = [card](const QString &) { return card; };
        w.app.window()->findChild<QPushButton *>(QStringLiteral("btnAddFolder"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !w.app.intake()->isRunning() && w.app.fileInfoArr().size() == 3; }, 60000));
        // The middle clip is left out of the run (unticked rows are still converted: remove it).
        w.app.fileInfoArr().removeAt(1);
        w.prompter.push(1000);
        w.convert();
        QVERIFY(w.waitForRunEnd(120000));
        QCOMPARE(mp4sUnder(w.out), QStringList({"card1/C0001_HQ_320x240.mp4", "card1/C0003_HQ_320x240.mp4"}));
        const QString summary = lastSummary(w.prompter);
        QVERIFY2(summary.contains(getLocalString("IDS_TXT_CARD_NOT_ALL_CONVERTED").arg(2).arg(3).arg("C0002.mp4")),
                 qPrintable(summary));
    }

private:
    QString m_removable; // read by the volume query each time it is asked
    QTemporaryDir m_home;
    QTemporaryDir m_cards;
};

QTEST_MAIN(TestWindowCards)
#include "test_window_cards.moc"
