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
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_format/run_link.h"
#include "run_format/verified_run.h"

namespace {

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

int Refuse(const std::string& why) {
    std::fprintf(stderr, "farrowick: %s\nsecond line\n", why.c_str());
    return 2;
}

int OpenDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(dir);
    return count - 1; // the folder's own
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--verify") return Refuse("usage: fake_verifier --verify RUN");
    KeyScript script;
    std::string error;
    if (!ParseRunLink(argv[2], script, error)) return Refuse(error);
    const std::string args = script.commandLine.value_or("");
    if (args == "version") return Refuse("the run is of behaviour version 1; this game plays version 2");
    if (args == "stopped") return Refuse("the game stopped with an error: Record file damaged");
    if (args == "latin1") return Refuse("the run is damaged: line 2, \"\xe9t\xe9\x01\", is no key");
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
        if (file == nullptr) return Refuse("could not open a file");
        std::fputs("written", file);
        std::fflush(file);
        return Refuse("wrote a file");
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
