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

bool messagesInCLocale()
{
    // The C library's order: LC_ALL, then LC_MESSAGES, then LANG; unset or
    // empty means C. Only then does it read LANGUAGE, Qt reads it always.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (value.isEmpty())
            continue;
        return value == "C" || value == "POSIX" || value.startsWith("C.");
    }
    return true;
}

void installLocalizedStrings(QCoreApplication &app)
{
    // English is the base table; a language table installed later takes precedence.
    auto *english = new QTranslator(&app);
    if (english->load(QStringLiteral(":/i18n/reelvane_en.qm")))
        app.installTranslator(english);
    else
        qCWarning(lcTexts) << "English text table missing";

    // LC_ALL=C (scripts, the manual's promise) is English whatever LANGUAGE says.
    const QLocale locale = messagesInCLocale() ? QLocale(QLocale::English) : QLocale();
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
