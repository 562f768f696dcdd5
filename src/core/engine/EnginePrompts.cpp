// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnginePrompts.h"

#include "LocalizedStrings.h"
#include "Prompter.h"
#include "RunState.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrompts, "reelvane.engine.prompts")

namespace {
QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('\n'));
}
}

qint64 EnginePrompts::askWithCheckBox(const QString &message, const QStringList &buttons, bool &flag, qint64 &stored,
                                      const Prompter::Extras &extras)
{
    QStringList request{message};
    request << buttons << getLocalString("IDS_TXT_POPUP_DOFORERROR");
    const QStringList answer = extras.note.isEmpty() && extras.details.isEmpty()
        ? m_prompter.popUpMesgWithCheckBox(request)
        : m_prompter.popUpMesgWithCheckBoxAndExtras(request, extras);
    const qint64 code = answer.value(0).toLongLong();
    if (answer.value(1) == QLatin1String("1")) {
        flag = true;
        stored = code;
    } else {
        flag = false;
    }
    return code;
}

qint64 EnginePrompts::popUpforReplaceSkipDuplicateCancel(const QString &outputPath)
{
    return askWithCheckBox(lines({getLocalString("IDS_TXT_POPUP_SAMENAME"), outputPath}),
                           {getLocalString("IDS_BTN_POPUP_CANCEL"), getLocalString("IDS_BTN_POPUP_DUPLICATE"),
                            getLocalString("IDS_BTN_POPUP_SKIP"), getLocalString("IDS_BTN_POPUP_REPLACE")},
                           m_state.checkStatusForFileConflict, m_state.resultStoredForConflict);
}

qint64 EnginePrompts::popUpforConversionError(const QString &fileName, const Prompter::Extras &extras)
{
    return askWithCheckBox(lines({getLocalString("IDS_TXT_POPUP_ERROR"), getLocalString("IDS_TXT_POPUP_WANTTOSKIP"),
                                  fileName}),
                           {getLocalString("IDS_BTN_STOP"), getLocalString("IDS_BTN_POPUP_SKIP")},
                           m_state.checkStatusForConversionError, m_state.resultStoredForConversionError, extras);
}

qint64 EnginePrompts::popUpforDamagedSource(const QString &fileName, const QString &where)
{
    return askWithCheckBox(lines({getLocalString("IDS_TXT_POPUP_DAMAGED"), fileName, where}),
                           {getLocalString("IDS_BTN_POPUP_SALVAGE"), getLocalString("IDS_BTN_POPUP_SKIP"),
                            getLocalString("IDS_BTN_STOP")},
                           m_state.checkStatusForDamagedSource, m_state.resultStoredForDamagedSource);
}

qint64 EnginePrompts::sourceUnavailable()
{
    return m_prompter.popUpMesg({getLocalString("IDS_TXT_POPUP_SOURCE_UNAVAILABLE"),
                                 getLocalString("IDS_BTN_POPUP_SKIP"), getLocalString("IDS_TXT_POPUP_TRYAGAIN")});
}

qint64 EnginePrompts::unexpectedRemove()
{
    return m_prompter.popUpMesg({getLocalString("IDS_TXT_POPUP_UNEXPECTEDREMOVE"),
                                 getLocalString("IDS_BTN_POPUP_OK"), getLocalString("IDS_TXT_POPUP_TRYAGAIN")});
}

qint64 EnginePrompts::runSummary(const RunSummaryCounts &counts)
{
    return m_prompter.popUpMesg({RunSummaryText::message(counts), getLocalString("IDS_BTN_POPUP_OK"),
                                 getLocalString("IDS_BTN_OPEN_FOLDER")});
}

qint64 EnginePrompts::stopConfirmation()
{
    return m_prompter.popUpMesg({lines({getLocalString("IDS_TXT_POPUP_STOPCONVERTING"),
                                        getLocalString("IDS_TXT_POPUP_STOPCONVERTING2")}),
                                 getLocalString("IDS_BTN_POPUP_CANCEL"), getLocalString("IDS_BTN_POPUP_OK")});
}

void EnginePrompts::memoryFull()
{
    const qint64 code = m_prompter.popUpMesg(
        {lines({getLocalString("IDS_TXT_POPUP_MEMORYFULL"), getLocalString("IDS_TXT_DATA_NOTCONVERTED")}),
         getLocalString("IDS_BTN_POPUP_OK")});
    qCDebug(lcPrompts) << "disk full answered" << code;
}

void EnginePrompts::outputFolderGone(const QString &folder)
{
    m_prompter.popUpMesg({lines({getLocalString("IDS_TXT_POPUP_OUTFOLDER_GONE"), folder,
                                 getLocalString("IDS_TXT_DATA_NOTCONVERTED")}),
                          getLocalString("IDS_BTN_POPUP_OK")});
}

void EnginePrompts::outputFolderUnavailable()
{
    m_prompter.popUpMesg({getLocalString("IDS_BTN_POPUP_OUTFLDRUNAVAILABLE"), getLocalString("IDS_BTN_POPUP_OK")});
}

void EnginePrompts::encoderMissing(const QString &encoderPath)
{
    m_prompter.popUpMesg({getLocalString("IDS_TXT_ENCODER_MISSING").arg(encoderPath), getLocalString("IDS_BTN_POPUP_OK")});
}
