// SPDX-License-Identifier: GPL-3.0-or-later
// The update check's pure rules: version comparison, manifest reading, what a
// manifest offers, address rules, settings, safe file names and signatures.

#include "Ed25519TestKey.h"
#include "InstallerSignature.h"
#include "SafeFileName.h"
#include "ScopedEnvironment.h"
#include "UpdateManifest.h"
#include "UpdateOffer.h"
#include "UpdateNetwork.h"
#include "UpdateSettings.h"
#include "VersionCheck.h"
#include "VersionCompare.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Feeds fixed inputs to the update functions and compares what they return, mostly through tables
// in which one row is one case. The tests climb from small steps to combined ones: version text
// and manifest XML first, then the offer drawn from both, then the same offer guarded by a
// signature, and likewise a suggested file name, its safe form and its numbered form. Tests that
// need files or keys make them in a temporary folder of their own, so no slot depends on another
// having run. The environment is the one process-wide state touched, and only the settings test
// changes it.
class TestUpdateLogic : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data, and runs it once per row.
    // Renaming one without the other breaks the link, and QFETCH then finds no data.
    void versionComparison_data();
    void versionComparison();
    void componentValue_data();
    void componentValue();

    void manifestReading_data();
    void manifestReading();
    void manifestRefused_data();
    void manifestRefused();
    void offer_data();
    void offer();
    void signedManifest_data();
    void signedManifest();

    void addressRules_data();
    void addressRules();
    void settingsFromFileAndEnvironment();
    void byteSize_data();
    void byteSize();

    void safeFileName_data();
    void safeFileName();
    void suggestedName_data();
    void suggestedName();
    void destinationStaysInFolder();
    void numberedName_data();
    void numberedName();

    void signature();
    void signatureAddress_data();
    void signatureAddress();
};

void TestUpdateLogic::versionComparison_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("undecided");
    QTest::newRow("last component newer") << "1.0.2.3" << "1.0.2.4" << true << false;
    QTest::newRow("equal") << "1.0.2.3" << "1.0.2.3" << false << false;
    QTest::newRow("second component decides") << "1.1.0.0" << "1.0.9.9" << false << false;
    QTest::newRow("older major") << "2.0.0.0" << "1.0.0.5" << false << false;
    // Compared as text, "10" would sort before "2" and this update would be missed.
    QTest::newRow("numbers, not text") << "1.0.2.3" << "1.0.10.0" << true << false;
    QTest::newRow("three components each") << "1.0.2" << "1.0.2" << false << true;
    QTest::newRow("server lacks fourth") << "1.0.2.3" << "1.0.2" << false << true;
    QTest::newRow("own lacks fourth") << "1.0.2" << "1.0.2.1" << false << true;
    // The third components, 2 and 3, settle the result, so the absent fourth is not reached and no
    // reason is expected.
    QTest::newRow("decided before the gap") << "1.0.2" << "1.0.3" << true << false;
    // Four components count. The differing fifth, 1 against 9, neither offers an update nor makes
    // the result undecided.
    QTest::newRow("fifth component ignored") << "1.0.2.3.1" << "1.0.2.3.9" << false << false;
    QTest::newRow("fifth only on server") << "1.0.2.3" << "1.0.2.3.9" << false << false;
    QTest::newRow("untrimmed manifest text") << "1.0.0.0" << "\n  1.0.0.1\n" << true << false;
    QTest::newRow("empty server version") << "1.0.0.0" << "" << false << false;
    // x, y and z each read as 0 and tie with the installed zeros, so the fourth component, 1
    // against 0, decides.
    QTest::newRow("garbage counts as zero") << "0.0.0.0" << "x.y.z.1" << true << false;
}

// The reason text is a third outcome beside true and false: it must be filled when the versions
// could not be ranked and stay empty when they could, including when the answer is simply "not
// newer".
void TestUpdateLogic::versionComparison()
{
    QFETCH(QString, current);
    QFETCH(QString, server);
    QFETCH(bool, newer);
    QFETCH(bool, undecided);
    QString why;
    QCOMPARE(isUpdateAvailable(current, server, &why), newer);
    QCOMPARE(!why.isEmpty(), undecided);
}

