// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckCommand.h"

#include "Console.h"
#include "JsonValues.h"
#include "run/OutcomeCodeList.h"
#include "LocalizedStrings.h"
#include "intake/SourceFileCheck.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

namespace {
using State = ClipCheck::State;
// Indexed by the numeric value of the state, so the order must match the enum. These words go into
// the JSON output, where they are the "state" of a clip.
const char *const kStateWords[] = {"converted", "not-converted", "output-missing", "output-changed",
                                   "salvaged", "source-changed", "unreadable"};
}

// Every file gets a place in the findings from the start, empty until its verdict is known. That
// lets checks finish in any order while the report keeps the order of the files.
CheckCommand::CheckCommand(QStringList files, QString outputFolder, bool json, bool thorough, QObject *parent)
    : QObject(parent), m_files(std::move(files)), m_folder(std::move(outputFolder)), m_json(json), m_thorough(thorough)
{
    m_findings.resize(m_files.size());
    m_slots = std::max(1, QThread::idealThreadCount());
}

// Deletes checks still under way while the members their callbacks use still exist. A pointer
// whose check is already gone is null, and deleting null does nothing.
CheckCommand::~CheckCommand()
{
    for (const QPointer<ClipCheck> &c : std::as_const(m_checks))
        delete c;
}

// The first checks start from the event loop, so finished() is not emitted inside this call, even
// when the file list is empty.
void CheckCommand::start()
{
    // Once for all clips: which file of the folder names which clip.
    if (!m_folder.isEmpty())
        m_folderFiles = std::make_shared<const ClipCheck::FolderFiles>(ClipCheck::scan(m_folder));
    QTimer::singleShot(0, this, &CheckCommand::startMore);
}

// Only the first signal counts, and none after the end. The signal is stored before the checks are
// cancelled, so a check that reports back meanwhile neither starts another nor ends the run as a
// normal one.
void CheckCommand::interrupt(int signalNumber)
{
    if (m_finished || m_signal)
        return;
    m_signal = signalNumber;
    for (const QPointer<ClipCheck> &c : std::as_const(m_checks))
        if (c)
            c->cancel();
    QTimer::singleShot(0, this, &CheckCommand::finish);
}

// Fills the free slots with checks, in file order. It runs at the start and again whenever a check
// ends, so at most m_slots checks are under way.
void CheckCommand::startMore()
{
    while (!m_finished && !m_signal && m_running < m_slots && m_next < m_files.size()) {
        const int number = m_next++;
        const QString path = SourceFileCheck::absoluteSource(m_files.at(number));
        const QString problem = SourceFileCheck::problem(path);
        if (!problem.isEmpty()) {
            // A file that cannot be checked gets its verdict here and takes no slot, so the loop
            // goes straight on to the next one.
            m_findings[number] = ClipCheck::Finding{State::Unreadable, {}, problem};
            continue;
        }
        auto *check = new ClipCheck(path, m_folder, m_folderFiles, m_thorough, this);
        m_checks.append(check);
        ++m_running;
        // The check is the sender of this signal and still on the call stack, hence deleteLater().
        // The running count must drop before startMore(), or the freed slot would not be seen.
        connect(check, &ClipCheck::found, this, [this, number, check](const ClipCheck::Finding &f) {
            check->deleteLater();
            m_checks.removeAll(check);
            --m_running;
            m_findings[number] = f;
            reportReady();
            startMore();
        });
        check->start();
    }
    reportReady();
}

// Prints verdicts strictly in file order and stops at the first gap. If files 0 and 2 are done,
// only 0 is printed; once 1 arrives, 1 and 2 follow together.
void CheckCommand::reportReady()
{
    while (!m_finished && m_reported < m_findings.size() && m_findings.at(m_reported)) {
        const int number = m_reported++;
        report(SourceFileCheck::absoluteSource(m_files.at(number)), *m_findings.at(number));
    }
    // After a signal the end is left to the finish() that interrupt() has queued.
    if (!m_finished && !m_signal && m_reported == m_findings.size())
        finish();
}

