// SPDX-License-Identifier: GPL-3.0-or-later
// Every text key the program uses has exactly one message, with a real translation,
// in every language; the placeholders of each translation are the English ones.
// The keys are read from the sources themselves, so a text added anywhere is checked.
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// Compares the translation files, the IDS_ names in the program's sources and the compiled tables
// with one another. readTs turns a language's .ts file into Message records, keysInSources
// collects the names, and placeholders reduces a text to its argument marks so that two languages
// can be compared. One test judges the .ts files by themselves, another follows the keys in use
// through QTranslator, and the last feeds readTs and placeholders known faults. Faults are
// gathered in a list and shown together, so a failing check can name several broken texts at once.
const QString sourceRoot = QStringLiteral(TEST_SOURCE_DIR "/..");
// Each name selects both a .ts file and a .qm resource. "en" must stay in the list, because its
// texts are the ones the placeholders are compared with.
const QStringList languages = {QStringLiteral("en"), QStringLiteral("de")};

// Sources and translations are lists, not single strings, so that a message with two of either, or
// none, is recorded as it stands and can be reported.
struct Message {
    QStringList sources;
    QStringList translations;
    QString translationType; // "unfinished", "vanished", "obsolete" or empty
    qint64 line = 0;
};

struct TsFile {
    QList<Message> messages;
    QString error;
};

// Reads the file as a stream, with one message open at a time. An empty error means the file was
// read to its end; after a parse error the messages found so far are still returned.
TsFile readTs(const QString &path)
{
    TsFile ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ts.error = file.errorString();
        return ts;
    }
    QXmlStreamReader xml(&file);
    Message *message = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            ts.messages.append(Message{});
            // Append may move the list's elements, but the pointer is taken anew after each
            // append, so it refers to the current last message.
            message = &ts.messages.last();
            message->line = xml.lineNumber();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            message = nullptr;
        } else if (message && xml.isStartElement() && xml.name() == QLatin1String("source")) {
            message->sources << xml.readElementText();
        } else if (message && xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            // The attribute has to be read first: readElementText moves the reader on to the end
            // tag, where the attributes are no longer available.
            message->translationType = xml.attributes().value(QLatin1String("type")).toString();
            // A child element inside the translation, such as a plural form, makes readElementText
            // raise an error, which ends the loop and shows up in ts.error.
            message->translations << xml.readElementText();
        }
    }
    if (xml.hasError())
        ts.error = QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber());
    return ts;
}

QString tsPath(const QString &language)
{
    return sourceRoot + QStringLiteral("/resources/i18n/reelvane_%1.ts").arg(language);
}

// Every IDS_ key named in the program's sources and forms, with a file that names it.
QMap<QString, QString> keysInSources()
{
    // The last character may not be an underscore, so a bare IDS_ gives no match and a prefix such
    // as IDS_TXT_ is taken as IDS_TXT.
    static const QRegularExpression key(QStringLiteral("\\bIDS_[A-Z0-9_]*[A-Z0-9]"));
    QMap<QString, QString> keys;
    QDirIterator it(sourceRoot + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // A key named in several files keeps the last one visited. The path is cut after the root
        // and its slash, so it starts with src/.
        for (auto match = key.globalMatch(text); match.hasNext();)
            keys.insert(match.next().captured(), path.mid(sourceRoot.size() + 1));
    }
    return keys;
}