// Parsing is lenient: blanks, an optional sign, then digits up to the first other character. Text
// without leading digits gives 0 instead of an error, which is what lets odd version strings still
// be compared.
void TestUpdateLogic::componentValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << 12;
    QTest::newRow("leading blanks") << "  7" << 7;
    QTest::newRow("sign") << "-3" << -3;
    QTest::newRow("plus") << "+4" << 4;
    QTest::newRow("stops at letter") << "10beta" << 10;
    QTest::newRow("no digits") << "rc1" << 0;
    QTest::newRow("empty") << "" << 0;
    // Values beyond the int range stick at its limits. Wrapping round instead could turn a huge
    // component negative and reverse a comparison.
    QTest::newRow("saturates high") << "99999999999" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would yield a wider type than the column's.
    QTest::newRow("saturates low") << "-99999999999" << int(-2147483647 - 1);
}

void TestUpdateLogic::componentValue()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(versionComponentValue(text), value);
}

// Rows name the QByteArray type outright because the column has that type; Qt Test stores a bare
// string literal as QString, which would not match. Fields absent from a document are expected as
// empty strings, not as a failure to read.
void TestUpdateLogic::manifestReading_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << QByteArray("<v><version>1.0.2.4</version><setupFile><url>https://h/s.deb</url></setupFile></v>")
                           << "1.0.2.4" << "https://h/s.deb";
    QTest::newRow("root name free, other children ignored")
        << QByteArray("<?xml version=\"1.0\"?><anything><note>x</note><version>2.0.0.0</version>"
                      "<setupFile><size>3</size><url>https://h/a</url></setupFile></anything>")
        << "2.0.0.0" << "https://h/a";
    // Applies at both levels: the second url inside setupFile and the version that follows
    // setupFile replace the earlier values.
    QTest::newRow("last occurrence wins")
        << QByteArray("<r><version>1.0.0.1</version><setupFile><url>https://h/1</url><url>https://h/2</url></setupFile>"
                      "<version>1.0.0.2</version></r>")
        << "1.0.0.2" << "https://h/2";
    // Reading does not trim, so the line break and blanks reach the caller, and the version
    // comparison has to cope with them. CDATA lets the address carry a bare & that would otherwise
    // be malformed XML.
    QTest::newRow("white space and CDATA kept")
        << QByteArray("<r><version>\n 1.0.0.3 </version><setupFile><url><![CDATA[https://h/x?a=1&b=2]]></url></setupFile></r>")
        << "\n 1.0.0.3 " << "https://h/x?a=1&b=2";
    QTest::newRow("nested version is not the root's")
        << QByteArray("<r><setupFile><version>9.9.9.9</version><url>https://h/u</url></setupFile></r>")
        << "" << "https://h/u";
    QTest::newRow("url outside setupFile ignored")
        << QByteArray("<r><version>1.2.3.4</version><url>https://h/wrong</url></r>") << "1.2.3.4" << "";
}

// Success means the document could be read, not that it offers something: rows with an empty
// version or url still have to return true here.
void TestUpdateLogic::manifestReading()
{
    QFETCH(QByteArray, xml);
    UpdateManifest manifest;
    QString error;
    QVERIFY2(readUpdateManifest(xml, &manifest, &error), qPrintable(error));
    QTEST(manifest.version, "version");
    QTEST(manifest.installerUrl, "url");
}

// Each document must be turned down as a whole, even where a usable version comes before the
// fault.
void TestUpdateLogic::manifestRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("broken") << QByteArray("<r><version>1.0.0.1</version><setupFile><url>x</r>");
    // The unclosed br makes this malformed as XML, so a web page served in place of the manifest
    // ends as a read error.
    QTest::newRow("html error page") << QByteArray("<html><body><p>Oops<br></body></html>");
    // Well-formed and free of entities, so it is the document type declaration itself that gets
    // refused. The entity rows below build on the same rule.
    QTest::newRow("doctype") << QByteArray("<!DOCTYPE r><r><version>9.0.0.0</version></r>");
    QTest::newRow("internal entity")
        << QByteArray("<!DOCTYPE r [<!ENTITY v \"9.0.0.0\">]><r><version>&v;</version>"
                      "<setupFile><url>https://h/s</url></setupFile></r>");
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><version>&x;</version></r>");
    QTest::newRow("undeclared entity") << QByteArray("<r><version>&v;</version></r>");
    // The padding alone is kMaxManifestBytes long, so the surrounding tags push the total over the
    // limit. The XML is otherwise well-formed, leaving size as the reason for refusal.
    QByteArray big = "<r><version>9.0.0.0</version><pad>" + QByteArray(kMaxManifestBytes, 'x') + "</pad></r>";
    QTest::newRow("above the size limit") << big;
}

