// SPDX-License-Identifier: GPL-3.0-or-later
// The version check against a local update server: the thread, the hand-over to
// the user-interface thread, and every way a check ends without an offer.

#include "Ed25519TestKey.h"
#include "LocalHttpServer.h"
#include "UpdateManifest.h"
#include "VersionCheck.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {
// Drives UpdateCheck against a LocalHttpServer and records what it offers. manifest builds the
// served text, signatureOf signs it, and makeCheck ties an UpdateCheck to the server, the test key
// and an Offers record that its callback fills. A test sets its routes, starts the check, waits
// for threadEnded and only then judges the final Offers. Two tests go without that wait: one
// starts checks that must not run, the other destroys the check in mid-fetch.
const QByteArray kSha256Hex = QByteArray(64, 'b');

// Puts both values in verbatim, without XML escaping, so they must not contain & or <. The hash is
// the same in each manifest.
QByteArray manifest(const QByteArray &version, const QByteArray &url)
{
    return "<?xml version=\"1.0\"?>\n<update>\n  <name>Reelvane</name>\n  <version>" + version
           + "</version>\n  <setupFile>\n    <url>" + url + "</url>\n    <sha256>" + kSha256Hex
           + "</sha256>\n  </setupFile>\n</update>\n";
}

// The release key of these tests: made once, its private half only in a temporary folder.
QTemporaryDir &keyFolder()
{
    static QTemporaryDir dir;
    return dir;
}
const Ed25519TestKey &releaseKey()
{
    // Built on first use and kept until the program ends. The folder is created first, as the
    // argument here, so it is also destroyed after the key.
    static const Ed25519TestKey key(keyFolder().path());
    return key;
}

// The manifest's signature beside it, as the release step publishes it.
QByteArray signatureOf(const QByteArray &body) { return releaseKey().sign(body); }

// Filled by the callback from makeCheck. onUiThread starts true and stays so when no offer comes,
// so it says something only together with a non-empty urls.
struct Offers {
    QStringList urls;
    QList<QByteArray> hashes;
    bool onUiThread = true;
};

// The callback keeps the bare offers pointer, so the record must outlive the check; the tests
// declare it before the check.
std::unique_ptr<UpdateCheck> makeCheck(const LocalHttpServer &server, const QString &own, Offers *offers,
                                       bool enabled = true)
{
    UpdateSettings settings;
    settings.checkEnabled = enabled;
    settings.server = server.url("").toString();
    settings.publicKeys = {releaseKey().publicKey()};
    return std::make_unique<UpdateCheck>(settings, own, [offers](const UpdateOffer &offer) {
        offers->urls << offer.installerUrl;
        offers->hashes << offer.installerSha256;
        offers->onUiThread = offers->onUiThread && QThread::currentThread() == qApp->thread();
    });
}

const QByteArray kSignaturePath = QByteArray(kManifestPath) + ".sig";
}

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void offersNewerVersionWithoutDelayingTheCaller();
    void followsAllowedRedirect();
    void endsWithoutOffer_data();
    void endsWithoutOffer();
    void switchedOffOrUnconfigured();
    void endsCleanlyWhileFetchIsPending();
};

void TestUpdateCheck::initTestCase()
{
    // The manifest names the product it is for.
    QCoreApplication::setApplicationName(QStringLiteral("Reelvane"));
    // Without a usable key no signature could be made; a failure in initTestCase keeps the other
    // tests from running.
    QVERIFY2(releaseKey().isValid(), qPrintable(releaseKey().error()));
}

