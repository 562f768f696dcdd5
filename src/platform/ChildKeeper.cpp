// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildKeeper.h"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>

#include <mutex>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char **environ;

namespace {
Q_LOGGING_CATEGORY(lcKeeper, "reelvane.platform.keeper")

// Its own process group (no Ctrl+C of the terminal), no signal that ends it
// but SIGKILL; all it holds is the socket (standard input) and /dev/null.
// After ") " of /proc/PID/stat, field 3 (the state) is $1: the start time
// (field 22) is ${20}.
constexpr char kScript[] =
    "trap '' INT HUP TERM QUIT PIPE\n"
    "list=\n"
    "while read -r pid start; do list=\"$list $pid:$start\"; done\n"
    "for entry in $list; do\n"
    "  pid=${entry%%:*}\n"
    "  read -r stat < /proc/$pid/stat 2>/dev/null || continue\n"
    "  set -- ${stat##*) }\n"
    "  [ \"${20}\" = \"${entry#*:}\" ] && kill -KILL \"$pid\" 2>/dev/null\n"
    "done\n"
    "exit 0\n";

std::mutex g_lock;
int g_socket = -1;
bool g_tried = false;

int startKeeper()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_adddup2(&files, ends[1], 0);
    ::posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&files, 1, 2);
    ::posix_spawn_file_actions_addclosefrom_np(&files, 3);
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    char sh[] = "/bin/sh";
    char dashC[] = "-c";
    char name[] = "reelvane-child-keeper";
    char *script = const_cast<char *>(kScript);
    char *argv[] = {sh, dashC, script, name, nullptr};
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, sh, &files, &attributes, argv, environ);
    ::posix_spawn_file_actions_destroy(&files);
    ::posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (failed != 0) {
        qCWarning(lcKeeper) << "could not start the child keeper:" << failed;
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

// Field 22 of /proc/PID/stat: when the process started, in clock ticks since boot.
QByteArray startTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(") ");
    if (close < 0)
        return {};
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}
}

namespace ChildKeeper {

void watch(qint64 pid)
{
    if (pid <= 0)
        return;
    const QByteArray start = startTimeOf(pid);
    if (start.isEmpty())
        return; // already gone
    const QByteArray line = QByteArray::number(pid) + ' ' + start + '\n';
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_tried) {
        g_tried = true;
        g_socket = startKeeper();
    }
    if (g_socket < 0)
        return;
    // MSG_NOSIGNAL: a keeper that is gone must not take us with it.
    if (::send(g_socket, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size())
        qCWarning(lcKeeper) << "the child keeper did not take pid" << pid;
}

}