// A refusal has to come with an error text, so that a caller can tell what went wrong from more
// than the false result.
void TestUpdateLogic::manifestRefused()
{
    QFETCH(QByteArray, xml);
    UpdateManifest manifest;
    QString error;
    QVERIFY(!readUpdateManifest(xml, &manifest, &error));
    QVERIFY(!error.isEmpty());
    // Refused documents never offer anything.
    QVERIFY(!offerInManifest(xml, QStringLiteral("Reelvane"), QStringLiteral("1.0.0.0")).isValid());
}

namespace {
// 64 hex digits, the text form of a 32-byte SHA-256. It decodes to 32 bytes of 0xaa.
const QByteArray kHash = QByteArray(64, 'a');

// Builds a manifest from its parts. A null name leaves out the name element, and a null url leaves
// out the whole setupFile block, hash included. Values are inserted without XML escaping, so
// arguments must not contain & or <.
QByteArray offerManifest(const char *version, const char *url, const QByteArray &hash = kHash,
                         const char *name = "Reelvane")
{
    QByteArray xml = QByteArray("<r>");
    if (name)
        xml += QByteArray("<name>") + name + "</name>";
    xml += QByteArray("<version>") + version + "</version>";
    if (url)
        xml += QByteArray("<setupFile><url>") + url + "</url><sha256>" + hash + "</sha256></setupFile>";
    return xml + "</r>";
}
}

// An offer needs several things at once: a newer version, an allowed absolute installer address,
// the expected product name and a full hash. Most refusal rows spoil one of these and keep the
// others good, so a failing row points at the rule that broke.
void TestUpdateLogic::offer_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("offered");
    // Shorthand for rows in which the product name and the hash are not the point; both take their
    // defaults.
    const auto manifest = [](const char *version, const char *url) { return offerManifest(version, url); };
    QTest::newRow("newer with installer") << "1.0.2.3" << manifest("1.0.2.4", "https://u.example/s.deb")
                                          << "https://u.example/s.deb";
    QTest::newRow("same version") << "1.0.2.3" << manifest("1.0.2.3", "https://u.example/s.deb") << "";
    QTest::newRow("older") << "1.1.0.0" << manifest("1.0.9.9", "https://u.example/s.deb") << "";
    QTest::newRow("newer without installer") << "1.0.2.3" << manifest("1.0.2.4", nullptr) << "";
    // Equal three-component versions are undecided rather than newer, and an undecided comparison
    // offers nothing.
    QTest::newRow("three components") << "1.0.2" << manifest("1.0.2", "https://u.example/s.deb") << "";
    QTest::newRow("plain http installer refused") << "1.0.2.3" << manifest("1.0.2.4", "http://u.example/s.deb") << "";
    QTest::newRow("relative installer refused") << "1.0.2.3" << manifest("1.0.2.4", "s.deb") << "";
    QTest::newRow("loopback http allowed") << "1.0.0.0" << manifest("1.0.0.1", "http://127.0.0.1:8/s")
                                           << "http://127.0.0.1:8/s";
    // The release is this product's and names its installer's hash.
    QTest::newRow("another product") << "1.0.0.0" << offerManifest("1.0.0.1", "https://u.example/s", kHash, "Other")
                                     << "";
    QTest::newRow("no product named") << "1.0.0.0" << offerManifest("1.0.0.1", "https://u.example/s", kHash, nullptr)
                                      << "";
    QTest::newRow("no hash") << "1.0.0.0" << offerManifest("1.0.0.1", "https://u.example/s", QByteArray()) << "";
    // 62 digits are valid hex but make only 31 bytes, one short of a SHA-256.
    QTest::newRow("short hash") << "1.0.0.0" << offerManifest("1.0.0.1", "https://u.example/s", QByteArray(62, 'a'))
                                << "";
    QTest::newRow("hash not hex") << "1.0.0.0" << offerManifest("1.0.0.1", "https://u.example/s", QByteArray(64, 'g'))
                                  << "";
    // Hex digits count in either case. 'A' and 'a' decode to the same bytes, so the test can
    // compare this row with kHash too.
    QTest::newRow("hash in capitals") << "1.0.0.0"
                                      << offerManifest("1.0.0.1", "https://u.example/s", QByteArray(64, 'A'))
                                      << "https://u.example/s";
}