void TestUpdateCheck::offersNewerVersionWithoutDelayingTheCaller()
{
    LocalHttpServer server;
    const QByteArray body = manifest("1.0.2.4", "https://updates.example/reelvane-1.0.2.4.deb");
    LocalHttpServer::Response held{200, "OK", body};
    held.holdAfter = 10; // the server answers only part of the manifest until released
    server.route(kManifestPath, held);
    // The signature covers the whole body, not just the 10 bytes the server lets through at first.
    server.serve(kSignaturePath, signatureOf(body));

    Offers offers;
    auto check = makeCheck(server, QStringLiteral("1.0.2.3"), &offers);
    QSignalSpy ended(check.get(), &UpdateCheck::threadEnded);
    check->checkVintrelVersionThread();
    // The call has returned while the server still holds the answer.
    QVERIFY(check->isRunning());
    QTRY_COMPARE(server.count(kManifestPath), 1);
    // Delivers an offer that might already be queued for this thread; without it the empty list
    // below would prove little.
    QCoreApplication::processEvents();
    QVERIFY(offers.urls.isEmpty());
    QVERIFY(ended.isEmpty());

    server.release();
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(offers.urls, QStringList{QStringLiteral("https://updates.example/reelvane-1.0.2.4.deb")});
    // The offer carries the digest as 32 raw bytes, decoded from the 64 hex digits in the
    // manifest.
    QCOMPARE(offers.hashes, QList<QByteArray>{QByteArray::fromHex(kSha256Hex)});
    QCOMPARE(server.count(kSignaturePath), 1);
    QVERIFY(offers.onUiThread);
    // On this platform the thread ends right after the check.
    QVERIFY(!check->isRunning());
}

void TestUpdateCheck::followsAllowedRedirect()
{
    LocalHttpServer server;
    server.redirect(kManifestPath, server.url("/moved/server_version.xml").toEncoded());
    const QByteArray body = manifest("1.0.10.0", "https://updates.example/s.deb");
    server.serve("/moved/server_version.xml", body);
    // The signature is looked for beside the address first asked.
    server.serve(kSignaturePath, signatureOf(body));
    Offers offers;
    auto check = makeCheck(server, QStringLiteral("1.0.2.3"), &offers);
    QSignalSpy ended(check.get(), &UpdateCheck::threadEnded);
    check->checkVintrelVersionThread();
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(offers.urls, QStringList{QStringLiteral("https://updates.example/s.deb")});
}

void TestUpdateCheck::endsWithoutOffer_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<QByteArray>("redirectTo");
    QTest::addColumn<QString>("signature"); // "signed" (the body's), "none", "other" (of another manifest)
    const QByteArray url = "https://updates.example/s.deb";
    QTest::newRow("same version") << "1.0.2.3" << 200 << manifest("1.0.2.3", url) << true << QByteArray() << QString("signed");
    // 1 against 0 in the second place settles it, although the 9.9 that follows would beat 0.0.
    QTest::newRow("second component decides") << "1.1.0.0" << 200 << manifest("1.0.9.9", url) << true << QByteArray() << QString("signed");
    QTest::newRow("older major") << "2.0.0.0" << 200 << manifest("1.0.0.5", url) << true << QByteArray() << QString("signed");
    QTest::newRow("three components") << "1.0.2" << 200 << manifest("1.0.2", url) << true << QByteArray() << QString("signed");
    QTest::newRow("no installer") << "1.0.2.3" << 200
                                  << QByteArray("<update><version>1.0.2.4</version></update>") << true << QByteArray() << QString("signed");
    // The error page is signed too, so it is not a missing signature that ends this check.
    QTest::newRow("404") << "1.0.2.3" << 404 << QByteArray("<html>gone</html>") << true << QByteArray() << QString("signed");
    QTest::newRow("empty body") << "1.0.2.3" << 200 << QByteArray() << true << QByteArray() << QString("signed");
    QTest::newRow("broken manifest") << "1.0.2.3" << 200 << QByteArray("<update><version>1.0.2.4</version><setup")
                                     << true << QByteArray() << QString("signed");
    QTest::newRow("doctype with entity")
        << "1.0.2.3" << 200
        << QByteArray("<!DOCTYPE update [<!ENTITY u \"https://updates.example/s.deb\">]>"
                      "<update><version>1.0.2.4</version><setupFile><url>&u;</url></setupFile></update>")
        << true << QByteArray() << QString("signed");
    // A signed, newer manifest padded with spaces, which XML allows after the root element. It
    // exceeds kMaxManifestBytes by the manifest's own length, so size is what must stop it.
    const QByteArray big = manifest("1.0.2.4", url) + QByteArray(kMaxManifestBytes, ' ');
    QTest::newRow("oversized, announced") << "1.0.2.3" << 200 << big << true << QByteArray() << QString("signed");
    // Without a Content-Length the size shows only as the bytes arrive.
    QTest::newRow("oversized, unannounced") << "1.0.2.3" << 200 << big << false << QByteArray() << QString("signed");
    QTest::newRow("redirect to plain http elsewhere")
        << "1.0.2.3" << 200 << manifest("1.0.2.4", url) << true << QByteArray("http://updates.example.invalid/m.xml") << QString("signed");
    QTest::newRow("plain http installer") << "1.0.2.3" << 200 << manifest("1.0.2.4", "http://updates.example/s.deb")
                                          << true << QByteArray() << QString("signed");
    // A newer version only counts when the manifest is signed as it stands.
    QTest::newRow("unsigned") << "1.0.2.3" << 200 << manifest("1.0.2.4", url) << true << QByteArray() << QString("none");
    QTest::newRow("version raised after signing")
        << "1.0.2.3" << 200 << manifest("1.0.2.4", url) << true << QByteArray() << QString("other");
}

