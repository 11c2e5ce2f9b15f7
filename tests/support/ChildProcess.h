#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a child process, which then exits with 0 unless `work` ended
// it otherwise, and gives the child's wait status (-1 when it could not start).
inline int RunInChild(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = -1;
    if (child > 0 && ::waitpid(child, &status, 0) != child)
        status = -1;
    return status;
}
