// What the board's worker and a verifier's fork server (`farrowick-verify
// --serve`) say to each other on one socket, the server's standard input
// and output. Every message is a line of words, then as many bytes as it
// names, so that a run or an answer may hold any byte.
//
//   worker: filter COUNT\n + COUNT sock_filter entries   once, at the start: the run's
//                                                        filter (0 in a sanitizer's build)
//   server: ready\n
//   worker: verify CPU_SECONDS MEMORY_BYTES OUTPUT_LIMIT DEADLINE_MS RUN_BYTES\n + the run
//   server: ended HOW CODE OUTPUT_BYTES ERROR_BYTES\n + its output + its error
//
// HOW is one of exited (CODE its status), signaled (CODE the signal),
// overtime, overoutput (the child was killed), or unstarted (no child could
// be made). The worker closes its end to stop the server.
#pragma once

#include <cstdint>
#include <string>

// Bounds that keep a damaged message from costing more than a run could.
inline constexpr size_t longestVerifyRun = 64 << 20;
inline constexpr size_t longestServedError = 4096;
inline constexpr size_t longestFilter = 4096; // BPF's own limit of instructions

struct VerifyRequest {
    uint64_t cpuSeconds = 0;
    uint64_t memoryBytes = 0; // 0 for no limit
    uint64_t outputLimit = 0;
    int64_t deadlineMs = 0;
    std::string run;
};

enum class ServedHow { exited, signaled, overTime, overOutput, unstarted };

struct ServedEnd {
    ServedHow how = ServedHow::unstarted;
    int code = 0;
    std::string output;
    std::string errors;
};

// Whole writes and reads on a blocking descriptor, retried on EINTR; false
// on an error or the end.
bool WriteAll(int fd, const void* data, size_t size);
bool ReadExactly(int fd, void* data, size_t size);
// One line, without its '\n', of at most 256 bytes.
bool ReadLine(int fd, std::string& line);

// The head of a request for a run of runBytes (request.run is not read).
std::string RequestHead(const VerifyRequest& request, size_t runBytes);
bool ParseRequestHead(const std::string& line, VerifyRequest& request, size_t& runBytes);
std::string EndHead(const ServedEnd& end);
bool ParseEndHead(const std::string& line, ServedEnd& end, size_t& outputBytes, size_t& errorBytes);