void TestUpdateCheck::endsWithoutOffer()
{
    QFETCH(QString, own);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, sendLength);
    QFETCH(QByteArray, redirectTo);
    QFETCH(QString, signature);
    LocalHttpServer server;
    // For "none" neither branch applies, and the signature path gets no route.
    if (signature == QLatin1String("signed"))
        server.serve(kSignaturePath, signatureOf(body));
    else if (signature == QLatin1String("other"))
        server.serve(kSignaturePath, signatureOf(manifest("1.0.2.3", "https://updates.example/s.deb")));
    if (redirectTo.isEmpty()) {
        LocalHttpServer::Response r{status, status == 200 ? QByteArray("OK") : QByteArray("Not Found"), body};
        r.sendLength = sendLength;
        server.route(kManifestPath, r);
    } else {
        server.redirect(kManifestPath, redirectTo);
    }
    Offers offers;
    auto check = makeCheck(server, own, &offers);
    QSignalSpy ended(check.get(), &UpdateCheck::threadEnded);
    check->checkVintrelVersionThread();
    QTRY_COMPARE(ended.count(), 1);
    // One request exactly: a check that fails does not ask again before it ends.
    QCOMPARE(server.count(kManifestPath), 1);
    QVERIFY(offers.urls.isEmpty());
    QVERIFY(!check->isRunning());
}

void TestUpdateCheck::switchedOffOrUnconfigured()
{
    LocalHttpServer server;
    server.serve(kManifestPath, manifest("9.0.0.0", "https://updates.example/s.deb"));
    Offers offers;
    auto off = makeCheck(server, QStringLiteral("1.0.0.0"), &offers, false);
    off->checkVintrelVersionThread();
    QVERIFY(!off->isRunning());

    UpdateCheck unconfigured(UpdateSettings(), QStringLiteral("1.0.0.0"), [&offers](const UpdateOffer &o) { offers.urls << o.installerUrl; });
    unconfigured.checkVintrelVersionThread();
    QVERIFY(!unconfigured.isRunning());

    // There is no signal to wait for when nothing should happen, so the event loop runs for a
    // while to let a stray request show itself.
    QTest::qWait(200);
    QVERIFY(server.requests.isEmpty());
    QVERIFY(offers.urls.isEmpty());
}

void TestUpdateCheck::endsCleanlyWhileFetchIsPending()
{
    LocalHttpServer server;
    LocalHttpServer::Response held{200, "OK", manifest("9.0.0.0", "https://updates.example/s.deb")};
    held.holdAfter = 5;
    server.route(kManifestPath, held);
    Offers offers;
    auto check = makeCheck(server, QStringLiteral("1.0.0.0"), &offers);
    check->checkVintrelVersionThread();
    // Makes sure the request has reached the server, so that the reset below really interrupts an
    // open fetch.
    QTRY_COMPARE(server.count(kManifestPath), 1);
    // As at application exit: the object goes while its fetch is still open.
    check.reset();
    // The rest of the answer is let go only after the check is destroyed. offers is still alive
    // here, so a late offer would be recorded and fail the test.
    server.release();
    QTest::qWait(100);
    QVERIFY(offers.urls.isEmpty());
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
