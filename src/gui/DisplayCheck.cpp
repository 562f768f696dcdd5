// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayCheck.h"

#include <QList>
#include <QMessageLogContext>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace DisplayCheck {

QByteArray requestedPlatform(int argc, char *argv[])
{
    // Stopping at i + 1 < argc keeps argv[i + 1] a real value: a -platform at the very end is
    // passed over and the environment decides. The first match wins, and nothing after "--" is
    // taken as an option.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QByteArray(argv[i + 1]);
    }
    return qgetenv("QT_QPA_PLATFORM");
}

bool displayMissing(const QByteArray &platform)
{
    // "xcb", "wayland", "wayland-egl", a list such as "wayland;xcb", or Qt's default.
    const QByteArray first = platform.split(';').value(0).split(':').value(0).trimmed();
    // Only the first entry of a list counts, without what follows its colon: "wayland;xcb" is
    // judged as "wayland", while "offscreen" gives false whatever the environment holds.
    const bool needsServer = first.isEmpty() || first == "xcb" || first.startsWith("wayland");
    // A variable set to an empty string counts as unset.
    return needsServer && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

namespace {
// Owns copies of one message's texts, because the context's char pointers need not stay valid
// after the handler returns.
struct Held {
    QtMsgType type;
    int line;
    QByteArray category, file, function;
    QString text;
};
QtMessageHandler previous = nullptr;
QString fatalMessage;
QList<Held> held;

void guardedHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        const QByteArray line = fatalMessage.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        // Ending here keeps Qt from aborting once the handler returns. _Exit runs no destructors
        // or exit handlers, and the held messages are lost with it.
        std::_Exit(1);
    }
    held.append(Held{type, context.line, QByteArray(context.category), QByteArray(context.file),
                     QByteArray(context.function), text});
}
}

void beginGuardedStart(const QString &message)
{
    fatalMessage = message;
    held.clear();
    previous = qInstallMessageHandler(guardedHandler);
}

void endGuardedStart()
{
    // Put back before the replay: a message raised during it would otherwise be appended to held
    // while the loop walks that list.
    qInstallMessageHandler(previous);
    // The start succeeded: what it said is said now, as it would have been.
    for (Held &h : held) {
        // A null name was kept as an empty array, so an empty one is handed on as null again.
        QMessageLogContext context(h.file.isEmpty() ? nullptr : h.file.constData(), h.line,
                                   h.function.isEmpty() ? nullptr : h.function.constData(),
                                   h.category.isEmpty() ? nullptr : h.category.constData());
        if (previous)
            previous(h.type, context, h.text);
        else
            qt_message_output(h.type, context, h.text);
    }
    held.clear();
}

}
