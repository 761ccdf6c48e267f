/*
 * Runs a piece of work in a forked child and reports its exit status, or -1 if a signal ended it,
 * with its peak memory.
 */
#include "child_run.h"

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

ChildRun runInChild(const std::function<int()>& work, bool asOrdinaryUser) {
    // Text still buffered would otherwise be printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: without root it could no longer be changed.
        if (asOrdinaryUser && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(125);
        const int status = work();
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return {};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}