// An empty "offered" stands for no offer, and the installer address must then be empty as well, so
// a refused address is not left in the result. The hash is compared in decoded form, 32 bytes, not
// as the manifest's text.
void TestUpdateLogic::offer()
{
    QFETCH(QString, own);
    QFETCH(QByteArray, xml);
    QFETCH(QString, offered);
    const UpdateOffer offer = offerInManifest(xml, QStringLiteral("Reelvane"), own);
    QCOMPARE(offer.isValid(), !offered.isEmpty());
    QCOMPARE(offer.installerUrl, offered);
    if (offer.isValid())
        QCOMPARE(offer.installerSha256, QByteArray::fromHex(kHash));
}

void TestUpdateLogic::signedManifest_data()
{
    QTest::addColumn<QString>("signatureCase");
    QTest::addColumn<QString>("served"); // the version the served manifest names
    QTest::addColumn<bool>("offered");
    QTest::newRow("signed newer release") << "signed" << "1.0.2.4" << true;
    QTest::newRow("signature in base64") << "base64" << "1.0.2.4" << true;
    // The old release's signed manifest, replayed: its version is not newer.
    QTest::newRow("old signed release replayed") << "signed" << "1.0.2.3" << false;
    // Its version raised after signing: the signature no longer fits.
    QTest::newRow("version changed after signing") << "signature of 1.0.2.3" << "1.0.2.4" << false;
    QTest::newRow("untrusted key") << "stranger" << "1.0.2.4" << false;
    QTest::newRow("no signature") << "empty" << "1.0.2.4" << false;
    QTest::newRow("garbage signature") << "garbage" << "1.0.2.4" << false;
    QTest::newRow("no trusted key configured") << "no keys" << "1.0.2.4" << false;
}

void TestUpdateLogic::signedManifest()
{
    QFETCH(QString, signatureCase);
    QFETCH(QString, served);
    QFETCH(bool, offered);
    QTemporaryDir dir;
    Ed25519TestKey key(dir.path());
    QVERIFY2(key.isValid(), qPrintable(key.error()));
    const QByteArray xml = offerManifest(served.toLatin1().constData(), "https://u.example/s.deb");
    QByteArray signature = key.sign(xml);
    QList<QByteArray> keys{key.publicKey()};
    if (signatureCase == QLatin1String("base64")) {
        // The line break imitates a text file's ending, which decoding has to tolerate.
        signature = signature.toBase64() + "\n";
    } else if (signatureCase == QLatin1String("signature of 1.0.2.3")) {
        // Signs a manifest that differs from the served one in a single digit, so the signature is
        // genuine but belongs to other bytes.
        signature = key.sign(offerManifest("1.0.2.3", "https://u.example/s.deb"));
    } else if (signatureCase == QLatin1String("stranger")) {
        // A second valid key pair whose public half is not added to keys. The signature fits the
        // manifest and fails only because its signer is not in the list.
        Ed25519TestKey stranger(dir.path());
        QVERIFY(stranger.isValid());
        signature = stranger.sign(xml);
    } else if (signatureCase == QLatin1String("empty")) {
        signature.clear();
    } else if (signatureCase == QLatin1String("garbage")) {
        signature = "<html>not found</html>";
    } else if (signatureCase == QLatin1String("no keys")) {
        keys.clear();
    }
    const UpdateOffer offer = signedOffer(xml, signature, keys, QStringLiteral("Reelvane"), QStringLiteral("1.0.2.3"));
    QCOMPARE(offer.isValid(), offered);
    if (offered)
        QCOMPARE(offer.version, served);
}

