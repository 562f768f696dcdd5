// SPDX-License-Identifier: GPL-3.0-or-later
// The download window on the real widgets (offscreen) against a local server:
// question, Cancel, progress, signature check, opening, and the failure alerts.

#include "Ed25519TestKey.h"
#include "LocalHttpServer.h"
#include "LocalizedStrings.h"
#include "ModalAnswerer.h"
#include "SafeFileName.h"
#include "TestSupport.h"
#include "ZuDownloadController.h"

#include <QApplication>
#include <QSignalSpy>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// Set before QApplication exists, so nothing here can reach the real home folder.
QTemporaryDir *g_home = nullptr;

// Repeats a to z up to the exact size, so 28 bytes end in "ab". The content depends on the size
// alone, which lets a test compare the saved file byte for byte.
QByteArray installerBytes(int size)
{
    QByteArray data;
    data.reserve(size);
    for (int i = 0; i < size; ++i)
        data.append(char('a' + i % 26));
    return data;
}

// An unreadable file gives a marker text instead of an empty array, so a missing file cannot be
// mistaken for an empty one in a comparison.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The window's parts, found by the names the layout gives them.
template <typename T = QWidget> T *part(ZuDownloadController *c, const char *name)
{
    // The search covers the whole widget tree and also needs the right type: a widget of that name
    // but another class counts as missing. qFatal then ends the program at once, so callers may
    // use the result without a null check.
    T *widget = c->window()->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s in the download window", name);
    return widget;
}

// Hidden is needed to see the temporary .part file, and System to see a symbolic link whose target
// does not exist. A folder that is not there gives an empty list, just like an empty folder.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}

// Runs the download window through whole downloads. init gives a test its own folder, server, key
// and cleared records; the test sets routes, calls makeController and clicks the button. The
// controller's ways out, opening a file and quitting, are replaced by callbacks that write to
// m_opened and m_quits, so a success is awaited through m_quits and a failure through a
// ModalAnswerer. Controllers disappear by themselves when done, which is why the tests hold them
// in a QPointer and often end by waiting for it to become null.
class TestUpdateDownload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void questionView();
    void cancelClosesWithoutDownloading();
    void announcedLengthFillsTheBar();
    void unannouncedLengthStaysIndeterminate();
    void unverifiedInstallerIsDeleted_data();
    void unverifiedInstallerIsDeleted();
    void failureAlerts_data();
    void failureAlerts();
    void fileNameStaysInDownloads_data();
    void fileNameStaysInDownloads();
    void existingFilesAreNeverTouched_data();
    void existingFilesAreNeverTouched();
    void installerAboveTheLimitIsStopped_data();
    void installerAboveTheLimitIsStopped();
    void signatureBesideAnAddressWithAQuery();
    void temporaryFileLostBeforeNaming();
    void installerThatCannotBeOpened();
    void defaultDownloadsFolderIsUnderHome();
    void doesNotKeepTheApplicationAlive();
    void waitsForTheRunToEnd();

private:
    // A controller for path on the server, with every outside effect recorded.
    // The offer names the SHA-256 of what the server holds at path, unless sha256 is given.
    ZuDownloadController *makeController(const QByteArray &path, QList<QByteArray> keys = {},
                                         QByteArray sha256 = QByteArray());
    // Serves body at path, signed with the test key at path + ".sig".
    void serveSigned(const QByteArray &path, const LocalHttpServer::Response &response);
    void clickOk(ZuDownloadController *controller);

    // Holds the key files and the Downloads folder of one test. It is replaced in init, so nothing
    // saved by one test is seen by the next.
    std::unique_ptr<QTemporaryDir> m_root;
    // Only a path: init does not create the folder, so most tests start without one.
    QString m_downloads;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<Ed25519TestKey> m_key;
    // The addresses passed to openFile, in order, including those where opening was reported as
    // failed.
    QList<QUrl> m_opened;
    int m_quits = 0;
    // What openFile reports back. It is read at the moment of the call, so a test can still set it
    // after makeController.
    bool m_openResult = true;
    bool m_busy = false; // what the window says: a conversion runs
    // Copied into the environment by makeController, so a test that changes it has to do so before
    // that call.
    qint64 m_maxInstallerBytes = UpdateSettings::kDefaultMaxInstallerBytes;
};

void TestUpdateDownload::initTestCase()
{
    TestSupport::installTexts();
    // A lookup without a text returns the key itself. The alert tests compare against
    // getLocalString, so without real texts they would compare one key with another and pass.
    QVERIFY(getLocalString("IDS_TXT_NEWVERSION") != QLatin1String("IDS_TXT_NEWVERSION"));
}

