// SPDX-License-Identifier: GPL-3.0-or-later
// Which encoder the programs start: setting, environment, the link beside the
// program, then PATH.
#include "ScopedEnvironment.h"
#include "TestSupport.h"
#include "platform/EncoderLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// QVERIFY returns from the function it stands in, so a failure here marks the row as failed but
// leaves only this helper; the caller goes on.
void makeExecutable(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // A file newly created by QFile has no execute bit, and without one it does not count as a
    // program.
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}
}

// Each data row builds its own scratch tree, switches on the sources it names and compares the one
// path the locator returns. The settings home is shared by all rows, so a stored setting has to be
// removed between them.
class EncoderLocatorTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase()
    {
        // A default-constructed QSettings finds its store by these two names, so they are set
        // before any row reads or writes a setting.
        QCoreApplication::setOrganizationName(QStringLiteral("Reelvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Reelvane"));
        TestSupport::useScratchHome(home.path());
    }
    // Runs after every row, failed ones too. Without it the path stored by the first row would
    // still be set in the later ones and win there.
    void cleanup() { QSettings().remove(QStringLiteral("encoder/path")); }

    // Each row names which sources are present; the first present one must win.
    void lookupOrder_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("env");
        QTest::addColumn<QString>("beside"); // "", "file" or "dangling"
        QTest::addColumn<bool>("onPath");
        QTest::addColumn<QString>("expected"); // setting, env, beside, path, bare
        QTest::newRow("setting beats all") << true << true << "file" << true << "setting";
        QTest::newRow("environment beats the link") << false << true << "file" << true << "env";
        QTest::newRow("link beside the program beats PATH") << false << false << "file" << true << "beside";
        QTest::newRow("dangling link falls through to PATH") << false << false << "dangling" << true << "path";
        QTest::newRow("installed package: PATH only") << false << false << "" << true << "path";
        QTest::newRow("nothing anywhere: bare name") << false << false << "" << false << "bare";
    }
    void lookupOrder()
    {
        QFETCH(bool, setting);
        QFETCH(bool, env);
        QFETCH(QString, beside);
        QFETCH(bool, onPath);
        QFETCH(QString, expected);

        QTemporaryDir scratch;
        const QDir dir(scratch.path());
        // Both folders exist in every row, so an absent encoder means an empty folder, not a
        // missing one.
        QVERIFY(dir.mkpath(QStringLiteral("resources")) && dir.mkpath(QStringLiteral("bin")));
        const QString resources = dir.filePath(QStringLiteral("resources"));
        const QString besideEncoder = resources + QStringLiteral("/ffmpeg");
        const QString pathEncoder = dir.filePath(QStringLiteral("bin/ffmpeg"));
        // An empty word matches neither branch and leaves the folder empty. Nothing creates
        // "gone", so the dangling link has a name but no target.
        if (beside == QLatin1String("file"))
            makeExecutable(besideEncoder);
        else if (beside == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone/ffmpeg")), besideEncoder));
        if (onPath)
            makeExecutable(pathEncoder);
        TestSupport::ScopedEnvironment environment;
        // PATH is replaced, not extended, so an ffmpeg installed on the machine cannot answer for
        // the row. A variable inherited from the caller's shell is dropped before the row may set
        // its own.
        environment.set("PATH", dir.filePath(QStringLiteral("bin")).toLocal8Bit()).unset("REELVANE_FFMPEG");
        // Nothing is created at this path or at the environment's: both are expected back as
        // given, without a file there.
        if (setting)
            QSettings().setValue(QStringLiteral("encoder/path"), QStringLiteral("/opt/set/ffmpeg"));
        if (env)
            environment.set("REELVANE_FFMPEG", "/opt/env/ffmpeg");

        // For the dangling row, "path" gives bin/ffmpeg in the scratch folder, although
        // resources/ffmpeg exists as a link.
        const QMap<QString, QString> paths{{QStringLiteral("setting"), QStringLiteral("/opt/set/ffmpeg")},
                                           {QStringLiteral("env"), QStringLiteral("/opt/env/ffmpeg")},
                                           {QStringLiteral("beside"), besideEncoder},
                                           {QStringLiteral("path"), pathEncoder},
                                           {QStringLiteral("bare"), QStringLiteral("ffmpeg")}};
        QCOMPARE(EncoderLocator::encoderPathBeside(resources), paths.value(expected));
    }
};

QTEST_GUILESS_MAIN(EncoderLocatorTest)
#include "test_encoder_locator.moc"