// A redirect is judged on both ends, because a target that is fine as a starting address may still
// be a step down from where the request came from.
void TestUpdateLogic::addressRules_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("redirectAllowed");
    // "to" is judged on its own (allowed) and as a redirect target from "from".
    QTest::newRow("https") << "https://a.example/x" << "https://b.example/y" << true << true;
    QTest::newRow("plain http remote") << "http://127.0.0.1/x" << "http://b.example/y" << false << false;
    QTest::newRow("loopback v4") << "http://127.0.0.1/x" << "http://127.0.0.2:81/y" << true << true;
    QTest::newRow("loopback v6") << "http://[::1]/x" << "http://[::1]:99/y" << true << true;
    QTest::newRow("localhost") << "http://localhost/x" << "http://LOCALHOST/y" << true << true;
    // The row that shows why two columns are needed: the target passes on its own, yet leaving
    // https for it is refused.
    QTest::newRow("https never goes to http, even loopback")
        << "https://a.example/x" << "http://127.0.0.1/y" << true << false;
    QTest::newRow("http loopback may go to https") << "http://127.0.0.1/x" << "https://a.example/y" << true << true;
    QTest::newRow("ftp") << "https://a.example/x" << "ftp://a.example/y" << false << false;
    QTest::newRow("file") << "https://a.example/x" << "file:///etc/passwd" << false << false;
    // The host begins with a loopback address but is an ordinary remote name, so comparing by
    // prefix would wrongly let plain http through.
    QTest::newRow("look-alike host") << "http://127.0.0.1/x" << "http://127.0.0.1.evil.example/y" << false << false;
}

// A reason must be given exactly when the address is refused. The redirect check is a yes or no
// without a text.
void TestUpdateLogic::addressRules()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    QFETCH(bool, redirectAllowed);
    QString why;
    QCOMPARE(isAllowedUpdateUrl(QUrl(to), &why), allowed);
    QCOMPARE(why.isEmpty(), allowed);
    QCOMPARE(isAllowedRedirect(QUrl(from), QUrl(to)), redirectAllowed);
}

// Loads the settings in three layers: nothing set, then a file, then environment variables over
// that same file. Each stage relies on what the one before left in place.
void TestUpdateLogic::settingsFromFileAndEnvironment()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray keyA(32, 'a');
    const QByteArray keyB(32, 'b');
    TestSupport::ScopedEnvironment environment;
    // Clears the variables first, since values set in the shell that runs the tests would override
    // the file and spoil the first two stages.
    environment.unset("REELVANE_UPDATE_CHECK")
        .unset("REELVANE_UPDATE_SERVER")
        .unset("REELVANE_UPDATE_PUBLIC_KEYS")
        .unset("REELVANE_UPDATE_MAX_INSTALLER_SIZE");
    {
        // The file does not exist, so QSettings has no values and load must fall back to its
        // defaults.
        QSettings empty(dir.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
        const UpdateSettings s = UpdateSettings::load(empty);
        // Shipped state: checking allowed, but no server and no key.
        QVERIFY(s.checkEnabled);
        QVERIFY(s.server.isEmpty());
        QVERIFY(s.publicKeys.isEmpty());
        QVERIFY(!s.manifestUrl().isValid());
        // 2 GiB. The cast comes before the shift because 2 << 30 is 2147483648, one more than an
        // int can hold.
        QCOMPARE(s.maxInstallerBytes, qint64(2) << 30);
    }
    QSettings file(dir.filePath(QStringLiteral("reelvane.ini")), QSettings::IniFormat);
    file.setValue(QStringLiteral("update/checkEnabled"), false);
    // The closing slash and the blank are deliberate: the manifest address below must join with a
    // single slash and carry the blank as %20.
    file.setValue(QStringLiteral("update/server"), QStringLiteral("https://updates.example.org/base dir/"));
    file.setValue(QStringLiteral("update/publicKeys"),
                  QStringList{QString::fromLatin1(keyA.toBase64()), QStringLiteral("not-a-key")});
    file.setValue(QStringLiteral("update/maxInstallerSize"), QStringLiteral("300M"));
    file.sync();
    UpdateSettings s = UpdateSettings::load(file);
    QVERIFY(!s.checkEnabled);
    QCOMPARE(s.publicKeys, QList<QByteArray>{keyA}); // the malformed entry is dropped
    QCOMPARE(s.maxInstallerBytes, qint64(300) << 20);
    QCOMPARE(s.manifestUrl().toString(QUrl::FullyEncoded),
             QStringLiteral("https://updates.example.org/base%20dir/xmlcontainer/customer/data/reelvane/linux/server_version.xml"));

    // Each variable replaces the file's value instead of adding to it. The key list, split at the
    // comma with the blank dropped, must come out as B then A, in the order given.
    environment.set("REELVANE_UPDATE_CHECK", "on")
        .set("REELVANE_UPDATE_SERVER", "http://127.0.0.1:1")
        .set("REELVANE_UPDATE_PUBLIC_KEYS", keyB.toBase64() + ", " + keyA.toBase64())
        .set("REELVANE_UPDATE_MAX_INSTALLER_SIZE", "1048576");
    s = UpdateSettings::load(file);
    QVERIFY(s.checkEnabled);
    QCOMPARE(s.server, QStringLiteral("http://127.0.0.1:1"));
    QCOMPARE(s.publicKeys, (QList<QByteArray>{keyB, keyA}));
    QCOMPARE(s.maxInstallerBytes, qint64(1048576));
    // An unreadable limit keeps the one it would have replaced.
    environment.set("REELVANE_UPDATE_MAX_INSTALLER_SIZE", "lots");
    // The fallback is the file's 300M, neither the 2 GiB default nor the 1048576 of the load
    // before.
    QCOMPARE(UpdateSettings::load(file).maxInstallerBytes, qint64(300) << 20);
}

