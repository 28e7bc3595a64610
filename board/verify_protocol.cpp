/*
 * Writes and parses the head lines of the messages between worker and fork server, and moves whole
 * blocks of bytes over a descriptor. A receiver calls ReadLine, gives the line to the matching
 * parser, and then reads as many bytes as the head named with ReadExactly. Each writer and its
 * parser must keep the same order of words.
 */
#include "board/verify_protocol.h"

#include <unistd.h>

#include <cerrno>
#include <sstream>

namespace {

constexpr size_t longestLine = 256;

// Indexed by the value of ServedHow, so the order must match that enum's.
constexpr const char* howNames[] = {"exited", "signaled", "overtime", "overoutput", "unstarted"};

} // namespace

bool WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadExactly(int fd, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        // An end of file partway through is a failure as well; the bytes already read are lost to
        // the next call.
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A byte at a time: the bytes after the line are the message's, and stay
// in the descriptor for ReadExactly.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    // 256 characters and their newline still pass; a 257th character ends the loop with false.
    for (char c = 0; line.size() <= longestLine;) {
        if (!ReadExactly(fd, &c, 1)) return false;
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

std::string RequestHead(const VerifyRequest& request, size_t runBytes) {
    return "verify " + std::to_string(request.cpuSeconds) + " " + std::to_string(request.memoryBytes) + " " +
           std::to_string(request.outputLimit) + " " + std::to_string(request.deadlineMs) + " " +
           std::to_string(runBytes) + "\n";
}

bool ParseRequestHead(const std::string& line, VerifyRequest& request, size_t& runBytes) {
    std::istringstream words(line);
    std::string word;
    std::string rest;
    words >> word >> request.cpuSeconds >> request.memoryBytes >> request.outputLimit >> request.deadlineMs >> runBytes;
    // The last extraction must fail: a word too many makes the head invalid. On false the request
    // may already be partly overwritten.
    return word == "verify" && !words.fail() && !(words >> rest) && request.deadlineMs > 0 &&
           runBytes <= longestVerifyRun;
}

std::string EndHead(const ServedEnd& end) {
    return std::string("ended ") + howNames[static_cast<int>(end.how)] + " " + std::to_string(end.code) + " " +
           std::to_string(end.output.size()) + " " + std::to_string(end.errors.size()) + "\n";
}

bool ParseEndHead(const std::string& line, ServedEnd& end, size_t& outputBytes, size_t& errorBytes) {
    std::istringstream words(line);
    std::string word;
    std::string how;
    std::string rest;
    words >> word >> how >> end.code >> outputBytes >> errorBytes;
    // The error's size is bounded here, before a caller makes room for it.
    if (word != "ended" || words.fail() || (words >> rest) || errorBytes > longestServedError) return false;
    // An unknown word is refused, and end.how then keeps its former value.
    for (int i = 0; i < static_cast<int>(std::size(howNames)); ++i) {
        if (how == howNames[i]) {
            end.how = static_cast<ServedHow>(i);
            return true;
        }
    }
    return false;
}