void TestUpdateDownload::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_downloads = m_root->filePath(QStringLiteral("Downloads"));
    m_server = std::make_unique<LocalHttpServer>();
    // Needs m_root, which is why the folder is made first.
    m_key = std::make_unique<Ed25519TestKey>(m_root->path());
    QVERIFY2(m_key->isValid(), qPrintable(m_key->error()));
    m_opened.clear();
    m_quits = 0;
    m_openResult = true;
    m_busy = false;
    m_maxInstallerBytes = UpdateSettings::kDefaultMaxInstallerBytes;
}

void TestUpdateDownload::cleanup()
{
    // Any window a failed test left behind goes with its controller.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    // Gives work queued by the closing windows a turn of the event loop while the server still
    // exists; the server goes only afterwards.
    QTest::qWait(10);
    m_server.reset();
}

ZuDownloadController *TestUpdateDownload::makeController(const QByteArray &path, QList<QByteArray> keys,
                                                        QByteArray sha256)
{
    // The callbacks capture this and read the test's members when called, so m_busy and
    // m_openResult may change in mid-test. The folder, keys and size limit are fixed here.
    DownloadEnvironment env;
    env.downloadsFolder = m_downloads;
    env.publicKeys = keys;
    env.openFile = [this](const QUrl &url) {
        m_opened << url;
        return m_openResult;
    };
    env.quitApplication = [this] { ++m_quits; };
    env.maxInstallerBytes = m_maxInstallerBytes;
    env.busy = [this] { return m_busy; };
    UpdateOffer offer;
    offer.version = QStringLiteral("9.0.0.0");
    offer.installerUrl = m_server->url(path).toString();
    // Without an explicit hash the body is taken from the server now, so a test has to set its
    // route before it makes the controller. An explicit hash stands for a manifest that names some
    // other file.
    offer.installerSha256 = sha256.isEmpty() ? QCryptographicHash::hash(m_server->bodyOf(path), QCryptographicHash::Sha256)
                                             : sha256;
    // The test object is passed as the parent, so a new controller appears among its children.
    return ZuDownloadController::offer(offer, env, this);
}

void TestUpdateDownload::serveSigned(const QByteArray &path, const LocalHttpServer::Response &response)
{
    m_server->route(path, response);
    // The suffix goes after the whole path, query included. The signature covers the complete body
    // even when the response holds part of it back.
    m_server->serve(path + ".sig", m_key->sign(response.body));
}

void TestUpdateDownload::clickOk(ZuDownloadController *controller)
{
    QTest::mouseClick(part<QPushButton>(controller, "okBtn"), Qt::LeftButton);
}

void TestUpdateDownload::questionView()
{
    // No route and no keys are needed: this test looks at the question and leaves it by Cancel, so
    // no download starts.
    QPointer<ZuDownloadController> c = makeController("/setup.deb");
    QVERIFY(c->window()->isVisible());
    // The version offered and named buttons.
    QCOMPARE(part<QLabel>(c, "downloadQuest")->text(),
             QStringLiteral("Reelvane 9.0.0.0 is available (this is %1). Download its installer now?")
                 .arg(QCoreApplication::applicationVersion()));
    QCOMPARE(part<QPushButton>(c, "okBtn")->text(), QStringLiteral("Download"));
    QCOMPARE(part<QPushButton>(c, "cancelBtn")->text(), QStringLiteral("Not Now"));
    QVERIFY(part(c, "checkView")->isVisible());
    QVERIFY(!part(c, "downloadView")->isVisible());
    // No file is chosen or created while the question is still open.
    QVERIFY(c->filePath().isEmpty());
    QVERIFY(!c->isDownloading());
    QCOMPARE(c->downloadURL(), m_server->url("/setup.deb").toString());
    part<QPushButton>(c, "cancelBtn")->click();
}

void TestUpdateDownload::cancelClosesWithoutDownloading()
{
    // A complete, correctly signed installer is ready, so an empty request list below means that
    // Cancel kept it from being asked for.
    serveSigned("/setup.deb", {200, "OK", installerBytes(100)});
    QPointer<ZuDownloadController> c = makeController("/setup.deb", {m_key->publicKey()});
    QTest::mouseClick(part<QPushButton>(c, "cancelBtn"), Qt::LeftButton);
    QVERIFY(!c->window()->isVisible());
    QTRY_VERIFY(c.isNull()); // nothing left to do: the controller is gone
    // Leaves time for a late request; the list would be empty right after the click in either
    // case.
    QTest::qWait(100);
    QVERIFY(m_server->requests.isEmpty());
    QVERIFY(!QFileInfo::exists(m_downloads) || entries(m_downloads).isEmpty());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_quits, 0);
}

