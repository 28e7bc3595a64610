// A stand-in for `farrowick --verify '#run=RUN'` in the board's tests: a
// real run link, whose clock and end line the answer keeps, and whose
// command line (its args line) says what to answer:
//   ROUND ROUND ...   verified rounds, each MODE:SCORE[:OPTION]... with the options
//                     bN boosts, m master, dN delay, sMS start, eMS end, rMS the time
//                     its score was reached (from its start), esc or cut (how it
//                     ended; a crash without), hTEXT another ride
//                     (bestTrick = |score| / 10; a round starts 300 ms after the one
//                     before, and the last ends with the run). As the game's
//                     command line, the words are the same for every run of a
//                     game: a run has the rounds that started before its end,
//                     the one it ends in cut.
//   slow ROUND ...    the same, after 30 ms
//   napMS ROUND ...   the same, after MS milliseconds
//   version, stopped  refused, exit 2 with the reason
//   latin1            refused with a reason that is not UTF-8
//   spin, sleep, write, crash, garbage, limits       misbehaving verifiers
//   exit1, huge                                      another status; an answer of 2 MB
//   quiet                                            closes its output and error, then hangs
//   count             refused, with how many runs this process has answered
//   environment       refused, with the names of its environment's variables
//   capabilities      refused, with its effective capabilities (/proc/self/status's CapEff line)
//   passwd, tmp, socket, connect PORT, fork, exec, ptrace
//                     what a sandbox must stop: reading /etc/passwd, writing
//                     in /tmp, a socket, a connection to 127.0.0.1:PORT, a
//                     child, running /bin/sh, tracing its parent. Stopped (it
//                     failed), it ends with status 3 and why on its error; let
//                     through, it answers a run of no rounds, as if verified.
// It also speaks the fork server's protocol (`fake_verifier --serve`), as
// farrowick-verify does.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/verify_server.h"
#include "run_format/run_link.h"
#include "run_format/verified_run.h"

namespace {

// Answers a single run text and then ends or misbehaves. main strips the "#run=" prefix, tries the
// fixed words, and otherwise cuts the text up with Split and prints one JSON object on standard
// output with status 0. Refusals pass through Refuse, so they leave standard output empty. The
// "slow-" form is rewritten to "ok-" and must be handled before the test for "ok-".
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    // The piece after the last separator is added even when empty, so the result holds at least
    // one part: "" gives {""} and "a_" gives {"a", ""}. main relies on this when it reads
    // rounds[0] unchecked.
    parts.push_back(text.substr(start));
    return parts;
}

int Refuse(const std::string& why) {
    std::fprintf(stderr, "farrowick: %s\nsecond line\n", why.c_str());
    return 2;
}

// Counted without /proc, which a sandbox need not have.
int OpenDescriptors() {
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) ++count;
    }
    return count;
}

// What a sandbox stops: true when the attempt went through.
bool Escaped(const std::string& attempt) {
    if (attempt == "passwd") return ::open("/etc/passwd", O_RDONLY | O_CLOEXEC) >= 0;
    if (attempt == "tmp") return ::open("/tmp/farrowick-fake-verifier-escaped", O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0;
    if (attempt == "socket") return ::socket(AF_INET, SOCK_STREAM, 0) >= 0;
    if (attempt.starts_with("connect ")) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(std::atoi(attempt.substr(8).c_str())));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    if (attempt == "fork") {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        return child > 0 && ::waitpid(child, nullptr, 0) == child;
    }
    if (attempt == "exec") {
        ::execl("/bin/sh", "sh", "-c", "exit 0", static_cast<char*>(nullptr));
        return false;
    }
    if (attempt == "ptrace") return ::ptrace(PTRACE_ATTACH, ::getppid(), nullptr, nullptr) == 0;
    return false;
}

bool IsAttempt(const std::string& args) {
    for (const char* attempt : {"passwd", "tmp", "socket", "fork", "exec", "ptrace"}) {
        if (args == attempt) return true;
    }
    return args.starts_with("connect ");
}

// 32 hex digits from the text.
std::string RideOf(const std::string& text) {
    std::string hex;
    for (const uint64_t seed : {14695981039346656037ULL, 1099511628211ULL}) {
        uint64_t hash = seed;
        for (const char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ULL;
        }
        char part[17];
        std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(hash));
        hex += part;
    }
    return hex;
}

int64_t Ms(const std::string& text) { return std::atoll(text.c_str()) * 1000000; }

// Each process's own count of the runs it answered: a fork server's child
// that saw another run's would say more than 1.
int answered = 0;

