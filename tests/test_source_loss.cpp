// SPDX-License-Identifier: GPL-3.0-or-later
// A source that went away under its encoder is told from one that is still
// there: removed, replaced by another file of its name, or on a volume
// unmounted (lazily, as a desktop does when a card is pulled) while the real
// encoder reads it. The mounts are made in a mount namespace of the test's own.
#include "TestSupport.h"
#include "intake/SourceLoss.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sched.h>
#include <sys/mount.h>

using namespace TestSupport;

class TestSourceLoss : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    bool m_ownMounts = false;

    QString copyOf(const QString &fixtureName, const QString &as)
    {
        const QString path = m_dir.filePath(as);
        QFile::remove(path);
        return QFile::copy(fixture(fixtureName), path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // Mounts of our own, seen by no one else, gone with this process.
        m_ownMounts = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    void fileThatStaysIsNotLost()
    {
        const QString clip = copyOf("hevc_640x480.MP4", "stays.MP4");
        const SourceLoss::Identity id = SourceLoss::identityOf(clip);
        QVERIFY(id.known);
        const SourceLoss::Finding f = SourceLoss::examine(clip, id);
        QVERIFY2(!f.lost(), qPrintable(f.detail));
    }

    void removedOrReplacedIsGone()
    {
        const QString clip = copyOf("hevc_640x480.MP4", "C0001.MP4");
        const SourceLoss::Identity id = SourceLoss::identityOf(clip);
        // Another card's C0001.MP4 at the same path: not the file the conversion began with.
        const QString other = copyOf("hevc_1280x720.MP4", "C0001.other");
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(clip).constData()) == 0);
        const SourceLoss::Finding replaced = SourceLoss::examine(clip, id);
        QCOMPARE(replaced.kind, SourceLoss::Kind::Gone);
        QCOMPARE(replaced.detail, QStringLiteral("another file is at its path"));
        QVERIFY(QFile::remove(clip));
        QCOMPARE(SourceLoss::examine(clip, id).kind, SourceLoss::Kind::Gone);
    }

    // The real encoder reads the clip from a volume that is unmounted lazily
    // under it: it goes on reading from the detached volume, but the clip is no
    // longer where it was, and its volume is told as unmounted.
    void volumeUnmountedUnderTheEncoder()
    {
        if (!m_ownMounts)
            QSKIP("no mount namespace of our own here (needs root): the unmount cannot be made");
        const QString card = m_dir.filePath("card");
        QVERIFY(QDir().mkpath(card));
        QVERIFY(::mount("card", QFile::encodeName(card).constData(), "tmpfs", 0, "size=16m") == 0);
        const QString clip = card + QStringLiteral("/C0001.MP4");
        QVERIFY(QFile::copy(fixture("hevc_long.MP4"), clip));
        const SourceLoss::Identity id = SourceLoss::identityOf(clip);

        QProcess encoder; // at the clip's own pace: still reading when the card goes
        encoder.start(QStringLiteral("ffmpeg"), {"-v", "error", "-re", "-i", clip, "-f", "null", "-"});
        QVERIFY(encoder.waitForStarted());
        const qint64 pid = encoder.processId();
        QTest::qWait(1000);
        QCOMPARE(encoder.state(), QProcess::Running);
        QVERIFY2(!SourceLoss::examine(clip, id, pid).lost(), "lost before the card went");

        QVERIFY(::umount2(QFile::encodeName(card).constData(), MNT_DETACH) == 0);
        const SourceLoss::Finding f = SourceLoss::examine(clip, id, pid);
        QCOMPARE(f.kind, SourceLoss::Kind::Unmounted);
        // Without the encoder to look at, the clip is gone from its path.
        QCOMPARE(SourceLoss::examine(clip, id).kind, SourceLoss::Kind::Gone);
        encoder.kill();
        encoder.waitForFinished(10000);
    }

    void mediumErrorsAreTold()
    {
        for (const int error : {EIO, ENODEV, ENXIO, ENOTCONN, ESTALE, ENOMEDIUM})
            QVERIFY2(SourceLoss::isMediumError(error), qPrintable(QString::number(error)));
        for (const int error : {0, ENOENT, EACCES, EINVAL, EISDIR})
            QVERIFY2(!SourceLoss::isMediumError(error), qPrintable(QString::number(error)));
    }
};

QTEST_MAIN(TestSourceLoss)
#include "test_source_loss.moc"
