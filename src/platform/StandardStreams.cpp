// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace StandardStreams {

namespace {
// Walks descriptors 0 to 2 upwards and fills each closed one with /dev/null. As open() returns the
// lowest free number, it normally lands on the closed descriptor itself, and dup2() covers the
// other case. closedOutput is never cleared, so a second guard() keeps the first finding.
bool closedOutput = false;

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}
}

void guard()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (isOpen(fd))
            continue;
        if (fd == STDOUT_FILENO)
            closedOutput = true;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

bool outputWasClosed() { return closedOutput; }

}
