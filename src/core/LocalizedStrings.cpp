// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalizedStrings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTexts, "reelvane.texts")

QString getLocalString(const char *key)
{
    return QCoreApplication::translate("LocalizedStrings", key);
}

void installLocalizedStrings(QCoreApplication &app)
{
    // English is the base table; a language table installed later takes precedence.
    auto *english = new QTranslator(&app);
    if (english->load(QStringLiteral(":/i18n/reelvane_en.qm")))
        app.installTranslator(english);
    else
        qCWarning(lcTexts) << "English text table missing";

    const QLocale locale;
    auto *local = new QTranslator(&app);
    if (locale.language() != QLocale::English
        && local->load(locale, QStringLiteral("reelvane"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        app.installTranslator(local);
        qCDebug(lcTexts) << "text table" << local->filePath();
    } else {
        delete local;
    }

    // Qt's own texts (the file and folder dialogs, standard buttons) in the same
    // language, from the system's Qt translations when they are installed.
    auto *qtTexts = new QTranslator(&app);
    if (locale.language() != QLocale::English
        && qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(qtTexts);
        qCDebug(lcTexts) << "Qt text table" << qtTexts->filePath();
    } else {
        delete qtTexts;
    }
}