void TestUpdateDownload::announcedLengthFillsTheBar()
{
    const QByteArray body = installerBytes(1000);
    LocalHttpServer::Response installer{200, "OK", body};
    // A quarter of the 1000 bytes arrives and then the answer stops, which gives a steady state to
    // inspect: 250 / 1000 = 0.25.
    installer.holdAfter = 250;
    m_server->route("/reelvane-setup.run", installer);
    LocalHttpServer::Response signature{200, "OK", m_key->sign(body)};
    signature.holdAfter = 0; // held too, so the finished state can be looked at
    m_server->route("/reelvane-setup.run.sig", signature);

    QPointer<ZuDownloadController> c = makeController("/reelvane-setup.run", {m_key->publicKey()});
    QProgressBar *bar = part<QProgressBar>(c, "downloadProgressbar");
    clickOk(c);
    // The progress view replaces the question; indeterminate until the response.
    QVERIFY(!part(c, "checkView")->isVisible());
    QVERIFY(part(c, "downloadView")->isVisible());
    QCOMPARE(part<QLabel>(c, "downloadText")->text(), getLocalString("IDS_TXT_DOWNLOADING"));
    QVERIFY(c->isDownloading());
    QVERIFY(c->downloadIsIndeterminate());
    // A maximum of 0 is how QProgressBar shows a busy bar without a known end.
    QCOMPARE(bar->maximum(), 0);

    QTRY_COMPARE(c->downloadedSoFar(), qint64(250));
    QCOMPARE(c->expectedContentLength(), qint64(1000));
    QVERIFY(!c->downloadIsIndeterminate());
    QCOMPARE(c->downloadProgress(), 0.25f);
    // Compares the ratio, since the bar's own scale is left open: a maximum of 1000 with value 250
    // would do as well as 100 with 25.
    QCOMPARE(double(bar->value()) / bar->maximum(), 0.25);
    // Written under a hidden temporary name that only its owner can read.
    const QFileInfo partial(c->filePath());
    QCOMPARE(partial.absolutePath(), m_downloads);
    QVERIFY2(partial.fileName().startsWith(QLatin1Char('.')) && partial.fileName().endsWith(QLatin1String(".part")),
             qPrintable(partial.fileName()));
    // Qt reports the owner's rights a second time as those of the current user, so both sets are
    // masked out. What remains would be execute, group or other rights, and there must be none.
    QCOMPARE(partial.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
    QCOMPARE(c->fileURL(), QUrl::fromLocalFile(c->filePath()));

    // The first release lets the remaining 750 bytes through. The controller then asks for the
    // signature, whose answer is held from its first byte.
    m_server->release();
    QTRY_COMPARE(m_server->count("/reelvane-setup.run.sig"), 1);
    QCOMPARE(c->downloadedSoFar(), qint64(1000));
    QCOMPARE(c->downloadProgress(), 1.0f);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!c->window()->isVisible()); // closed before the check
    QVERIFY(m_opened.isEmpty());        // nothing opened before the signature is checked
    QCOMPARE(entries(m_downloads), QStringList{partial.fileName()}); // nor given a visible name

    // The second release frees the signature. Only now can the file be verified, renamed, opened
    // and the quit callback called.
    m_server->release();
    QTRY_COMPARE(m_quits, 1);
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(QDir(m_downloads).filePath(QStringLiteral("reelvane-setup.run")))});
    QCOMPARE(readFile(m_opened.first().toLocalFile()), body);
    // A single entry shows that the temporary file was renamed and not copied with the .part file
    // left behind.
    QCOMPARE(entries(m_downloads), QStringList{QStringLiteral("reelvane-setup.run")});
    QTRY_VERIFY(c.isNull());
}

