// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged recordings in the window's engine, with the real encoder: the
// question that asks what to do (salvage, skip, stop) and its apply-to-all
// box, the row of a salvaged output, and the Preferences row that answers
// the question for good.

#include "EngineHarness.h"
#include "LocalizedStrings.h"
#include "MediaCheck.h"
#include "PreferencesDialog.h"
#include "TestSupport.h"
#include "WindowHarness.h"
#include "WindowRun.h"
#include "engine/DamagedSources.h"
#include "run/ConversionsSetting.h"

#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

using namespace TestSupport;

namespace {
double durationOf(const QString &path)
{
    return probeJson(path).value("format").toObject().value("duration").toString().toDouble();
}

// "Converted with decoding errors: 6.1 s of 10 s": the seconds said, or -1.
double salvagedSeconds(const QString &rowText)
{
    const QString pattern = QRegularExpression::escape(getLocalString("IDS_TXT_STATUS_SALVAGED").arg("XSECONDSX", "10"))
                                .replace("XSECONDSX", "([\\d.]+)");
    const QRegularExpressionMatch m = QRegularExpression("^" + pattern + "$").match(rowText);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}
}

class TestEngineDamaged : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        useScratchHome(m_home.path());
        installTexts();
        useRealEncoder();
    }
    void salvageForAllAsksOnce();
    void skipGoesOnWithTheNext();
    void preferenceAnswersTheQuestion();
    void severalAtOnceKeepTheSalvagedRow();
};

void TestEngineDamaged::salvageForAllAsksOnce()
{
    EngineHarness h;
    const qint32 cut = h.addClip(fixture("damaged_cut.MP4")).record.id;
    const qint32 sector = h.addClip(fixture("damaged_sector.MP4")).record.id;
    h.prompter.push(DamagedSourcesChoice::kSalvageCode, true); // for all files
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(120000));

    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_DAMAGED")), 1);
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_ERROR")), 0);
    const QStringList question = h.prompter.asked.at(0);
    const QStringList message = question.at(0).split('\n');
    QCOMPARE(message.value(1), QStringLiteral("damaged_cut.MP4"));
    QVERIFY2(QRegularExpression("^" + getLocalString("IDS_TXT_DECODING_ERRORS_AT").arg("0:0[3-9]") + "$")
                 .match(message.value(2)).hasMatch(),
             qPrintable(message.value(2)));
    QCOMPARE(question.mid(1), (QStringList{getLocalString("IDS_BTN_POPUP_SALVAGE"), getLocalString("IDS_BTN_POPUP_SKIP"),
                                           getLocalString("IDS_BTN_STOP"), getLocalString("IDS_TXT_POPUP_DOFORERROR")}));

    // Both outputs are there, as far as their sources decode; their rows stay
    // in the table after the summary and say so, never a plain "Converted".
    const struct { qint32 id; double low, high; } expected[] = {{cut, 4.0, 8.0}, {sector, 9.5, 10.5}};
    for (const auto &e : expected) {
        const int row = h.rowOf(e.id);
        QVERIFY(row >= 0);
        QCOMPARE(h.status(row), STATCO);
        const QString output = h.record(row).path;
        QCOMPARE(streamField(probeJson(output), "video", "codec_name"), QStringLiteral("h264"));
        const double seconds = durationOf(output);
        QVERIFY2(seconds >= e.low && seconds <= e.high, qPrintable(QString::number(seconds)));
        const double said = salvagedSeconds(h.record(row).progress);
        QVERIFY2(std::abs(said - seconds) < 0.3, qPrintable(h.record(row).progress));
    }
    QCOMPARE(h.outputFiles().size(), 2);
}

void TestEngineDamaged::skipGoesOnWithTheNext()
{
    EngineHarness h;
    const qint32 damaged = h.addClip(fixture("damaged_sector.MP4")).record.id;
    const qint32 good = h.addClip(fixture("hevc_640x480.MP4")).record.id;
    h.prompter.push(DamagedSourcesChoice::kSkipCode);
    h.prompter.push(1000); // summary
    h.engine->convert();
    QVERIFY(h.waitForRunEnd(120000));
    QCOMPARE(countAsked(h.prompter, getLocalString("IDS_TXT_POPUP_DAMAGED")), 1);
    const int row = h.rowOf(damaged);
    QCOMPARE(h.status(row), STATWT);
    const QString failed = h.jobs.at(row).progress.failureText;
    const QString prefix = getLocalString("IDS_TXT_STATUS_FAILED_REASON")
                               .arg(getLocalString("IDS_TXT_REASON_DAMAGED").arg(getLocalString("IDS_TXT_DECODING_ERRORS_AT").arg("0:")));
    QVERIFY2(failed.startsWith(prefix.left(prefix.size() - 1)), qPrintable(failed)); // up to the seconds and ")"
    QCOMPARE(h.engine->failureOf(damaged)->kind, FailureKind::DamagedSource);
    QCOMPARE(h.rowOf(good), -1); // converted, and taken out of the table by the summary
    QCOMPARE(h.outputFiles(), QStringList{"hevc_640x480_HQ_640x480.mp4"});
}

