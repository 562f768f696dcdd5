// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a real X server (Xvfb) as a HiDPI laptop shows it, in the
// language of the environment: the first size and a remembered geometry fit
// the screen, File name takes the spare width and keeps its minimum, every
// visible text is in the user's language and fits its column at the design
// size, and the row button says what it does and shows when it has the focus.

#include "AppDelegate.h"
#include "EngineHarness.h"
#include "JobTableColumns.h"
#include "JobTableModel.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "ProfileChoices.h"
#include "RowButtonDelegate.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "engine/JobFailure.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace TestSupport;

namespace {
// The window as it starts, shown on the screen.
struct Window : WindowHarness {
    explicit Window(const QString &documents) : WindowHarness(documents, OutputFolder::AsStarted)
    {
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    }
    JobTableColumns *columns() { return table()->findChild<JobTableColumns *>(); }
    QRect available() { return app.window()->screen()->availableGeometry(); }
    void addFullHdRow(const QString &path, const QString &audio)
    {
        append(makeRow(path, QStringLiteral("00:00:02.00"), audio, QStringLiteral("1920x1080"), 1, 3));
    }
};

// The English texts of the tables whose German differs, read from the sources.
QSet<QString> englishOnlyTexts()
{
    auto read = [](const QString &file) {
        QHash<QString, QString> texts;
        QFile f(QStringLiteral(TEST_SOURCE_DIR "/../resources/i18n/") + file);
        if (!f.open(QIODevice::ReadOnly))
            return texts;
        QXmlStreamReader xml(&f);
        QString key;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("source"))
                key = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == QLatin1String("translation"))
                texts.insert(key, xml.readElementText());
        }
        return texts;
    };
    const QHash<QString, QString> english = read(QStringLiteral("reelvane_en.ts"));
    const QHash<QString, QString> german = read(QStringLiteral("reelvane_de.ts"));
    QSet<QString> only;
    for (auto it = english.begin(); it != english.end(); ++it)
        if (german.value(it.key()) != it.value())
            for (const QString &part : it.value().split(QLatin1Char(';')))
                only.insert(QString(part).remove(QLatin1Char('&')));
    return only;
}

bool german() { return getLocalString("IDS_TXT_FILELIST") == QLatin1String("Dateien"); }
}

class WindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void firstStartFitsTheScreen();
    void largeRememberedGeometryIsBroughtInside();
    void nameColumnTakesTheSpareWidth();
    void savedWidthsLeaveTheNameItsMinimum();
    void everyTextInTheLanguageAndUncut();
    void rowButtonTooltipsAndFocusRing();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_docs;
};

void WindowFitTest::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), qPrintable(QGuiApplication::platformName()));
    useScratchHome(m_home.path());
    installTexts();
    qInfo("screen %dx%d available, scale %s, texts %s", QGuiApplication::primaryScreen()->availableGeometry().width(),
          QGuiApplication::primaryScreen()->availableGeometry().height(), qgetenv("QT_SCALE_FACTOR").constData(),
          german() ? "German" : "English");
}

void WindowFitTest::init()
{
    QSettings().clear(); // each case starts as the first start
}

void WindowFitTest::firstStartFitsTheScreen()
{
    Window w(m_docs.path());
    const QRect available = w.available();
    QVERIFY2(available.contains(w.app.window()->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2+%3+%4")
                            .arg(w.app.window()->frameGeometry().width())
                            .arg(w.app.window()->frameGeometry().height())
                            .arg(w.app.window()->frameGeometry().x())
                            .arg(w.app.window()->frameGeometry().y())));
    // What a run needs is on the screen, at its full size.
    for (QWidget *control : {static_cast<QWidget *>(w.ui()->btnConvertFile), static_cast<QWidget *>(w.ui()->btnStop),
                             static_cast<QWidget *>(w.ui()->btnSelectFolder),
                             static_cast<QWidget *>(w.ui()->btnOpenFolder),
                             static_cast<QWidget *>(w.ui()->openFolderCheckBtn)}) {
        const QRect onScreen(control->mapToGlobal(QPoint()), control->size());
        QVERIFY2(control->isVisible() && available.contains(onScreen), qPrintable(control->objectName()));
        QVERIFY2(control->width() >= control->minimumSizeHint().width(), qPrintable(control->objectName()));
    }
    // The row above the table fits side by side: no control covers another.
    QList<QWidget *> row{w.ui()->btnAddFile, w.ui()->btnRemoveFile, w.ui()->comboBox, w.ui()->btnConvertFile,
                         w.ui()->btnStop};
    if (auto *folder = w.app.window()->findChild<QWidget *>("btnAddFolder"))
        row.insert(1, folder);
    for (int i = 0; i + 1 < row.size(); ++i)
        QVERIFY2(row[i]->geometry().right() < row[i + 1]->geometry().left(),
                 qPrintable(row[i]->objectName() + " runs into " + row[i + 1]->objectName()));
}