// Units are powers of 1024, also when written as GB, and their case does not matter. Refused text
// gives 0, the same result as a written "0", so a caller cannot tell the two apart.
void TestUpdateLogic::byteSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("bytes") << "1048576" << qint64(1048576);
    QTest::newRow("kibibytes") << "512K" << qint64(512) * 1024;
    QTest::newRow("MiB spelled out, blanks") << " 700 MiB " << (qint64(700) << 20);
    QTest::newRow("gigabytes, lower case") << "2g" << (qint64(2) << 30);
    QTest::newRow("GB") << "3GB" << (qint64(3) << 30);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("negative") << "-5M" << qint64(0);
    QTest::newRow("fraction") << "1.5G" << qint64(0);
    QTest::newRow("unknown unit") << "2T" << qint64(0);
    // The number itself is the largest a qint64 holds and parses well; only multiplying it by 2^30
    // overflows. The result must be 0, not a wrapped value.
    QTest::newRow("overflows") << "9223372036854775807G" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void TestUpdateLogic::byteSize()
{
    QFETCH(QString, text);
    QTEST(parseByteSize(text), "bytes");
}

// Reduces a name from outside to one plain file name: the part after the last slash or backslash,
// without control characters or surrounding blanks. If that leaves nothing or a name starting with
// a dot, the fallback is used instead.
void TestUpdateLogic::safeFileName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("safe");
    const QString fallback = QLatin1String(kFallbackInstallerName);
    QTest::newRow("plain") << "reelvane-1.0.2.4.deb" << "reelvane-1.0.2.4.deb";
    QTest::newRow("traversal") << "../../.config/autostart/x.desktop" << "x.desktop";
    QTest::newRow("absolute") << "/usr/bin/evil" << "evil";
    // Backslashes separate folders too, although Linux would accept them inside a file name.
    QTest::newRow("backslashes") << "..\\..\\evil.exe" << "evil.exe";
    QTest::newRow("trailing slash") << "setup/" << fallback;
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("dot") << "." << fallback;
    QTest::newRow("dot dot") << ".." << fallback;
    QTest::newRow("hidden") << ".bashrc" << fallback;
    QTest::newRow("control characters") << QStringLiteral("set\nup\t.deb") << "setup.deb";
    QTest::newRow("blanks around") << "  setup.deb  " << "setup.deb";
    // Fixes the order of steps: blanks must go before the dot is looked for, otherwise this would
    // pass the check and end as the hidden file .profile.
    QTest::newRow("blank then dot") << " .profile" << fallback;
}

void TestUpdateLogic::safeFileName()
{
    QFETCH(QString, suggested);
    QTEST(safeDownloadFileName(suggested), "safe");
}

