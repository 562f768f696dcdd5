// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a real X server (Xvfb) as a HiDPI laptop shows it, in the
// language of the environment: the first size and a remembered geometry fit
// the screen, File name takes the spare width and keeps its minimum, every
// visible text is in the user's language and fits its column at the design
// size, and the row button says what it does and shows when it has the focus.

#include "AddFilesDialog.h"
#include "AppDelegate.h"
#include "PreferencesDialog.h"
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
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QTreeView>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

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

// What the user saw, kept beside the test programs for a person to look at:
// screenshots/NAME_<language>_x<scale>.png.
void keepScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1/%2_%3_x%4.png")
                             .arg(folder, name, german() ? QStringLiteral("de") : QStringLiteral("en"),
                                  QString::fromLatin1(qgetenv("QT_SCALE_FACTOR").isEmpty() ? "1" : qgetenv("QT_SCALE_FACTOR")));
    QVERIFY2(widget->grab().save(file), qPrintable(file));
    qInfo("screenshot %s", qPrintable(file));
}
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
    void addFilesDialogShowsItsColumns();
    void preferencesReadAsOneForm();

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
    // The rows as the user sees them, with a status cell too narrow for its reason.
    w.table()->horizontalHeader()->resizeSection(JobTableModel::ColProgress, 120);
    QTest::qWait(100);
    keepScreenshot(w.app.window(), QStringLiteral("window_statuses"));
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

void WindowFitTest::addFilesDialogShowsItsColumns()
{
    // Qt's own dialog (this desktop offers none): it opens large enough for
    // its name, size, type and date columns, which its own 624x412 cut.
    Window w(m_docs.path());
    std::unique_ptr<QFileDialog> dialog(AddFilesDialog::make(w.app.window(), QStringLiteral(FIXTURE_DIR)));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QSize room = w.available().size();
    QCOMPARE(dialog->size(), AddFilesDialog::kPreferred.boundedTo(room * 0.9));
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(list);
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 3); // the clips are listed
    QTest::qWait(200);
    keepScreenshot(dialog.get(), QStringLiteral("add_files"));
    if (dialog->width() < AddFilesDialog::kPreferred.width())
        QSKIP("the screen is smaller than the dialog's preferred size: its columns give way");
    QHeaderView *header = list->header();
    for (int c = 0; c < 4; ++c)
        QVERIFY2(!header->isSectionHidden(c), qPrintable(QString::number(c)));
    // All four columns inside the view, each as wide as what it shows (no
    // "21....KiB"), and the name column wide enough for a long clip name.
    QVERIFY2(header->length() <= list->viewport()->width(),
             qPrintable(QStringLiteral("%1 px of columns in %2").arg(header->length()).arg(list->viewport()->width())));
    const QAbstractItemView *view = list; // sizeHintForColumn is public there
    for (int c = 1; c < 4; ++c)
        QVERIFY2(header->sectionSize(c) >= view->sizeHintForColumn(c),
                 qPrintable(QStringLiteral("column %1: %2 px for %3").arg(c).arg(header->sectionSize(c)).arg(view->sizeHintForColumn(c))));
    QVERIFY(header->sectionSize(0) >= QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("hevc_1920x1080_long_name.MP4")));
    auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    QVERIFY(places);
    QVERIFY2(places->viewport()->width() >= places->sizeHintForColumn(0),
             qPrintable(QStringLiteral("places: %1 px for %2").arg(places->viewport()->width()).arg(places->sizeHintForColumn(0))));
}

void WindowFitTest::preferencesReadAsOneForm()
{
    PreferencesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    keepScreenshot(&dialog, QStringLiteral("preferences"));
    auto *form = dialog.findChild<QFormLayout *>();
    QVERIFY(form);
    QList<QComboBox *> combos;
    QStringList wrong;
    for (int row = 0; row < form->rowCount(); ++row) {
        auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)
                                                 ? form->itemAt(row, QFormLayout::LabelRole)->widget() : nullptr);
        auto *combo = qobject_cast<QComboBox *>(form->itemAt(row, QFormLayout::FieldRole)
                                                    ? form->itemAt(row, QFormLayout::FieldRole)->widget() : nullptr);
        if (!combo)
            continue;
        combos << combo;
        // Every label the same way: ending in a colon, and clear of its combo.
        if (!label || !label->text().endsWith(QLatin1Char(':')))
            wrong << QStringLiteral("no colon: %1").arg(label ? label->text() : QStringLiteral("(none)"));
        else if (label->geometry().left() + QFontMetrics(label->font()).horizontalAdvance(label->text())
                     + PreferencesDialog::kLabelGap > combo->geometry().left())
            wrong << QStringLiteral("touches its combo: %1").arg(label->text());
    }
    QVERIFY(combos.size() >= 3);
    for (QComboBox *combo : std::as_const(combos))
        if (combo->width() != combos.first()->width() || combo->x() != combos.first()->x())
            wrong << QStringLiteral("%1 is %2 px wide at %3, the first %4 at %5")
                         .arg(combo->objectName()).arg(combo->width()).arg(combo->x())
                         .arg(combos.first()->width()).arg(combos.first()->x());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    // What Auto does, in the word the list uses for it, and when changes apply.
    auto *autoNote = dialog.findChild<QLabel *>(QStringLiteral("autoNote"));
    QVERIFY(autoNote && autoNote->isVisible());
    QVERIFY(autoNote->text().startsWith(getLocalString("IDS_PREFS_AT_ONCE_AUTO")));
    auto *applies = dialog.findChild<QLabel *>(QStringLiteral("preferencesApplyNote"));
    QVERIFY(applies && applies->isVisible());
    QVERIFY(applies->text().contains(QString(getLocalString("IDS_BTN_CONVERT")).remove(QLatin1Char('&')), Qt::CaseInsensitive));
    // The window's own word for the output folder, in every language.
    const QString folderWord = getLocalString("IDS_TXTFLD_OUTPUTFOLDER").remove(QLatin1Char(':')).trimmed();
    QStringList layoutTexts;
    auto *layout = dialog.findChild<QComboBox *>(QStringLiteral("output/layout"));
    for (int i = 0; layout && i < layout->count(); ++i)
        layoutTexts << layout->itemText(i);
    QVERIFY2(layoutTexts.join(' ').contains(folderWord, Qt::CaseInsensitive), qPrintable(layoutTexts.join('|') + " / " + folderWord));
}

QTEST_MAIN(WindowFitTest)
#include "test_window_fit.moc"