void WindowFitTest::largeRememberedGeometryIsBroughtInside()
{
    // The geometry a larger screen (or a higher resolution) left behind.
    QWidget big;
    big.setGeometry(300, 200, 4000, 2600);
    big.show();
    QVERIFY(QTest::qWaitForWindowExposed(&big));
    QSettings().setValue("window/geometry", big.saveGeometry());
    big.close();

    Window w(m_docs.path());
    QVERIFY2(w.available().contains(w.app.window()->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(w.app.window()->width()).arg(w.app.window()->height())));
}

void WindowFitTest::nameColumnTakesTheSpareWidth()
{
    Window w(m_docs.path());
    JobTableColumns *columns = w.columns();
    QVERIFY(columns);
    QHeaderView *header = w.table()->horizontalHeader();
    // File name has at least its minimum; the others have at most what they
    // want, all of it once File name is above its minimum; no scroll bar.
    auto shared = [&](const char *when) {
        QTRY_COMPARE(header->length(), w.table()->viewport()->width());
        const int name = header->sectionSize(JobTableModel::ColName);
        QString sizes;
        for (int c = 0; c < JobTableModel::ColumnCount; ++c)
            sizes += QStringLiteral(" %1/%2/%3").arg(header->sectionSize(c)).arg(columns->wanted(c)).arg(columns->minimum(c));
        qInfo("%s: viewport %d, name minimum %d:%s", when, w.table()->viewport()->width(), columns->nameMinimum(), qPrintable(sizes));
        QVERIFY2(name >= columns->nameMinimum(), when);
        for (int c = 0; c < JobTableModel::ColumnCount; ++c) {
            if (c == JobTableModel::ColName)
                continue;
            QVERIFY2(header->sectionSize(c) <= columns->wanted(c), when);
            QVERIFY2(header->sectionSize(c) >= columns->minimum(c), when);
            if (name > columns->nameMinimum() + JobTableModel::ColumnCount) // past the rounding of the shares
                QVERIFY2(header->sectionSize(c) == columns->wanted(c), when);
        }
    };
    QList<int> first;
    shared("first size");
    for (int c = 0; c < JobTableModel::ColumnCount; ++c)
        first << header->sectionSize(c);
    const QSize firstSize = w.app.window()->size();

    w.app.window()->resize(w.app.window()->minimumWidth(), firstSize.height());
    QTRY_COMPARE(w.app.window()->width(), w.app.window()->minimumWidth());
    shared("narrowest");
    const int narrowRoom = header->length();
    w.app.window()->resize(w.app.window()->width() + 120, firstSize.height());
    QTRY_COMPARE(header->length(), narrowRoom + 120);
    shared("120 px wider");

    w.app.window()->resize(firstSize);
    QTRY_COMPARE(w.app.window()->size(), firstSize);
    for (int c = 0; c < JobTableModel::ColumnCount; ++c)
        QTRY_COMPARE(header->sectionSize(c), first.at(c));
}

void WindowFitTest::savedWidthsLeaveTheNameItsMinimum()
{
    // Widths from a larger screen: Quality 2000 px, File name 10 px.
    QVariantList saved{36, 10, 100, 70, 120, 2000, 130, 36};
    QSettings().setValue("window/columns", saved);
    {
        Window w(m_docs.path());
        QHeaderView *header = w.table()->horizontalHeader();
        QVERIFY(header->sectionSize(JobTableModel::ColName) >= w.columns()->nameMinimum());
        QVERIFY(header->sectionSize(JobTableModel::ColCmb) < w.table()->viewport()->width());
        QCOMPARE(header->length(), w.table()->viewport()->width());
        w.app.window()->close();
        const QVariantList kept = QSettings().value("window/columns").toList();
        QCOMPARE(kept.size(), int(JobTableModel::ColumnCount));
        QVERIFY2(kept.at(JobTableModel::ColName).toInt() >= w.columns()->nameMinimum(),
                 qPrintable(kept.at(JobTableModel::ColName).toString()));
        QCOMPARE(kept.at(JobTableModel::ColCmb).toInt(), 2000); // asked for: it comes back where there is room
    }
}