void TestUpdateDownload::unannouncedLengthStaysIndeterminate()
{
    const QByteArray body = installerBytes(1000);
    LocalHttpServer::Response installer{200, "OK", body};
    // The response then carries no Content-Length, so the controller cannot know the total.
    installer.sendLength = false;
    installer.holdAfter = 250;
    serveSigned("/setup.deb", installer);

    QPointer<ZuDownloadController> c = makeController("/setup.deb", {m_key->publicKey()});
    clickOk(c);
    QTRY_COMPARE(c->downloadedSoFar(), qint64(250));
    // An unknown length may be given as 0 or as a negative number; both count here.
    QVERIFY(c->expectedContentLength() <= 0);
    QVERIFY(c->downloadIsIndeterminate());
    QCOMPARE(part<QProgressBar>(c, "downloadProgressbar")->maximum(), 0);
    // Closing the window does not stop the download.
    c->window()->close();
    m_server->release();
    QTRY_COMPARE(m_quits, 1);
    // The controller may already have deleted itself after the quit callback, so the null test
    // comes first and keeps the pointer from being used.
    QVERIFY(c.isNull() || c->downloadIsIndeterminate());
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(readFile(m_opened.first().toLocalFile()), body);
}

void TestUpdateDownload::waitsForTheRunToEnd()
{
    // A conversion runs when the installer is ready: nothing is opened and
    // nothing quits until it has ended.
    const QByteArray body = installerBytes(600);
    serveSigned("/setup.deb", LocalHttpServer::Response{200, "OK", body});
    m_busy = true;
    QPointer<ZuDownloadController> c = makeController("/setup.deb", {m_key->publicKey()});
    clickOk(c);
    // Waiting is reached only after download and verification. The null test guards the call in
    // case the controller has gone.
    QTRY_VERIFY(!c.isNull() && c->isWaitingForIdle());
    QTest::qWait(2500); // several looks at the run
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_quits, 0);
    QVERIFY(!c.isNull());
    // Verified and named already: the file is there, under its own name.
    QCOMPARE(entries(m_downloads), QStringList{QStringLiteral("setup.deb")});

    // The busy callback reads this member, so the controller finds the change the next time it
    // asks and then opens the file and quits.
    m_busy = false;
    QTRY_COMPARE(m_quits, 1);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(readFile(m_opened.first().toLocalFile()), body);
    QTRY_VERIFY(c.isNull());
}

void TestUpdateDownload::unverifiedInstallerIsDeleted_data()
{
    QTest::addColumn<QString>("signatureCase");
    QTest::newRow("signature of other data") << "other data";
    QTest::newRow("signed by an untrusted key") << "untrusted key";
    QTest::newRow("missing signature") << "missing";
    QTest::newRow("signature file is garbage") << "garbage";
    QTest::newRow("no trusted key configured") << "no keys";
    // Validly signed, but not the release the signed manifest offered (an old one).
    QTest::newRow("not the installer the manifest named") << "other hash";
}

void TestUpdateDownload::unverifiedInstallerIsDeleted()
{
    QFETCH(QString, signatureCase);
    const QByteArray body = installerBytes(700);
    m_server->serve("/setup.deb", body);
    // The trusted list holds the test key in most cases; only "no keys" empties it, although its
    // signature is correct.
    QList<QByteArray> keys{m_key->publicKey()};
    if (signatureCase == QLatin1String("other data")) {
        // A well-formed signature by the trusted key, but over other bytes than those served.
        m_server->serve("/setup.deb.sig", m_key->sign(body + "tampered"));
    } else if (signatureCase == QLatin1String("untrusted key")) {
        // The signature fits the body, yet its public key is not in keys.
        Ed25519TestKey stranger(m_root->path());
        m_server->serve("/setup.deb.sig", stranger.sign(body));
    } else if (signatureCase == QLatin1String("garbage")) {
        m_server->serve("/setup.deb.sig", "<html>not a signature</html>");
    } else if (signatureCase == QLatin1String("no keys")) {
        m_server->serve("/setup.deb.sig", m_key->sign(body));
        keys.clear();
    } else if (signatureCase == QLatin1String("other hash")) {
        m_server->serve("/setup.deb.sig", m_key->sign(body));
    } // "missing": the server answers 404

    // Exists before the click, so it is in place when the alert appears.
    ModalAnswerer alert;
    // The signature is good in this case, and only the digest differs from the offer. For the
    // other cases the empty value makes makeController use the hash of the served body, leaving
    // the signature or key as the flaw.
    const QByteArray sha256 = signatureCase == QLatin1String("other hash")
        ? QCryptographicHash::hash(body + "newer", QCryptographicHash::Sha256)
        : QByteArray();
    QPointer<ZuDownloadController> c = makeController("/setup.deb", keys, sha256);
    clickOk(c);
    QTRY_VERIFY(alert.answered);
    QCOMPARE(alert.title, QStringLiteral("Pontavo"));
    QCOMPARE(alert.text, getLocalString("IDS_TXT_DOWNLOAD_UNVERIFIED"));
    QCOMPARE(alert.buttons, QStringList{getLocalString("IDS_BTN_POPUP_OK")});
    QCOMPARE(alert.iconValue, int(QMessageBox::Warning));
    QTRY_VERIFY(c.isNull());
    // The installer had been downloaded in full by then, so an empty folder means that it was
    // deleted, temporary file included.
    QVERIFY(entries(m_downloads).isEmpty()); // the unverified file is gone
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_quits, 0);
}