// A name in the Content-Disposition header wins over the address; without the header, the last
// part of the address path serves, percent-decoded and without its query.
void TestUpdateLogic::suggestedName_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("from the path") << QByteArray() << "https://h/d/setup%20x.deb?y=1" << "setup x.deb";
    // The semicolon stands inside quotes, so it belongs to the name and does not end the
    // parameter.
    QTest::newRow("quoted filename") << QByteArray("attachment; filename=\"a;b.deb\"") << "https://h/d/x" << "a;b.deb";
    QTest::newRow("token filename") << QByteArray("attachment; filename=plain.deb") << "https://h/x" << "plain.deb";
    // filename* is preferred even though it comes second. Its bytes are UTF-8, so C3 BC becomes ü
    // and C3 9F becomes ß.
    QTest::newRow("utf-8 filename* first")
        << QByteArray("attachment; filename=\"old.deb\"; filename*=UTF-8''gr%C3%BC%C3%9Fe.deb") << "https://h/x"
        << QStringLiteral("grüße.deb");
    // %2F hides slashes from a split of the encoded path, yet after decoding they are separators
    // and only the last part may remain.
    QTest::newRow("encoded slashes in path") << QByteArray() << "https://h/files/..%2F..%2Fescape.bin"
                                             << "escape.bin";
}

// Runs the suggestion through safeDownloadFileName as well, so the expected names are the cleaned
// ones and not the raw suggestion.
void TestUpdateLogic::suggestedName()
{
    QFETCH(QByteArray, disposition);
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(safeDownloadFileName(suggestedDownloadFileName(disposition, QUrl(url))), name);
}

// Chains cleaning and numbering the way a download path is formed. "../../etc/passwd" with n = 1
// becomes "passwd (1)" inside the folder, while ".." and "/" end in the fallback name.
void TestUpdateLogic::destinationStaysInFolder()
{
    const QString folder = QStringLiteral("/tmp/dl");
    for (const QString &suggested : {QStringLiteral("../../etc/passwd"), QStringLiteral(".."),
                                     QStringLiteral("a/../../b"), QStringLiteral("/")}) {
        // Every name the download may get, numbered or not.
        for (int n : {0, 1, 7}) {
            // QDir::filePath returns an absolute name unchanged, ignoring the folder, so a leading
            // slash that survived cleaning would show up in the comparison below.
            const QString path = QDir(folder).filePath(numberedFileName(safeDownloadFileName(suggested), n));
            QCOMPARE(QFileInfo(path).absolutePath(), folder);
            QVERIFY(!QFileInfo(path).fileName().startsWith(QLatin1Char('.')));
        }
    }
}

// n = 0 returns the name as it is; higher numbers go in front of the extension. Too long a result
// is cut to 255 bytes, the usual file name limit on Linux, at the expense of the name and not of
// the number.
void TestUpdateLogic::numberedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("numbered");
    QTest::newRow("the name itself") << "report.pdf" << 0 << "report.pdf";
    QTest::newRow("before the extension") << "report.pdf" << 1 << "report (1).pdf";
    QTest::newRow("dotted version") << "reelvane-1.0.2.4.deb" << 12 << "reelvane-1.0.2.4 (12).deb";
    // .tar.gz is kept together as one extension; splitting at the last dot would give "setup.tar
    // (2).gz".
    QTest::newRow("tar archive") << "setup.tar.gz" << 2 << "setup (2).tar.gz";
    QTest::newRow("no extension") << "reelvane-update" << 3 << "reelvane-update (3)";
    const QString longBase = QString(200, QChar(0x00fc)); // 400 bytes in UTF-8
    // " (1)" and ".run" take 8 of the 255 bytes, leaving 247. Each ü needs 2, so 123 of them fit
    // and fill 246; the odd byte stays unused, as half a character would be invalid UTF-8.
    QTest::newRow("shortened by whole characters")
        << longBase + QStringLiteral(".run") << 1 << QString(123, QChar(0x00fc)) + QStringLiteral(" (1).run");
    // Here the extension alone is over the limit, so it cannot be kept whole. The name is cut to
    // 251 bytes and the 4 of " (1)" bring it to exactly 255.
    const QString longExtension = QStringLiteral("a.") + QString(300, QLatin1Char('x'));
    QTest::newRow("overlong extension shortened with the base")
        << longExtension << 1 << longExtension.left(251) + QStringLiteral(" (1)");
}

void TestUpdateLogic::numberedName()
{
    QFETCH(QString, name);
    QFETCH(int, n);
    const QString numbered = numberedFileName(name, n);
    QTEST(numbered, "numbered");
    // Measured in UTF-8 bytes because the limit applies to those: 200 ü are 200 characters to
    // QString but 400 bytes on disk.
    QVERIFY(numbered.toUtf8().size() <= 255);
}

