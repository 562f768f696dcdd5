// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnginePrompts.h"

#include "LocalizedStrings.h"
#include "RunState.h"

namespace {
// Turns each situation of a run that needs the user into one typed Question, passes it to the
// prompter and returns the answered Choice, or nothing for a notice. The questions that can come
// up again for other files go through askForAll, which also writes the answer into the shared run
// state; the others ask the prompter directly and leave that state alone. Nothing here reads a
// remembered answer back, so a caller that wants to honour "for all files" has to look at the run
// state before it calls.
QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('\n'));
}

// Sets only these four fields. The note, the details and the offer "for all files" keep their
// defaults unless the caller changes the returned Question before asking.
Question question(QuestionKind kind, const QString &file, const QString &message, QList<Choice> choices)
{
    Question q;
    q.kind = kind;
    q.file = file;
    q.message = message;
    q.choices = std::move(choices);
    return q;
}
}

// Each call asks, even when flag is already set. flag and stored are references into the run
// state, so the answer outlives the call.
Choice EnginePrompts::askForAll(Question q, bool &flag, Choice &stored)
{
    q.offersForAll = true;
    const Answer answer = m_prompter.ask(q);
    // An unticked answer clears an earlier tick but leaves the old stored choice in place, so
    // stored counts only while flag is true. Skip with the tick gives true/Skip; a later Replace
    // without it returns Replace and leaves false/Skip.
    flag = answer.forAll;
    if (answer.forAll)
        stored = answer.choice;
    return answer.choice;
}

Choice EnginePrompts::popUpforReplaceSkipDuplicateCancel(const QString &outputPath)
{
    // Each kind of question has its own flag and stored choice, so a "for all files" given for
    // name conflicts does not answer encoder errors or damaged sources.
    return askForAll(question(QuestionKind::NameConflict, outputPath,
                              lines({getLocalString("IDS_TXT_POPUP_SAMENAME"), outputPath}),
                              {Choice::Cancel, Choice::KeepBoth, Choice::Skip, Choice::Replace}),
                     m_state.checkStatusForFileConflict, m_state.resultStoredForConflict);
}

Choice EnginePrompts::popUpforConversionError(const QString &fileName, const Prompter::Extras &extras)
{
    // Kept in a variable because the extras must be in the Question before askForAll passes it on.
    Question q = question(QuestionKind::EncoderError, fileName,
                          lines({getLocalString("IDS_TXT_POPUP_ERROR"), getLocalString("IDS_TXT_POPUP_WANTTOSKIP"),
                                 fileName}),
                          {Choice::Stop, Choice::Skip});
    q.note = extras.note;
    q.details = extras.details;
    return askForAll(q, m_state.checkStatusForConversionError, m_state.resultStoredForConversionError);
}

Choice EnginePrompts::popUpforDamagedSource(const QString &fileName, const QString &where)
{
    return askForAll(question(QuestionKind::DamagedSource, fileName,
                              lines({getLocalString("IDS_TXT_POPUP_DAMAGED"), fileName, where}),
                              {Choice::Salvage, Choice::Skip, Choice::Stop}),
                     m_state.checkStatusForDamagedSource, m_state.resultStoredForDamagedSource);
}

Choice EnginePrompts::sourceUnavailable(const QString &sourcePath)
{
    // Only the choice is taken from the answer; a "for all" in it would be dropped, so the
    // question comes up again for the next source.
    return m_prompter
        .ask(question(QuestionKind::SourceUnavailable, sourcePath, getLocalString("IDS_TXT_POPUP_SOURCE_UNAVAILABLE"),
                      {Choice::Skip, Choice::TryAgain}))
        .choice;
}

Choice EnginePrompts::unexpectedRemove(const QString &sourcePath)
{
    return m_prompter
        .ask(question(QuestionKind::UnexpectedRemove, sourcePath, getLocalString("IDS_TXT_POPUP_UNEXPECTEDREMOVE"),
                      {Choice::Ok, Choice::TryAgain}))
        .choice;
}

Choice EnginePrompts::runSummary(const RunSummaryCounts &counts)
{
    // The summary concerns the whole run, so its file is empty.
    return m_prompter
        .ask(question(QuestionKind::Summary, QString(), RunSummaryText::message(counts), {Choice::Ok, Choice::OpenFolder}))
        .choice;
}

Choice EnginePrompts::stopConfirmation(const QStringList &files)
{
    // Which files lose what has been converted of them (their partial outputs), not their sources.
    const QString whatGoes = files.isEmpty() ? getLocalString("IDS_TXT_POPUP_STOPCONVERTING2")
                                             : getLocalString("IDS_TXT_POPUP_STOPCONVERTING_FILES").arg(files.join(QStringLiteral(", ")));
    // The names go into one sentence, separated by commas, while the file field stays empty
    // because the stop is not about a single file.
    return m_prompter
        .ask(question(QuestionKind::StopConfirmation, QString(),
                      lines({getLocalString("IDS_TXT_POPUP_STOPCONVERTING"), whatGoes}), {Choice::Cancel, Choice::Ok}))
        .choice;
}

void EnginePrompts::memoryFull(const QString &sourcePath)
{
    // Ok is the only choice, so the answer is ignored.
    m_prompter.ask(question(QuestionKind::DiskFull, sourcePath,
                            lines({getLocalString("IDS_TXT_POPUP_MEMORYFULL"), getLocalString("IDS_TXT_DATA_NOTCONVERTED")}),
                            {Choice::Ok}));
}

void EnginePrompts::outputFolderGone(const QString &folder)
{
    m_prompter.ask(question(QuestionKind::FolderGone, folder,
                            lines({getLocalString("IDS_TXT_POPUP_OUTFOLDER_GONE"), folder,
                                   getLocalString("IDS_TXT_DATA_NOTCONVERTED")}),
                            {Choice::Ok}));
}

// An empty folder has no name to insert, so it gets a text of its own instead of a sentence with a
// gap.
void EnginePrompts::outputFolderUnavailable(const QString &folder)
{
    // The folder by its name, and how to choose another.
    m_prompter.ask(question(QuestionKind::FolderUnavailable, folder,
                            folder.isEmpty() ? getLocalString("IDS_BTN_POPUP_OUTFLDRUNAVAILABLE")
                                             : getLocalString("IDS_TXT_OUTFOLDER_MISSING").arg(folder),
                            {Choice::Ok}));
}

void EnginePrompts::encoderMissing(const QString &encoderPath)
{
    m_prompter.ask(question(QuestionKind::EncoderMissing, encoderPath,
                            getLocalString("IDS_TXT_ENCODER_MISSING").arg(encoderPath), {Choice::Ok}));
}
