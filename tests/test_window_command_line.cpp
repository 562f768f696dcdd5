// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command line, run with the real binary: --help and --version
// answer without a display, a wrong option is a usage error (without a display
// too), and "--" lets a file whose name starts with a dash be opened.

#include "EngineHarness.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace TestSupport;

namespace {
QString windowPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/reelvane"); }

QProcessEnvironment scratchEnvironment(const QString &home, const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    // Its own kept table, so never the window of the session the tests run in.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("REELVANE_UPDATE_CHECK"), QStringLiteral("false"));
    if (display.isEmpty()) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), display);
    }
    return env;
}
}

class WindowCommandLineTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() { QVERIFY2(QFileInfo(windowPath()).isExecutable(), qPrintable(windowPath())); }

    void helpAndVersionWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringList{"--help"} << "--version";
        QTest::newRow("-h wins over files") << QStringList{"a.MP4", "-h"} << "[FILE...]";
        QTest::newRow("--version") << QStringList{"--version"} << "Reelvane " REELVANE_VERSION "\n";
        QTest::newRow("-v") << QStringList{"-v"} << "Reelvane " REELVANE_VERSION "\n";
        // Qt's own options are passed over as the toolkit will take them.
        QTest::newRow("after Qt's options") << QStringList{"-platform", "xcb", "-style=Fusion", "-reverse", "-v"}
                                            << "Reelvane " REELVANE_VERSION "\n";
    }
    void helpAndVersionWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QProcess p;
        p.setProcessEnvironment(scratchEnvironment(m_home.path(), QString())); // no display at all
        p.start(windowPath(), arguments);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QVERIFY2(out.contains(expected), qPrintable(out));
        if (arguments.contains("--help"))
            QVERIFY2(out.contains("Put -- before a name"), qPrintable(out));
    }

    // A word that begins with a dash and is no option (a file named so, as
    // "reelvane *" gives it) is a usage error that names it, never help or
    // the version, and it is told before the GUI starts: without a display too.
    void unknownOptionIsAUsageError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("display");
        QTest::newRow("a file like -v...") << QStringList{"-video.mp4"} << "-video.mp4" << QString();
        QTest::newRow("a file like -h...") << QStringList{"a.MP4", "-hv.MP4"} << "-hv.MP4" << QString();
        QTest::newRow("--bogus, no display") << QStringList{"--bogus"} << "--bogus" << QString();
        QTest::newRow("-x.MP4, offscreen") << QStringList{"-x.MP4"} << "-x.MP4" << "offscreen";
    }
    void unknownOptionIsAUsageError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        QFETCH(QString, display);
        QProcess p;
        p.setProcessEnvironment(scratchEnvironment(m_home.path(), display));
        p.start(windowPath(), arguments);
        QVERIFY(p.waitForFinished(20000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 2, qPrintable(err));
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY2(err.startsWith("reelvane: unknown option: " + named + " ") && err.contains("./" + named)
                     && err.contains("Usage: reelvane ") && err.contains("reelvane --help"),
                 qPrintable(err));
    }

    void fileAfterDoubleDashIsOpened()
    {
        // The fake encoder records every look at a file: the probe of the dashed file proves it was taken.
        QTemporaryDir dir;
        const QString file = dir.filePath("-x.MP4");
        QVERIFY(QFile::copy(fixture("hevc_640x480.MP4"), file));
        const QString log = dir.filePath("encoder.log");
        const QString script = writeFile(dir.filePath("empty.script"), QString());
        QProcessEnvironment env = scratchEnvironment(m_home.path(), QStringLiteral("offscreen"));
        env.insert("REELVANE_FFMPEG", fakeEncoderPath());
        env.insert("FAKE_FFMPEG_SCRIPT", script);
        env.insert("FAKE_FFMPEG_LOOK_LOG", log);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(windowPath(), {"--", "-x.MP4"});
        QVERIFY(p.waitForStarted());
        const auto logged = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
        };
        const bool probed = QTest::qWaitFor([&] { return logged().contains("-i\t" + file); }, 20000);
        ::kill(pid_t(p.processId()), SIGTERM); // the orderly end, without a question
        QVERIFY(p.waitForFinished(20000));
        QVERIFY2(probed, qPrintable(logged()));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(WindowCommandLineTest)
#include "test_window_command_line.moc"
