#include "TestSupport.h"

#include "LocalizedStrings.h"

#include <QCoreApplication>

namespace TestSupport {
void installTexts()
{
    static bool done = false;
    if (!done) {
        installLocalizedStrings(*QCoreApplication::instance());
        done = true;
    }
}

void useScratchHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qunsetenv("XDG_DOCUMENTS_DIR");
}
}
