#include "LocalizedStrings.h"

#include <QCoreApplication>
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
}
