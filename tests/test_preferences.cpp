// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog on the real window: Ctrl+, and the button open one
// dialog, and a row shows what its setting's reader reads and saves a change
// at once, where both programs read it.

#include "TestSupport.h"
#include "WindowHarness.h"

#include "PreferencesDialog.h"
#include "output/MetadataSetting.h"

#include <QCheckBox>
#include <QSettings>
#include <QTest>

using namespace TestSupport;

class PreferencesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        useScratchHome(m_home.path());
        installTexts();
    }

    void shortcutAndButtonOpenOneDialog()
    {
        QTemporaryDir docs;
        WindowHarness w(docs.path());
        QVERIFY(QTest::qWaitForWindowExposed(w.app.window()));
        QVERIFY(!w.app.preferences());
        QTest::keyClick(w.app.window(), Qt::Key_Comma, Qt::ControlModifier);
        PreferencesDialog *first = w.app.preferences();
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Preferences"));
        w.app.window()->findChild<QPushButton *>(QStringLiteral("btnPreferences"))->click();
        QCOMPARE(w.app.preferences(), first);
        QCOMPARE(w.app.window()->findChildren<PreferencesDialog *>().size(), 1);
        first->close();
        QTRY_VERIFY(!w.app.preferences()); // closed dialogs are not kept
    }

    void rowShowsAndSavesItsSetting()
    {
        // A hand-edited "off" reads as not kept, and the tick shows it so.
        QSettings().setValue(QStringLiteral("metadata/keep"), QStringLiteral("off"));
        QTemporaryDir docs;
        WindowHarness w(docs.path());
        w.app.showPreferences();
        auto *tick = w.app.preferences()->findChild<QCheckBox *>(QStringLiteral("metadata/keep"));
        QVERIFY(tick);
        QVERIFY(!tick->isChecked());
        QSignalSpy changed(w.app.preferences(), &PreferencesDialog::settingChanged);
        tick->click();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("metadata/keep"));
        QVERIFY(MetadataSetting::keep());
        tick->click();
        QVERIFY(!MetadataSetting::keep());
        QSettings().remove(QStringLiteral("metadata/keep"));
    }
};

QTEST_MAIN(PreferencesTest)
#include "test_preferences.moc"