void TestUpdateDownload::failureAlerts_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("404") << "404";
    QTest::newRow("empty body") << "empty";
    QTest::newRow("connection ends early") << "truncated";
    QTest::newRow("redirect to plain http elsewhere") << "redirect";
    QTest::newRow("manifest names plain http elsewhere") << "plain http";
}

// Two ways to judge the alert: expectedText for the program's own texts, expectedFragment for
// wording that comes from Qt and may vary around the key phrase. The informative text has to be
// empty except for an empty body.
void TestUpdateDownload::failureAlerts()
{
    QFETCH(QString, failure);
    QByteArray path = "/setup.deb";
    QString expectedText;
    QString expectedInformative;
    QString expectedFragment;
    if (failure == QLatin1String("404")) {
        expectedFragment = QStringLiteral("Not Found"); // Qt's own wording of the error
    } else if (failure == QLatin1String("empty")) {
        // Even a matching signature does not help an empty installer; it is refused before the
        // signature is asked for, as the last check of this test shows.
        m_server->serve(path, QByteArray());
        m_server->serve(path + ".sig", m_key->sign(QByteArray()));
        expectedText = expectedInformative = getLocalString("IDS_TXT_STATUS");
    } else if (failure == QLatin1String("truncated")) {
        LocalHttpServer::Response r{200, "OK", installerBytes(500)};
        // The automatic length is switched off and 1000 written by hand over a body of 500, so the
        // connection ends with half of the announced bytes outstanding.
        r.sendLength = false;
        r.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("1000")));
        m_server->route(path, r);
        expectedFragment = QStringLiteral("closed"); // "Remote host closed the connection"
    } else if (failure == QLatin1String("redirect")) {
        m_server->redirect(path, "http://downloads.example.invalid/setup.deb");
        expectedText = getLocalString("IDS_TXT_DOWNLOAD_INSECURE");
    }

    ModalAnswerer alert;
    QPointer<ZuDownloadController> c;
    if (failure == QLatin1String("plain http")) {
        // Built by hand because makeController always points the offer at the local server, while
        // this case needs an address elsewhere.
        DownloadEnvironment env;
        env.downloadsFolder = m_downloads;
        env.publicKeys = {m_key->publicKey()};
        env.openFile = [this](const QUrl &u) { m_opened << u; return true; };
        env.quitApplication = [this] { ++m_quits; };
        c = ZuDownloadController::offer(UpdateOffer{QStringLiteral("9.0.0.0"), QStringLiteral("http://downloads.example.invalid/setup.deb"), QByteArray(32, 0)}, env, this);
        expectedText = getLocalString("IDS_TXT_DOWNLOAD_INSECURE");
    } else {
        c = makeController(path, {m_key->publicKey()});
    }
    clickOk(c);
    QTRY_VERIFY(alert.answered);
    QCOMPARE(alert.title, QStringLiteral("Pontavo"));
    QCOMPARE(alert.iconValue, int(QMessageBox::Warning));
    QCOMPARE(alert.buttons, QStringList{getLocalString("IDS_BTN_POPUP_OK")});
    if (!expectedText.isEmpty())
        QCOMPARE(alert.text, expectedText);
    if (!expectedFragment.isEmpty())
        QVERIFY2(alert.text.contains(expectedFragment, Qt::CaseInsensitive), qPrintable(alert.text));
    QCOMPARE(alert.informativeText, expectedInformative);
    // The alert's button closes the window; nothing was kept, opened or ended.
    QTRY_VERIFY(c.isNull());
    QVERIFY(!QFileInfo::exists(m_downloads) || entries(m_downloads).isEmpty());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_quits, 0);
    // A download that failed is not followed by a request for its signature.
    QCOMPARE(m_server->count(path + ".sig"), 0);
}

