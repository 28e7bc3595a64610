// The built program started as a process of its own, its standard output
// thrown away, and its exit status awaited.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/exit_status.h"

// Starts the program with args (after its name); standard error goes to
// errorsFd (-1: thrown away too), after prepare ran in the child.
inline pid_t StartGameProcess(std::vector<std::string> args, int errorsFd = -1, void (*prepare)() = nullptr) {
    args.insert(args.begin(), FARROWICK_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int sink = ::open("/dev/null", O_WRONLY);
        ::dup2(sink, 1);
        ::dup2(errorsFd >= 0 ? errorsFd : sink, 2);
        if (prepare) prepare();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}