void WindowFitTest::everyTextInTheLanguageAndUncut()
{
    Window w(m_docs.path());
    w.addFullHdRow(QStringLiteral("/videos/clip.MP4"), QStringLiteral("AAC"));
    w.addFullHdRow(QStringLiteral("/videos/silent.MP4"), NONE_TEXT);
    QStringList failures;
    for (FailureKind kind : {FailureKind::Encoder, FailureKind::DiskFull, FailureKind::FolderGone,
                             FailureKind::FolderReplaced, FailureKind::SourceGone, FailureKind::Unverified, FailureKind::NotPlaced,
                             FailureKind::NoLength, FailureKind::EncoderMissing}) {
        JobFailure failure;
        failure.kind = kind;
        failures << failure.statusText();
    }
    for (const QString &text : failures) {
        w.addFullHdRow(QStringLiteral("/videos/failed.MP4"), QStringLiteral("AAC"));
        w.app.fileInfoArr().modify(w.app.fileInfoArr().size() - 1, [&](JobRow &row) { row.progress.fail(text, text); });
    }
    w.app.tableModel()->reloadData();

    // Every text the window shows, with where it has to fit.
    struct Shown { QString text; int room; QFont font; };
    QList<Shown> shown;
    for (QAbstractButton *b : w.app.window()->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty())
            shown << Shown{QString(b->text()).remove('&'), -1, b->font()};
    for (QLabel *l : w.app.window()->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty())
            shown << Shown{l->text(), -1, l->font()};
    QComboBox *quality = w.ui()->comboBox;
    QStringList qualities;
    for (int i = 0; i < quality->count(); ++i) {
        shown << Shown{quality->itemText(i), -1, quality->font()};
        qualities << quality->itemText(i);
    }
    // The combo above the table names the qualities as the rows do (its
    // items' internal profile names are the same in every language).
    QCOMPARE(qualities, ProfileChoices::qualityChoices());
    QAbstractItemModel *model = w.app.tableModel();
    QHeaderView *header = w.table()->horizontalHeader();
    // The design size: the default window on a screen that holds it.
    const bool designSize = w.app.window()->size() == QSize(1024, 640);
    for (int c = 0; c < model->columnCount(); ++c) {
        shown << Shown{model->headerData(c, Qt::Horizontal).toString(), header->sectionSize(c) - 12, header->font()};
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            QString text = index.data(Qt::DisplayRole).toString();
            if (c == JobTableModel::ColProgress)
                text = index.data(JobTableModel::ProgressRole).toList().value(0).toString();
            if (c == JobTableModel::ColName || c == JobTableModel::ColCheck)
                continue; // names are the user's own
            shown << Shown{text, header->sectionSize(c) - 8, w.table()->font()};
        }
    }
    const QSet<QString> english = german() ? englishOnlyTexts() : QSet<QString>();
    QVERIFY(!german() || english.contains(QStringLiteral("None")));
    QStringList wrong;
    for (const Shown &s : shown) {
        if (s.text.contains(QLatin1String("IDS_")))
            wrong << "untranslated: " + s.text;
        if (english.contains(s.text))
            wrong << "English: " + s.text;
        if (designSize && s.room >= 0 && QFontMetrics(s.font).horizontalAdvance(s.text) > s.room)
            wrong << QStringLiteral("cut: %1 (%2 px in %3)").arg(s.text).arg(QFontMetrics(s.font).horizontalAdvance(s.text)).arg(s.room);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    if (!designSize)
        QSKIP("the screen is smaller than the window's design size: the widths there give way");
}

void WindowFitTest::rowButtonTooltipsAndFocusRing()
{
    Window w(m_docs.path());
    w.addFullHdRow(QStringLiteral("/videos/a.MP4"), QStringLiteral("AAC"));
    const struct { const QString &image; const char *english; const char *german; } cases[] = {
        {IMG_CLOSE, "Remove", "Entfernen"},
        {IMG_PAUSE, "Pause", "Anhalten"},
        {IMG_PLAY, "Resume", "Fortsetzen"},
    };
    const QModelIndex button = w.app.tableModel()->index(0, JobTableModel::ColIm);
    for (const auto &c : cases) {
        w.app.fileInfoArr().modify(0, [&](JobRow &row) { row.record.image = c.image; });
        QCOMPARE(button.data(Qt::ToolTipRole).toString(), QString::fromUtf8(german() ? c.german : c.english));
    }

    // The focused button's cell, painted with and without the focus: the ring
    // differs clearly from the cell around it, all round the picture.
    auto *delegate = qobject_cast<RowButtonDelegate *>(w.table()->itemDelegateForColumn(JobTableModel::ColIm));
    QVERIFY(delegate);
    auto paint = [&](bool focus) {
        QImage image(36, 28, QImage::Format_RGB32);
        image.fill(w.table()->palette().color(QPalette::Base));
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(w.table());
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | (focus ? QStyle::State_HasFocus : QStyle::State_None);
        delegate->paint(&painter, option, button);
        return image;
    };
    const QImage plain = paint(false), focused = paint(true);
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QColor a = plain.pixelColor(x, y), b = focused.pixelColor(x, y);
            if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 150)
                ++changed;
        }
    QVERIFY2(changed >= 60, qPrintable(QString::number(changed))); // a 24 px ring is about 90 px round
}

QTEST_MAIN(WindowFitTest)
#include "test_window_fit.moc"