void TestUpdateDownload::fileNameStaysInDownloads_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("savedAs");
    QTest::newRow("traversal in Content-Disposition")
        << QByteArray("/setup.deb") << QByteArray("attachment; filename=\"../../escape.sh\"") << "escape.sh";
    // %2F is an encoded slash, so the last segment of the address decodes to ../../escape.bin.
    // Cutting the name before decoding would let the folders through.
    QTest::newRow("traversal in the address") << QByteArray("/files/..%2F..%2Fescape.bin") << QByteArray()
                                              << "escape.bin";
    QTest::newRow("hidden name") << QByteArray("/setup.deb") << QByteArray("attachment; filename=.bashrc")
                                 << QString::fromLatin1(kFallbackInstallerName);
    // The address ends in a slash and there is no header, so there is nothing to take a name from
    // and the fallback is used.
    QTest::newRow("no name at all") << QByteArray("/") << QByteArray()
                                    << QString::fromLatin1(kFallbackInstallerName);
}

void TestUpdateDownload::fileNameStaysInDownloads()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, disposition);
    QFETCH(QString, savedAs);
    const QByteArray body = installerBytes(300);
    LocalHttpServer::Response r{200, "OK", body};
    if (!disposition.isEmpty())
        r.headers.append(qMakePair(QByteArray("Content-Disposition"), disposition));
    serveSigned(path, r);

    QPointer<ZuDownloadController> c = makeController(path, {m_key->publicKey()});
    clickOk(c);
    QTRY_COMPARE(m_quits, 1);
    const QString expected = QDir(m_downloads).filePath(savedAs);
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(expected)});
    QCOMPARE(readFile(expected), body);
    QCOMPARE(entries(m_downloads), QStringList{savedAs});
    // Nothing landed beside or above the Downloads folder.
    QCOMPARE(entries(m_root->path()).filter(QStringLiteral("escape")), QStringList());
    // Where ../../escape.sh would lead from Downloads: one step up is m_root, the second its
    // parent.
    QVERIFY(!QFileInfo::exists(QDir(m_root->path()).filePath(QStringLiteral("../escape.sh"))));
}

void TestUpdateDownload::existingFilesAreNeverTouched_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::newRow("verified: the next free name") << "verified";
    QTest::newRow("signature does not match") << "unverified";
    QTest::newRow("connection ends early") << "cut off";
    QTest::newRow("abandoned while downloading") << "abandoned";
}

// The same checks on the user's files close the test for each outcome, whether the download
// succeeded, failed or was cut short by deleting the controller.
void TestUpdateDownload::existingFilesAreNeverTouched()
{
    QFETCH(QString, outcome);
    // The user's own files under the name the server suggests and its numbered forms,
    // among them a dangling link that must not be written through.
    QVERIFY(QDir().mkpath(m_downloads));
    const QDir downloads(m_downloads);
    const QList<QPair<QString, QByteArray>> own{{QStringLiteral("report.pdf"), "%PDF my own report"},
                                                 {QStringLiteral("report (1).pdf"), "%PDF an older copy"}};
    for (const auto &file : own) {
        QFile f(downloads.filePath(file.first));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.second);
    }
    const QString linkTarget = m_root->filePath(QStringLiteral("gone.txt"));
    // The target is not created, so the link points at nothing. An existence test that follows
    // links would report this name as free, although it is taken.
    QVERIFY(QFile::link(linkTarget, downloads.filePath(QStringLiteral("report (2).pdf"))));
    // Snapshot of the folder with three entries; the failed and abandoned outcomes must end with
    // exactly these.
    const QStringList before = entries(m_downloads);

    const QByteArray body = installerBytes(600);
    LocalHttpServer::Response r{200, "OK", body};
    r.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"report.pdf\"")));
    if (outcome == QLatin1String("cut off")) {
        r.sendLength = false;
        r.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("1000")));
    } else if (outcome == QLatin1String("abandoned")) {
        r.holdAfter = 200;
    }
    m_server->route("/setup", r);
    // Only "unverified" signs other bytes. The cut-off download carries a good signature, so its
    // failure has to come from the connection.
    m_server->serve("/setup.sig", m_key->sign(outcome == QLatin1String("unverified") ? body + "x" : body));

    const auto alert = std::make_unique<ModalAnswerer>();
    QPointer<ZuDownloadController> c = makeController("/setup", {m_key->publicKey()});
    clickOk(c);
    if (outcome == QLatin1String("verified")) {
        QTRY_COMPARE(m_quits, 1);
        // report.pdf and (1) are files and (2) is the dangling link, so 3 is the first free
        // number.
        const QString saved = downloads.filePath(QStringLiteral("report (3).pdf"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(saved)});
        QCOMPARE(readFile(saved), body);
        QStringList now = entries(m_downloads);
        QStringList expected = before + QStringList{QStringLiteral("report (3).pdf")};
        // The expected list has the new name appended at its end while the folder listing has its
        // own order, so both are sorted before comparison.
        now.sort();
        expected.sort();
        QCOMPARE(now, expected);
    } else if (outcome == QLatin1String("abandoned")) {
        QTRY_COMPARE(c->downloadedSoFar(), qint64(200));
        // The hidden temporary file is the only addition; the suggested name has not been claimed
        // yet.
        QCOMPARE(entries(m_downloads).size(), before.size() + 1); // its own temporary file
        delete c.data();                                          // as when the application ends
        // No event loop turn lies between the deletion and this check, so the destructor itself
        // has to remove the temporary file.
        QCOMPARE(entries(m_downloads), before);
    } else {
        QTRY_VERIFY(alert->answered);
        if (outcome == QLatin1String("unverified"))
            QCOMPARE(alert->text, getLocalString("IDS_TXT_DOWNLOAD_UNVERIFIED"));
        else
            QVERIFY2(alert->text.contains(QLatin1String("closed"), Qt::CaseInsensitive), qPrintable(alert->text));
        QTRY_VERIFY(c.isNull());
        QCOMPARE(entries(m_downloads), before);
        QVERIFY(m_opened.isEmpty());
    }
    for (const auto &file : own)
        QCOMPARE(readFile(downloads.filePath(file.first)), file.second);
    QCOMPARE(QFileInfo(downloads.filePath(QStringLiteral("report (2).pdf"))).symLinkTarget(), linkTarget);
    // Had the installer been written through the link, the target would exist now.
    QVERIFY(!QFileInfo::exists(linkTarget));
}

