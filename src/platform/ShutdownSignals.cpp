// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShutdownSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Carries a signal from its handler into the event loop over a socket pair: the handler writes the
// number as one byte, and the notifier at the other end reads it and emits received(). The pending
// flag is not reset, so pending() stays true after the first signal.
int g_fds[2] = {-1, -1};
volatile std::sig_atomic_t g_pending = 0;

void onSignal(int number)
{
    // A handler may do only async-signal-safe work, such as this store and write().
    g_pending = 1;
    const char byte = char(number);
    [[maybe_unused]] auto n = ::write(g_fds[0], &byte, 1);
}
}

ShutdownSignals::ShutdownSignals(QObject *parent)
    : QObject(parent)
{
    // The pair outlives the object and is used again by a later one. If it cannot be made, no
    // handler is installed and the signals keep their earlier effect.
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(g_fds[1], &byte, 1) == 1)
            emit received(int(byte));
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

bool ShutdownSignals::pending()
{
    return g_pending != 0;
}

ShutdownSignals::~ShutdownSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}
