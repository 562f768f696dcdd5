// SPDX-License-Identifier: GPL-3.0-or-later
// The text table follows the user's locale.
#include "AppDelegate.h"
#include "LocalizedStrings.h"
#include "MainWindow.h"
#include "ProfileChoices.h"
#include "RunProgress.h"
#include "run/RunSummaryText.h"
#include "ScriptedPrompter.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// Looks up texts directly, then through the application's own window, and last in Qt's own dialog,
// expecting German each time. All of it depends on main, which sets the locale in the environment
// before the application object exists and installs the text table before the tests run.
class GermanTextsTest : public QObject {
    Q_OBJECT
private slots:
    void germanTable()
    {
        QCOMPARE(getLocalString("IDS_BTN_POPUP_CANCEL"), QStringLiteral("Abbrechen"));
        QCOMPARE(getLocalString("IDS_TXT_FILELIST"), QStringLiteral("Dateien"));
        // An unknown key comes back as itself, so a missing text shows up by its key and not as an
        // empty label.
        QCOMPARE(getLocalString("IDS_NO_SUCH_KEY"), QStringLiteral("IDS_NO_SUCH_KEY"));
        // Internal profile names are the same in every language.
        QCOMPARE(ProfileChoices().comboBoxItems.at(1), QStringLiteral("H.264 LV1 : Best Quality"));
        QCOMPARE(ProfileChoices().cmbItems, ProfileChoices::qualityChoices());
        // Shows that the visible quality names are translated, unlike the internal ones above.
        QVERIFY(ProfileChoices().cmbItems.at(1) != QStringLiteral("High quality"));
        // The run's progress texts.
        QCOMPARE(RunProgress::jobText(130), QStringLiteral("noch 2:10"));
        RunProgress::Snapshot run;
        run.fileNumber = 2;
        run.fileCount = 5;
        // 170 s are about 2.8 minutes, and the text gives 3 whole minutes.
        run.runSecondsLeft = 170;
        QCOMPARE(RunProgress::runText(run), QStringLiteral("Datei 2 von 5, noch etwa 3 Min."));
        // The raw text keeps a zero count, while the message for a stopped run below leaves out
        // the skipped files when there are none.
        QCOMPARE(getLocalString("IDS_TXT_POPUP_RUN_COUNTS").arg(4).arg(0).arg(1),
                 QStringLiteral("Konvertiert: 4, übersprungen: 0, fehlgeschlagen: 1"));
        // A run that ended early, in its box and notification.
        const QString stopped = RunSummaryText::message({3, 0, 1, 296});
        QCOMPARE(stopped, QStringLiteral("Angehalten. Konvertiert: 3, fehlgeschlagen: 1, nicht konvertiert: 296"));
        QCOMPARE(getLocalString("IDS_PREFS_AT_ONCE"), QStringLiteral("Konvertierungen gleichzeitig:"));
        // The offer of the rows kept from last time.
        QCOMPARE(getLocalString("IDS_TXT_RESTORE_TABLE").arg(12), QStringLiteral("Die 12 Dateien vom letzten Mal wiederherstellen?"));
        QCOMPARE(getLocalString("IDS_BTN_POPUP_RESTORE"), QStringLiteral("Wiederherstellen"));
    }
    void germanWindow()
    {
        // The prompter and the directory are declared before the application, so they are
        // destroyed after it.
        ScriptedPrompter prompter;
        QTemporaryDir docs;
        AppDelegate app(prompter, docs.path());
        // Both start-up steps run before the labels are read, and the file list then shows its
        // count of 0.
        app.awakeFromNib();
        app.applicationDidFinishLaunching();
        QCOMPARE(app.window()->ui()->fileList->text(), QStringLiteral("Dateien  (0)"));
        // text() returns the label with its "&", which marks the shortcut letter, so translations
        // have to keep it.
        QCOMPARE(app.window()->ui()->btnStop->text(), QStringLiteral("&Stopp"));
        QCOMPARE(app.window()->ui()->btnSelectAll->toolTip(), QStringLiteral("Alle Zeilen abhaken oder alle Haken entfernen (Haken wählen die Zeilen für „Entfernen“ und die Qualitätsliste; konvertiert wird jede Zeile)"));
    }
    void qtDialogsInGerman()
    {
        // Qt's own file dialog and standard buttons speak the user's language too.
        QFileDialog dialog(nullptr, QString(), QDir::homePath());
        // Only Qt's own dialog builds its labels as child widgets. A native one would leave
        // nothing for findChildren to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto labels = dialog.findChildren<QLabel *>();
        QStringList texts;
        for (const QLabel *label : labels)
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("Suchen in:")), qPrintable(texts.join(QLatin1Char('|'))));
        // Without Qt's own German translation loaded, translate() would return the source text
        // "Cancel".
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }
};

// Written out because QTEST_MAIN would create the application before the environment could be set.
int main(int argc, char *argv[])
{
    // Before Qt reads the locale.
    qputenv("LANGUAGE", "de");
    qputenv("LANG", "de_DE.UTF-8");
    // LC_ALL and LC_MESSAGES both outrank LANG, so a value inherited from the shell could bring
    // back another language.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    QApplication app(argc, argv);
    // Comes before the test object runs, as the first test already reads from the table.
    installLocalizedStrings(app);
    GermanTextsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_texts_german.moc"