void TestUpdateDownload::installerAboveTheLimitIsStopped_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    constexpr int limit = 64 * 1024;
    QTest::newRow("announced above the limit") << true << 4 * limit << false;
    // One byte more than four times the limit: the server holds back the last one, so 262144 bytes
    // flow and the answer stays open.
    QTest::newRow("streamed above the limit") << false << 4 * limit + 1 << false;
    // The limit itself is still accepted: 65536 bytes pass, and without an announced length the
    // count has to be made while reading.
    QTest::newRow("exactly the limit") << false << limit << true;
}

void TestUpdateDownload::installerAboveTheLimitIsStopped()
{
    QFETCH(bool, announced);
    QFETCH(int, size);
    QFETCH(bool, accepted);
    // The same 64 KiB as limit in the data function, set before makeController copies it. The two
    // have to be changed together.
    m_maxInstallerBytes = 64 * 1024;
    const QByteArray body = installerBytes(size);
    LocalHttpServer::Response r{200, "OK", body};
    r.sendLength = announced;
    if (!accepted && !announced)
        r.holdAfter = size - 1; // the stream does not end by itself: the limit must stop it
    serveSigned("/big.run", r);

    // The largest any file in Downloads ever gets, looked at on every turn of the event loop.
    qint64 largest = 0;
    // Declared after largest, which its callback writes to, so on leaving the test the timer is
    // destroyed first.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const QFileInfoList files = QDir(m_downloads).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &file : files)
            largest = qMax(largest, file.size());
    });
    watch.start(0);
    ModalAnswerer alert;
    QPointer<ZuDownloadController> c = makeController("/big.run", {m_key->publicKey()});
    clickOk(c);
    if (accepted) {
        QTRY_COMPARE(m_quits, 1);
        QCOMPARE(readFile(QDir(m_downloads).filePath(QStringLiteral("big.run"))), body);
        // The accepted case ends here, as no alert appears and the checks below are about a
        // refused download.
        return;
    }
    QTRY_VERIFY(alert.answered);
    watch.stop();
    QCOMPARE(alert.text, getLocalString("IDS_TXT_DOWNLOAD_TOO_LARGE").arg(QStringLiteral("64.0 KiB")));
    // Looking at the size on disk shows that the limit is applied before bytes are written, not
    // afterwards to a file that is already too large.
    QVERIFY2(largest <= m_maxInstallerBytes, qPrintable(QString::number(largest)));
    QTRY_VERIFY(c.isNull());
    QCOMPARE(entries(m_downloads), QStringList());
    QCOMPARE(m_server->count("/big.run.sig"), 0);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_quits, 0);
}