// Covers checking a file, checking bytes in memory and decoding the signature file. Both key pairs
// share one folder, and release still signs after other has been created, so the second must not
// disturb the first.
void TestUpdateLogic::signature()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Ed25519TestKey release(dir.path());
    Ed25519TestKey other(dir.path());
    QVERIFY2(release.isValid(), qPrintable(release.error()));
    QVERIFY2(other.isValid(), qPrintable(other.error()));

    const QByteArray installer = "#!/bin/sh\necho installer\n" + QByteArray(5000, 'z');
    const QString path = dir.filePath(QStringLiteral("setup.run"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(installer);
    // Closing flushes the buffered bytes; verification opens the file by its path and would
    // otherwise read it incomplete.
    file.close();
    const QByteArray sig = release.sign(installer);
    QCOMPARE(sig.size(), 64);

    QString why;
    QVERIFY2(verifyInstallerSignature(path, sig, {release.publicKey()}, &why), qPrintable(why));
    // Any of several trusted keys will do.
    QVERIFY(verifyInstallerSignature(path, sig, {other.publicKey(), release.publicKey()}, &why));
    // Wrong key, no key, a flipped bit in the signature or in the file.
    QVERIFY(!verifyInstallerSignature(path, sig, {other.publicKey()}, &why));
    QVERIFY(!verifyInstallerSignature(path, sig, {}, &why));
    // An empty key list must be refused with a message of its own, so a missing configuration can
    // be told from a signature that does not fit.
    QVERIFY(why.contains(QStringLiteral("no trusted")));
    QByteArray flipped = sig;
    // Changes a single bit and keeps the length at 64, so the refusal comes from the signature
    // check and not from the size.
    flipped[10] = char(flipped[10] ^ 1);
    QVERIFY(!verifyInstallerSignature(path, flipped, {release.publicKey()}, &why));
    QVERIFY(!verifyEd25519(installer + "x", sig, {release.publicKey()}, &why));
    QVERIFY(verifyEd25519(installer, sig, {release.publicKey()}, &why));
    // A file that cannot be read counts as not verified.
    QVERIFY(!verifyInstallerSignature(dir.filePath(QStringLiteral("missing")), sig, {release.publicKey()}, &why));

    // The signature file: raw bytes or base64 text, nothing else.
    QCOMPARE(decodeInstallerSignature(sig), sig);
    // 64 bytes make 88 base64 characters, so the text form cannot be mistaken for a raw signature
    // by its length.
    QCOMPARE(decodeInstallerSignature(sig.toBase64() + "\n"), sig);
    // One byte short of a signature. Unusable input is reported as an empty result.
    QVERIFY(decodeInstallerSignature(sig.left(63)).isEmpty());
    QVERIFY(decodeInstallerSignature("<html>404</html>").isEmpty());
}

// ".sig" goes after the complete address once the fragment is gone, not after the path, so with a
// query it ends up behind the last value: v=2 becomes v=2.sig.
void TestUpdateLogic::signatureAddress_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<QString>("signature");
    QTest::newRow("plain path") << "https://h/d/setup.run" << "https://h/d/setup.run.sig";
    QTest::newRow("query kept, .sig at the very end")
        << "https://h/get?file=setup.run&v=2" << "https://h/get?file=setup.run&v=2.sig";
    QTest::newRow("fragment dropped") << "https://h/setup.run#latest" << "https://h/setup.run.sig";
    // Decoding %26 would turn it into a & and split one query value into two parameters, so the
    // escapes must come through untouched.
    QTest::newRow("escapes kept") << "https://h/a%20b/setup.run?n=x%26y" << "https://h/a%20b/setup.run?n=x%26y.sig";
    QTest::newRow("port and loopback") << "http://127.0.0.1:8080/s.deb" << "http://127.0.0.1:8080/s.deb.sig";
}

// Compares the fully encoded form, as the default text of a QUrl may show escapes decoded and hide
// a difference.
void TestUpdateLogic::signatureAddress()
{
    QFETCH(QString, installer);
    QFETCH(QString, signature);
    QCOMPARE(installerSignatureUrl(installer).toString(QUrl::FullyEncoded), signature);
}

// Runs on QCoreApplication, so no display is needed. The .moc include after it is required because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestUpdateLogic)
#include "test_update_logic.moc"