// The distinct %1, %2 ... (and %n) of a text, in order.
QStringList placeholders(const QString &text)
{
    // %L1 is the localised form of %1 and counts as the same mark, since only the part after the
    // optional L is captured.
    static const QRegularExpression mark(QStringLiteral("%L?(\\d+|n)"));
    QSet<QString> seen;
    for (auto match = mark.globalMatch(text); match.hasNext();)
        seen.insert(QLatin1Char('%') + match.next().captured(1));
    QStringList list(seen.begin(), seen.end());
    // A set has no fixed order, so sorting is what makes two lists comparable. The order is by
    // characters, with %10 before %2, which is the same for both sides.
    list.sort();
    return list;
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void everyMessageIsWhole_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : languages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void everyMessageIsWhole()
    {
        QFETCH(QString, language);
        const TsFile ts = readTs(tsPath(language));
        QVERIFY2(ts.error.isEmpty(), qPrintable(ts.error));
        // Guards against an empty pass: with no messages the loops below would find no faults.
        QVERIFY(ts.messages.size() > 100);
        QStringList faults;
        QMap<QString, int> count;
        for (const Message &m : ts.messages) {
            const QString where = QStringLiteral("line %1").arg(m.line);
            if (m.sources.size() != 1 || m.translations.size() != 1) {
                faults << QStringLiteral("%1: %2 sources, %3 translations (%4)")
                              .arg(where).arg(m.sources.size()).arg(m.translations.size())
                              .arg(m.sources.join(QLatin1Char(',')));
                continue;
            }
            ++count[m.sources.first()];
            if (m.translations.first().trimmed().isEmpty())
                faults << QStringLiteral("%1: %2 has an empty translation").arg(where, m.sources.first());
            if (!m.translationType.isEmpty())
                faults << QStringLiteral("%1: %2 is marked %3 (not compiled)").arg(where, m.sources.first(), m.translationType);
        }
        for (auto it = count.cbegin(); it != count.cend(); ++it) {
            if (it.value() > 1)
                faults << QStringLiteral("%1 has %2 messages").arg(it.key()).arg(it.value());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Each key of the sources resolves, through the compiled tables the program loads,
    // to a text that is not the key, with the English placeholders.
    void everyKeyInUseIsTranslated()
    {
        const QMap<QString, QString> keys = keysInSources();
        QVERIFY(keys.size() > 100);
        QMap<QString, QMap<QString, QString>> texts; // language -> key -> text
        for (const QString &language : languages) {
            QTranslator translator;
            QVERIFY2(translator.load(QStringLiteral(":/i18n/reelvane_%1.qm").arg(language)),
                     qPrintable(language));
            // Counts how often a key is named as a source. An absent key gives 0 and a doubled one
            // 2; both are left out of texts and reported in the second loop.
            QMap<QString, int> messages;
            for (const Message &m : readTs(tsPath(language)).messages)
                for (const QString &source : m.sources)
                    ++messages[source];
            for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
                // The key pattern admits only ASCII characters, so Latin-1 keeps the key
                // unchanged. The array must live through the translate call, which takes a bare
                // pointer.
                const QByteArray key = it.key().toLatin1();
                if (messages.value(it.key()) != 1)
                    continue; // reported below
                texts[language][it.key()] = translator.translate("LocalizedStrings", key.constData());
            }
            QStringList faults;
            for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
                const int n = messages.value(it.key());
                const QString text = texts[language].value(it.key());
                if (n != 1)
                    faults << QStringLiteral("%1 (%2): %3 messages").arg(it.key(), it.value()).arg(n);
                else if (text.isEmpty() || text == it.key())
                    faults << QStringLiteral("%1 (%2): not in the compiled table").arg(it.key(), it.value());
            }
            // A failure leaves the test here, so the placeholder comparison runs only when the
            // keys in use have a text in both languages.
            QVERIFY2(faults.isEmpty(), qPrintable(language + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
        }
        QStringList faults;
        for (auto it = texts[QStringLiteral("en")].cbegin(); it != texts[QStringLiteral("en")].cend(); ++it) {
            const QStringList english = placeholders(it.value());
            for (const QString &language : languages) {
                const QStringList other = placeholders(texts[language].value(it.key()));
                // Order in the sentence does not matter: "%1 of %2" and "%2 von %1" both give %1,
                // %2. A dropped or renumbered mark makes the lists differ.
                if (other != english)
                    faults << QStringLiteral("%1 (%2): %3 against English %4")
                                  .arg(it.key(), language, other.join(QLatin1Char(' ')),
                                       english.join(QLatin1Char(' ')));
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The check itself: a message holding two keys, a lost placeholder and an
    // unfinished text are each seen.
    void checkSeesTheFaults()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TS version=\"2.1\" language=\"de\"><context>"
                   "<name>LocalizedStrings</name>"
                   "<message><source>IDS_A</source><translation>%1 a</translation>"
                   "<source>IDS_B</source><translation>b %1</translation></message>"
                   "<message><source>IDS_C</source><translation type=\"unfinished\">c</translation></message>"
                   "</context></TS>\n");
        // Closing writes the buffered bytes out, so readTs, which opens the file by name, sees the
        // whole document. The file itself stays until the object is destroyed.
        file.close();
        const TsFile ts = readTs(file.fileName());
        QVERIFY(ts.error.isEmpty());
        QCOMPARE(ts.messages.size(), 2);
        QCOMPARE(ts.messages.at(0).sources, QStringList({QStringLiteral("IDS_A"), QStringLiteral("IDS_B")}));
        QCOMPARE(ts.messages.at(1).translationType, QStringLiteral("unfinished"));
        QCOMPARE(placeholders(QStringLiteral("%2 of %1, %1 again")), QStringList({QStringLiteral("%1"), QStringLiteral("%2")}));
        QVERIFY(placeholders(QStringLiteral("%1 s of %2 s")) != placeholders(QStringLiteral("%1 s von %3 s")));
    }
};

QTEST_GUILESS_MAIN(TranslationsTest)
#include "test_translations.moc"