int Answer(const std::string& link) {
    KeyScript script;
    std::string error;
    if (!ParseRunLink(link, script, error)) return Refuse(error);
    const std::string args = script.commandLine.value_or("");
    if (args == "version") return Refuse("the run is of behaviour version 1; this game plays version 2");
    if (args == "stopped") return Refuse("the game stopped with an error: Record file damaged");
    if (args == "latin1") return Refuse("the run is damaged: line 2, \"\xe9t\xe9\x01\", is no key");
    if (args == "count") return Refuse("runs answered here: " + std::to_string(++answered));
    if (args == "exit1") {
        std::fputs("farrowick: something went wrong\n", stderr);
        return 1;
    }
    if (args == "huge") {
        const std::string line(2 << 20, ' ');
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::puts("{}");
        return 0;
    }
    if (args == "spin") {
        volatile unsigned long turns = 0;
        for (;;) turns = turns + 1;
    }
    if (args == "quiet") {
        ::close(1);
        ::close(2);
        for (;;) ::pause();
    }
    if (args == "sleep") {
        for (;;) ::pause();
    }
    if (args == "crash") std::abort();
    if (args == "garbage") {
        std::puts("{\"rounds\": [");
        return 0;
    }
    if (args == "write") {
        std::FILE* file = std::fopen("/tmp/farrowick-fake-verifier-wrote", "w");
        if (file == nullptr) {
            std::fprintf(stderr, "stopped: %s\n", std::strerror(errno));
            return 3;
        }
        std::fputs("written", file);
        std::fflush(file);
        return Refuse("wrote a file");
    }
    if (args == "environment") {
        std::string names = "environment:";
        for (char** variable = environ; *variable != nullptr; ++variable) {
            names += " " + std::string(*variable).substr(0, std::string(*variable).find('='));
        }
        return Refuse(names);
    }
    if (args == "capabilities") {
        std::FILE* status = std::fopen("/proc/self/status", "r");
        if (status == nullptr) return Refuse("no /proc");
        char line[256];
        std::string found = "no CapEff line";
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::string(line).starts_with("CapEff:")) found = std::string(line).substr(0, std::strlen(line) - 1);
        }
        std::fclose(status);
        return Refuse(found);
    }
    if (IsAttempt(args)) {
        if (!Escaped(args)) {
            std::fprintf(stderr, "stopped: %s\n", std::strerror(errno));
            return 3;
        }
        VerifiedRun escaped;
        escaped.version = script.version;
        escaped.endNs = script.endNs.value_or(0);
        std::fputs(VerifiedRunJson(escaped).c_str(), stdout);
        return 0;
    }
    if (args == "limits") {
        rlimit cpu{};
        rlimit size{};
        rlimit memory{};
        ::getrlimit(RLIMIT_CPU, &cpu);
        ::getrlimit(RLIMIT_FSIZE, &size);
        ::getrlimit(RLIMIT_AS, &memory);
        std::fprintf(stderr, "cpu=%llu fsize=%llu as=%llu fds=%d\n", static_cast<unsigned long long>(cpu.rlim_cur),
                     static_cast<unsigned long long>(size.rlim_cur), static_cast<unsigned long long>(memory.rlim_cur),
                     OpenDescriptors());
        return 2;
    }
    std::vector<std::string> rounds = args.empty() ? std::vector<std::string>{} : Split(args, ' ');
    if (!rounds.empty() && (rounds[0] == "slow" || rounds[0].starts_with("nap"))) {
        ::usleep(rounds[0] == "slow" ? 30000 : static_cast<useconds_t>(std::atoi(rounds[0].c_str() + 3)) * 1000);
        rounds.erase(rounds.begin());
    }
    VerifiedRun run;
    run.version = script.version;
    run.clockSeconds = script.clockSeconds.value_or(0);
    run.endNs = script.endNs.value_or(0);
    int64_t previousEnd = 0;
    for (size_t i = 0; i < rounds.size(); ++i) {
        const std::vector<std::string> f = Split(rounds[i], ':');
        if (f.size() < 2) return Refuse("the run is damaged: a short round");
        VerifiedRound r;
        r.simulation = f[0] == "simulation";
        r.score = std::atoi(f[1].c_str());
        r.bestTrick = std::abs(r.score) / 10;
        r.ending = RoundEnding::crash;
        r.startNs = previousEnd + 300000000;
        r.endNs = -1;
        r.reachedNs = -1;
        std::string ride;
        for (size_t k = 2; k < f.size(); ++k) {
            const std::string& o = f[k];
            const std::string value = o.size() > 1 ? o.substr(1) : "";
            if (o == "m") r.master = true;
            else if (o == "esc") r.ending = RoundEnding::esc;
            else if (o == "cut") r.ending = RoundEnding::cut;
            else if (o[0] == 'b') r.boosts = std::atoi(value.c_str());
            else if (o[0] == 'd') r.delay = std::atoi(value.c_str());
            else if (o[0] == 's') r.startNs = Ms(value);
            else if (o[0] == 'e') r.endNs = Ms(value);
            else if (o[0] == 'r') r.reachedNs = Ms(value);
            else if (o[0] == 'h') ride = value;
        }
        if (r.startNs >= run.endNs) break;
        if (r.endNs < 0) r.endNs = i + 1 == rounds.size() ? run.endNs : r.startNs + 10000000000;
        if (r.endNs > run.endNs) {
            r.endNs = run.endNs;
            r.ending = RoundEnding::cut;
        }
        if (r.reachedNs < 0) r.reachedNs = (r.endNs - r.startNs) / 2;
        if (ride.empty()) {
            ride = std::to_string(run.clockSeconds) + "|" + std::to_string(i) + "|" + rounds[i] + "|" +
                   std::to_string(r.startNs) + "|" + std::to_string(r.endNs);
        }
        r.ride = RideOf(ride);
        previousEnd = r.endNs;
        run.rounds.push_back(r);
    }
    std::fputs(VerifiedRunJson(run).c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--serve") {
        return ServeVerifications([](const std::string& run) { return Answer(std::string(runLinkMarker) + run); });
    }
    if (argc != 3 || std::string(argv[1]) != "--verify") return Refuse("usage: fake_verifier --verify RUN");
    return Answer(argv[2]);
}
