// The exit status of a test's child process.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

// Waits for the child: its exit status, 128 + the signal that killed it, or -1 when there is none.
inline int ExitStatusOf(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