void CheckCommand::report(const QString &path, const ClipCheck::Finding &f)
{
    // Counted when reported, not when found. After an interruption the counts can therefore add up
    // to less than the number of clips.
    ++m_counts[int(f.state)];
    QString text;
    switch (f.state) {
    case State::Converted: text = getLocalString("IDS_CLI_CHECK_CONVERTED").arg(f.output); break;
    case State::NotConverted: text = getLocalString("IDS_CLI_CHECK_NOT_CONVERTED"); break;
    case State::Missing: text = getLocalString("IDS_CLI_CHECK_MISSING").arg(f.output); break;
    case State::Changed: text = getLocalString("IDS_CLI_CHECK_CHANGED").arg(f.output); break;
    case State::Salvaged: text = getLocalString("IDS_CLI_CHECK_SALVAGED").arg(f.output); break;
    case State::SourceChanged: text = getLocalString("IDS_CLI_CHECK_SOURCE_CHANGED").arg(f.output); break;
    case State::Unreadable: text = getLocalString("IDS_CLI_REFUSED").arg(f.detail); break;
    }
    if (!m_json) {
        // Why an output does not count, after its name.
        if (!f.detail.isEmpty() && f.state != State::Unreadable && f.state != State::Converted)
            text += QStringLiteral(" (%1)").arg(f.detail);
        Console::outLine(QStringLiteral("%1  %2").arg(path, text));
        return;
    }
    QJsonObject o;
    o.insert(QStringLiteral("event"), QStringLiteral("clip"));
    o.insert(QStringLiteral("path"), path);
    o.insert(QStringLiteral("name"), QFileInfo(path).fileName());
    o.insert(QStringLiteral("state"), QLatin1String(kStateWords[int(f.state)]));
    o.insert(QStringLiteral("output"), f.output.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(f.output));
    // For clips that are not converted the reason is the same localized sentence as in text mode,
    // but without the detail in brackets, which has its own key.
    o.insert(QStringLiteral("reason"), f.state == State::Converted ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
    o.insert(QStringLiteral("detail"), f.detail.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(f.detail));
    Console::outLine(JsonValues::line(o));
}

// Works from its arguments alone and reads no member, so the caller must supply finished totals.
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
    o.insert(QStringLiteral("salvaged"), counts.salvaged);
    o.insert(QStringLiteral("sourceChanged"), counts.sourceChanged);
    o.insert(QStringLiteral("unreadable"), counts.unreadable);
    o.insert(QStringLiteral("thorough"), counts.thorough);
    o.insert(QStringLiteral("exitStatus"), exitStatus);
    o.insert(QStringLiteral("code"), textOrNull(OutcomeCodeList::listed(code)));
    o.insert(QStringLiteral("reason"), textOrNull(reason));
    return o;
}

// Can be reached from the last report and from a queued interruption. The flag lets only the first
// through, so there is one summary and one finished() signal.
void CheckCommand::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    const int clips = int(m_files.size());
    const int converted = m_counts[int(State::Converted)];
    // An interruption gives 128 plus the signal number, e.g. 130 for SIGINT. Otherwise 0 needs
    // every clip converted: 9 of 10 gives 1, and a salvaged clip does not count as converted. An
    // empty list gives 0.
    const int status = m_signal ? 128 + m_signal : converted == clips ? 0 : 1;
    if (m_json) {
        Counts counts;
        counts.clips = clips;
        counts.converted = converted;
        counts.notConverted = m_counts[int(State::NotConverted)];
        counts.outputMissing = m_counts[int(State::Missing)];
        counts.outputChanged = m_counts[int(State::Changed)];
        counts.salvaged = m_counts[int(State::Salvaged)];
        counts.sourceChanged = m_counts[int(State::SourceChanged)];
        counts.unreadable = m_counts[int(State::Unreadable)];
        counts.thorough = m_thorough;
        Console::outLine(JsonValues::line(summaryObject(counts, status)));
    } else {
        // Each arg() fills the lowest numbered marker left, so the order here must match the
        // markers of the localized text.
        Console::outLine(getLocalString("IDS_CLI_CHECK_SUMMARY")
                             .arg(converted)
                             .arg(clips)
                             .arg(m_counts[int(State::NotConverted)])
                             .arg(m_counts[int(State::Missing)])
                             .arg(m_counts[int(State::Changed)])
                             .arg(m_counts[int(State::Unreadable)]));
        // These two states are missing from the line above, so they get a line of their own when
        // either occurred.
        const int salvaged = m_counts[int(State::Salvaged)], sourceChanged = m_counts[int(State::SourceChanged)];
        if (salvaged || sourceChanged)
            Console::outLine(getLocalString("IDS_CLI_CHECK_SUMMARY_MORE").arg(salvaged).arg(sourceChanged));
        // An empty list also ends with status 0, but must not claim anything about clips.
        if (clips > 0 && status == 0)
            Console::outLine(getLocalString(m_thorough ? "IDS_CLI_CHECK_SAFE_THOROUGH" : "IDS_CLI_CHECK_SAFE"));
    }
    emit finished(status);
}