// The window's Preferences row stores the standing answer; the engine takes
// it without asking.
void TestEngineDamaged::preferenceAnswersTheQuestion()
{
    QSettings().setValue(DamagedSourcesChoice::kSettingsKey, QStringLiteral("no such word"));
    QTemporaryDir docs;
    WindowHarness w(docs.path());
    w.app.showPreferences();
    auto *combo = w.app.preferences()->findChild<QComboBox *>(DamagedSourcesChoice::kSettingsKey);
    QVERIFY(combo);
    QCOMPARE(combo->currentData().toString(), QStringLiteral("ask")); // an unknown word reads as ask
    QCOMPARE(combo->count(), 4);
    const int salvage = combo->findData(QStringLiteral("salvage"));
    QVERIFY(salvage >= 0);
    combo->setCurrentIndex(salvage);
    emit combo->activated(salvage);
    QCOMPARE(DamagedSourcesChoice::fromSettings(), DamagedSources::Salvage);
    w.app.preferences()->close();

    const qint32 id = w.addClip(fixture("damaged_cut.MP4"));
    w.prompter.push(1000); // summary
    w.convert();
    QVERIFY(w.waitForRunEnd(120000));
    QCOMPARE(countAsked(w.prompter, getLocalString("IDS_TXT_POPUP_DAMAGED")), 0);
    const int row = w.app.fileInfoArr().indexOfId(id);
    QVERIFY(row >= 0);
    const FileInfo &record = w.app.fileInfoArr().at(row).record;
    QCOMPARE(record.status, STATCO);
    QVERIFY2(salvagedSeconds(record.progress) > 0, qPrintable(record.progress));
    // The status cell is narrow: its tooltip holds the whole text.
    QCOMPARE(w.app.tableModel()->index(row, JobTableModel::ColProgress).data(Qt::ToolTipRole).toString(), record.progress);
    QVERIFY(std::abs(durationOf(record.path) - salvagedSeconds(record.progress)) < 0.3);
    QSettings().remove(DamagedSourcesChoice::kSettingsKey);
}

// Two files at once (the run scheduler): the standing answer reaches every
// slot, and the salvaged row stays after the run while the good one goes.
void TestEngineDamaged::severalAtOnceKeepTheSalvagedRow()
{
    QSettings().setValue(DamagedSourcesChoice::kSettingsKey, QStringLiteral("salvage"));
    QSettings().setValue(QLatin1String(ConversionsSetting::kKey), 2);
    QTemporaryDir docs;
    WindowHarness w(docs.path());
    const qint32 damaged = w.addClip(fixture("damaged_sector.MP4"));
    const qint32 good = w.addClip(fixture("hevc_640x480.MP4"));
    w.prompter.push(1000); // summary
    w.convert();
    QVERIFY(QTest::qWaitFor([&] { return w.app.windowRun()->isRunning(); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return !w.app.windowRun()->isRunning() && w.prompter.asked.size() > 0; }, 120000));
    QCOMPARE(countAsked(w.prompter, getLocalString("IDS_TXT_POPUP_DAMAGED")), 0);
    QCOMPARE(w.app.fileInfoArr().indexOfId(good), -1);
    const int row = w.app.fileInfoArr().indexOfId(damaged);
    QVERIFY(row >= 0);
    const FileInfo &record = w.app.fileInfoArr().at(row).record;
    QCOMPARE(record.status, STATCO);
    const double said = salvagedSeconds(record.progress);
    QVERIFY2(said >= 9.5, qPrintable(record.progress));
    QVERIFY(std::abs(durationOf(record.path) - said) < 0.3);
    QSettings().remove(DamagedSourcesChoice::kSettingsKey);
    QSettings().remove(QLatin1String(ConversionsSetting::kKey));
}

QTEST_MAIN(TestEngineDamaged)
#include "test_engine_damaged.moc"
