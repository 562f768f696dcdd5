#include "TestSupport.h"

#include "LocalizedStrings.h"

#include <QCoreApplication>

namespace TestSupport {
QString cliPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/reelvane-cli");
}

QString text(const char *key)
{
    return getLocalString(key);
}

std::function<VolumeQueryResult(const QString &)> cardsBelow(const QString &removableFolder)
{
    return [&removableFolder](const QString &folder) {
        VolumeQueryResult r;
        r.success = true;
        r.removable = !removableFolder.isEmpty() && folder.startsWith(removableFolder);
        r.type = QStringLiteral("ext4");
        return r;
    };
}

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