void TestUpdateDownload::signatureBesideAnAddressWithAQuery()
{
    const QByteArray body = installerBytes(300);
    LocalHttpServer::Response r{200, "OK", body};
    r.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=setup.run")));
    serveSigned("/get?file=setup.run&v=2", r);

    ModalAnswerer alert; // a signature looked for elsewhere ends in the unverified alert
    makeController("/get?file=setup.run&v=2", {m_key->publicKey()});
    // The new controller is the test object's latest child, since makeController passes this as
    // its parent.
    clickOk(qobject_cast<ZuDownloadController *>(children().last()));
    QTRY_COMPARE(m_quits, 1);
    // Checks order and spelling: .sig follows the query. Placed after the path instead, it would
    // give /get.sig?file=setup.run&v=2, for which the server has no route.
    QCOMPARE(m_server->requests, (QList<QByteArray>{"/get?file=setup.run&v=2", "/get?file=setup.run&v=2.sig"}));
    QCOMPARE(readFile(QDir(m_downloads).filePath(QStringLiteral("setup.run"))), body);
}

void TestUpdateDownload::temporaryFileLostBeforeNaming()
{
    // Something removes the hidden file while the signature is fetched: the installer
    // cannot be named, which is a failure, never a success with a missing file.
    const QByteArray body = installerBytes(500);
    m_server->serve("/setup.deb", body);
    LocalHttpServer::Response signature{200, "OK", m_key->sign(body)};
    // Holding the signature from its first byte opens the gap in which the file can be removed.
    signature.holdAfter = 0;
    m_server->route("/setup.deb.sig", signature);
    ModalAnswerer alert;
    QPointer<ZuDownloadController> c = makeController("/setup.deb", {m_key->publicKey()});
    clickOk(c);
    // A request for the signature means that the installer is complete, so filePath now names the
    // finished hidden file.
    QTRY_COMPARE(m_server->count("/setup.deb.sig"), 1);
    QVERIFY(QFile::remove(c->filePath()));
    m_server->release();
    QTRY_VERIFY(alert.answered);
    QCOMPARE(alert.text, getLocalString("IDS_TXT_DOWNLOAD_SAVE_FAILED").arg(m_downloads));
    // The alert gives the folder in its main text and the intended file name in the informative
    // one.
    QVERIFY2(alert.informativeText.contains(QLatin1String("setup.deb")), qPrintable(alert.informativeText));
    QTRY_VERIFY(c.isNull());
    QCOMPARE(entries(m_downloads), QStringList());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_quits, 0);
}

void TestUpdateDownload::installerThatCannotBeOpened()
{
    const QByteArray body = installerBytes(200);
    serveSigned("/setup.deb", {200, "OK", body});
    m_openResult = false;
    ModalAnswerer alert;
    QPointer<ZuDownloadController> c = makeController("/setup.deb", {m_key->publicKey()});
    clickOk(c);
    QTRY_VERIFY(alert.answered);
    const QString saved = QDir(m_downloads).filePath(QStringLiteral("setup.deb"));
    QCOMPARE(alert.title, QStringLiteral("Pontavo"));
    QCOMPARE(alert.text, getLocalString("IDS_TXT_DOWNLOAD_OPEN_FAILED").arg(saved));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_quits, 0); // the application stays when nothing could be opened
    // The verified installer is kept when opening fails, and the alert names its full path, so the
    // user can start it by hand.
    QCOMPARE(readFile(saved), body);
    QTRY_VERIFY(c.isNull());
}

void TestUpdateDownload::defaultDownloadsFolderIsUnderHome()
{
    // Uses a default environment with no folder set, so the path has to come from the home folder
    // that main put in place.
    QCOMPARE(DownloadEnvironment().resolvedDownloadsFolder(), g_home->filePath(QStringLiteral("Downloads")));
}

void TestUpdateDownload::doesNotKeepTheApplicationAlive()
{
    // Closing the main window ends the application even while the offer is open.
    QWidget mainWindow;
    mainWindow.show();
    QPointer<ZuDownloadController> c = makeController("/setup.deb");
    QVERIFY(c->window()->isVisible());
    bool gaveUp = false;
    // Queued, so the window closes only once exec is running; closing it earlier would leave exec
    // without the event it is meant to react to.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    QTimer::singleShot(5000, qApp, [&gaveUp] {
        gaveUp = true;
        QCoreApplication::quit();
    });
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::exec();
    // Still false only when exec returned before the fallback timer fired, which means the open
    // offer window did not hold the application back.
    QVERIFY(!gaveUp);
}

// Written out instead of using QTEST_MAIN, because the environment has to be changed before the
// application object is made. home is declared before app and test and so outlives both.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    g_home = &home;
    qputenv("HOME", home.path().toLocal8Bit());
    // The XDG variables take precedence over HOME where they are set, so changing HOME alone could
    // still lead to the real folders.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")).toLocal8Bit());
    QApplication app(argc, argv);
    TestUpdateDownload test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_update_download.moc"
