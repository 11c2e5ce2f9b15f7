#include "shell/RunLock.h"

#include <QByteArray>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int& LockFd()
{
    static int fd = -1;
    return fd;
}

// The descriptor the starting program handed on, when it is open on the lock file.
int HandedOn(const char* path)
{
    const QByteArray text = qgetenv(RunLockFdVariable);
    ::unsetenv(RunLockFdVariable);
    bool ok = false;
    const int fd = text.toInt(&ok);
    struct stat held {};
    struct stat named {};
    if (!ok || fd < 0 || ::fstat(fd, &held) != 0 || ::stat(path, &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
        return -1;
    return fd;
}

}  // namespace

void HoldRunLock()
{
    const char* path = std::getenv(RunLockVariable);
    if (!path || !*path || LockFd() >= 0)
        return;
    int fd = HandedOn(path);
    if (fd < 0)
        fd = ::open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Programs this one starts (the bridge) do not hold it.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return;
    }
    LockFd() = fd;
}

void PassRunLockOn()
{
    const int fd = LockFd();
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETFD, 0);
    ::setenv(RunLockFdVariable, std::to_string(fd).c_str(), 1);
}
