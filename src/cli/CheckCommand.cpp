// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckCommand.h"

#include "Console.h"
#include "JsonValues.h"
#include "run/OutcomeCodeList.h"
#include "LocalizedStrings.h"
#include "intake/SourceFileCheck.h"
#include "platform/EncoderLocator.h"
#include "provenance/OutputIndex.h"
#include "provenance/PriorOutputs.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

namespace {
const char *const kStateWords[] = {"converted", "not-converted", "output-missing", "output-changed", "unreadable"};
}

CheckCommand::CheckCommand(QStringList files, QString outputFolder, bool json, QObject *parent)
    : QObject(parent), m_files(std::move(files)), m_folder(std::move(outputFolder)), m_json(json)
{
}

CheckCommand::~CheckCommand()
{
    delete m_search;
}

void CheckCommand::start()
{
    if (m_folder.isEmpty()) {
        QTimer::singleShot(0, this, &CheckCommand::nextClip);
        return;
    }
    // Once for all clips: every file of the folder the index does not know as it is now.
    m_search = new PriorOutputs(QString(), m_folder, EncoderLocator::encoderPath(), PriorOutputs::Scan::Folder, this);
    connect(m_search, &PriorOutputs::found, this, [this] {
        m_search->deleteLater();
        nextClip();
    });
    m_search->start();
}

void CheckCommand::interrupt(int signalNumber)
{
    if (m_finished || m_signal)
        return;
    m_signal = signalNumber;
    if (m_search)
        m_search->cancel();
    QTimer::singleShot(0, this, &CheckCommand::finish);
}

void CheckCommand::nextClip()
{
    if (m_finished || m_signal)
        return;
    if (m_next >= m_files.size()) {
        finish();
        return;
    }
    const QString path = SourceFileCheck::absoluteSource(m_files.at(m_next++));
    const QString problem = SourceFileCheck::problem(path);
    QString fingerprint;
    if (problem.isEmpty())
        fingerprint = OutputIndex().sourceFingerprint(path);
    if (!problem.isEmpty() || fingerprint.isEmpty()) {
        report(path, State::Unreadable, QString(),
               problem.isEmpty() ? getLocalString("IDS_TXT_SOURCE_NOT_READABLE") : problem);
        QTimer::singleShot(0, this, &CheckCommand::nextClip);
        return;
    }
    m_search = new PriorOutputs(fingerprint, m_folder, EncoderLocator::encoderPath(), PriorOutputs::Scan::IndexOnly, this);
    connect(m_search, &PriorOutputs::found, this, [this, path](const PriorOutputs::Finding &f) {
        m_search->deleteLater();
        static const State states[] = {State::NotConverted, State::Converted, State::Missing, State::Changed};
        report(path, states[int(f.state)], f.output, f.detail);
        nextClip();
    });
    m_search->start();
}

void CheckCommand::report(const QString &path, State state, const QString &output, const QString &detail)
{
    ++m_counts[int(state)];
    QString text;
    switch (state) {
    case State::Converted: text = getLocalString("IDS_CLI_CHECK_CONVERTED").arg(output); break;
    case State::NotConverted: text = getLocalString("IDS_CLI_CHECK_NOT_CONVERTED"); break;
    case State::Missing: text = getLocalString("IDS_CLI_CHECK_MISSING").arg(output); break;
    case State::Changed: text = getLocalString("IDS_CLI_CHECK_CHANGED").arg(output); break;
    case State::Unreadable: text = getLocalString("IDS_CLI_REFUSED").arg(detail); break;
    }
    if (!m_json) {
        Console::outLine(QStringLiteral("%1  %2").arg(path, text));
        return;
    }
    QJsonObject o;
    o.insert(QStringLiteral("event"), QStringLiteral("clip"));
    o.insert(QStringLiteral("path"), path);
    o.insert(QStringLiteral("name"), QFileInfo(path).fileName());
    o.insert(QStringLiteral("state"), QLatin1String(kStateWords[int(state)]));
    o.insert(QStringLiteral("output"), output.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(output));
    o.insert(QStringLiteral("reason"), state == State::Converted ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
    o.insert(QStringLiteral("detail"), detail.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(detail));
    Console::outLine(JsonValues::line(o));
}

QJsonObject CheckCommand::summaryObject(const Counts &counts, int exitStatus, const QString &code,
                                        const QString &reason)
{
    using JsonValues::textOrNull;
    QJsonObject o;
    o.insert(QStringLiteral("event"), QStringLiteral("summary"));
    o.insert(QStringLiteral("schema"), JsonValues::kSchema);
    o.insert(QStringLiteral("clips"), counts.clips);
    o.insert(QStringLiteral("converted"), counts.converted);
    o.insert(QStringLiteral("notConverted"), counts.notConverted);
    o.insert(QStringLiteral("outputMissing"), counts.outputMissing);
    o.insert(QStringLiteral("outputChanged"), counts.outputChanged);
    o.insert(QStringLiteral("unreadable"), counts.unreadable);
    o.insert(QStringLiteral("exitStatus"), exitStatus);
    o.insert(QStringLiteral("code"), textOrNull(OutcomeCodeList::listed(code)));
    o.insert(QStringLiteral("reason"), textOrNull(reason));
    return o;
}

void CheckCommand::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    const int clips = int(m_files.size());
    const int status = m_signal ? 128 + m_signal : m_counts[int(State::Converted)] == clips ? 0 : 1;
    if (m_json) {
        Counts counts;
        counts.clips = clips;
        counts.converted = m_counts[int(State::Converted)];
        counts.notConverted = m_counts[int(State::NotConverted)];
        counts.outputMissing = m_counts[int(State::Missing)];
        counts.outputChanged = m_counts[int(State::Changed)];
        counts.unreadable = m_counts[int(State::Unreadable)];
        Console::outLine(JsonValues::line(summaryObject(counts, status)));
    } else {
        Console::outLine(getLocalString("IDS_CLI_CHECK_SUMMARY")
                             .arg(m_counts[int(State::Converted)])
                             .arg(clips)
                             .arg(m_counts[int(State::NotConverted)])
                             .arg(m_counts[int(State::Missing)])
                             .arg(m_counts[int(State::Changed)])
                             .arg(m_counts[int(State::Unreadable)]));
        if (clips > 0 && status == 0)
            Console::outLine(getLocalString("IDS_CLI_CHECK_SAFE"));
    }
    emit finished(status);
}
