// A stand-in for `farrowick --verify '#run=RUN'` in the board's tests: the
// run's text says what it answers.
//   ok-END-CLOCK_MODE-SCORE-BOOSTS[-m][-dDELAY]_...  verified rounds (bestTrick = score / 10)
//   slow-...                                         the same, after 30 ms
//   damaged, bomb, version, stopped                  refused, exit 2 with the reason
//   latin1                                           refused with a reason that is not UTF-8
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

int Refuse(const char* why) {
    std::fprintf(stderr, "farrowick: %s\nsecond line\n", why);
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--verify") return Refuse("usage: fake_verifier --verify RUN");
    std::string run = argv[2];
    if (!run.starts_with("#run=")) return Refuse("the run is not a link");
    run.erase(0, 5);
    if (run == "damaged") return Refuse("the run is damaged: it is not base64url");
    if (run == "bomb") return Refuse("the run unpacks to more than 16 MB");
    if (run == "version") return Refuse("the run is of behaviour version 1; this game plays version 2");
    if (run == "stopped") return Refuse("the game stopped with an error: Record file damaged");
    if (run == "latin1") return Refuse("the run is damaged: line 2, \"\xe9t\xe9\x01\", is no key");
    if (run == "exit1") {
        std::fputs("farrowick: something went wrong\n", stderr);
        return 1;
    }
    if (run == "huge") {
        const std::string line(2 << 20, ' ');
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::puts("{}");
        return 0;
    }
    if (run == "spin") {
        volatile unsigned long turns = 0;
        for (;;) turns = turns + 1;
    }
    if (run == "quiet") {
        ::close(1);
        ::close(2);
        for (;;) ::pause();
    }
    if (run == "sleep") {
        for (;;) ::pause();
    }
    if (run == "crash") std::abort();
    if (run == "garbage") {
        std::puts("{\"rounds\": [");
        return 0;
    }
    if (run == "write") {
        std::FILE* file = std::fopen("/tmp/farrowick-fake-verifier-wrote", "w");
        if (file == nullptr) return Refuse("could not open a file");
        std::fputs("written", file);
        std::fflush(file);
        return Refuse("wrote a file");
    }
    if (run == "limits") {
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
    if (run.starts_with("slow-")) {
        ::usleep(30000);
        run = "ok-" + run.substr(5);
    }
    if (!run.starts_with("ok-")) return Refuse("the run is damaged");
    const std::vector<std::string> rounds = Split(run.substr(3), '_');
    const std::vector<std::string> head = Split(rounds[0], '-');
    if (head.size() != 2) return Refuse("the run is damaged: no end and clock");
    std::string json = "{\"version\":2,\"clock\":" + head[1] + ",\"args\":\"\",\"endMs\":" + head[0] + ",\"rounds\":[";
    for (size_t i = 1; i < rounds.size(); ++i) {
        const std::vector<std::string> f = Split(rounds[i], '-');
        if (f.size() < 3) return Refuse("the run is damaged: a short round");
        bool master = false;
        std::string delay = "0";
        for (size_t k = 3; k < f.size(); ++k) {
            if (f[k] == "m") master = true;
            if (f[k].starts_with("d")) delay = f[k].substr(1);
        }
        if (i > 1) json += ",";
        json += "{\"mode\":\"" + f[0] + "\",\"score\":" + f[1] +
                ",\"bestTrick\":" + std::to_string(std::atoi(f[1].c_str()) / 10) + ",\"boosts\":" + f[2] +
                ",\"master\":" + (master ? "\"WORD\"" : "null") + ",\"delay\":" + delay + ",\"endMs\":" + head[0] + "}";
    }
    json += "],\"records\":{}}";
    std::puts(json.c_str());
    return 0;
}
