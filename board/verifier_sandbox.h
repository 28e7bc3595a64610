// What shuts a verifier's child in, worked out once when the board starts.
//
// The namespaces come from bubblewrap (bwrap), not from code of our own: it
// is small, widely reviewed, and already does in the right order what a
// hand-written clone() would have to (a user namespace when not root, a new
// root on a tmpfs, read-only binds, a reaper as PID 1 that passes the
// verifier's end on, death with its parent). The child's root holds the
// verifier and the libraries it needs (from ldd, once) read-only and nothing
// else; it has a new, empty network namespace, its own PID, IPC and UTS
// namespaces, no capabilities, no_new_privs and no environment. bwrap loads
// the seccomp filter (board/seccomp_filter.h) just before it starts the
// verifier. Where the kernel refuses namespaces (a container's), the child
// loads the filter itself before it starts the verifier, and the rlimits
// hold as everywhere.
#pragma once

#include <linux/filter.h>

#include <memory>
#include <string>
#include <vector>

struct VerifierSandbox {
    std::string program;                     // the verifier, absolute: the child's exec path
    std::string bubblewrap;                  // bwrap, when the child gets namespaces
    std::vector<std::string> bubblewrapArgs; // its options, up to the verifier's path
    std::vector<sock_filter> filter;         // handed to bwrap: any exec (bwrap's own)
    std::vector<sock_filter> directFilter;   // loaded by the child: the exec of program alone
    // The same for a fork server (board/verify_server.h), and the filter its
    // children load before a run: no fork, no exec.
    std::vector<sock_filter> serverFilter;
    std::vector<sock_filter> directServerFilter;
    std::vector<sock_filter> forkedRunFilter;
    // False for a verifier built with AddressSanitizer: its run-time reads
    // /proc, and LeakSanitizer stops the process's threads with ptrace from a
    // clone of its own, which no filter for a headless replay allows. The
    // namespaces hold, with /proc in them.
    bool filtered = true;
    std::string notice;  // why the child runs without namespaces, said once at start
    std::string failure; // why no verifier can run: its program or a library is missing
};

// Prepares the sandbox of program. With namespacesRefused it is made as where
// the kernel refuses namespaces, for tests; otherwise bwrap is tried once.
std::shared_ptr<const VerifierSandbox> PrepareVerifierSandbox(const std::string& program,
                                                              bool namespacesRefused = false);

// The libraries a dynamic program loads, from ldd's lines, the loader among
// them; false, with the error, when one of them is not found.
bool LibrariesFromLdd(const std::string& lddOutput, std::vector<std::string>& libraries, std::string& error);
