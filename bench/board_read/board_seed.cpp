// Fills a board's store through the Store interface, as the workers would
// have: NAMES players each with a listed round, the LONG best of them runs
// of CHARS characters each; then times the store's own board read (the query
// a board read costs when its answer is not in the front end's memory).
// Usage: board_seed LOCATION NAMES LONG CHARS [DAY]
//   e.g. board_seed sqlite:/dev/shm/board.sqlite3 60000 50 44000
// With DAY (YYYY-MM-DD) the rounds are of that day's ride, and the day's
// board is read too.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/name_rules.h"
#include "board/random_text.h"
#include "board/store.h"

namespace {

// A name of letters only, from the number: "rider" and base 20 of letters no
// skeleton takes for another.
std::string NameOf(int number) {
    static const char letters[] = "abcefghjknpqrstuvxyz"; // no d, i, l, m, o or w
    std::string name = "rider";
    do {
        name += letters[number % 20];
        number /= 20;
    } while (number > 0);
    return name;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fputs("usage: board_seed LOCATION NAMES LONG CHARS [DAY]\n", stderr);
        return 2;
    }
    const int names = std::atoi(argv[2]);
    const int longRuns = std::atoi(argv[3]);
    const size_t chars = std::strtoul(argv[4], nullptr, 10);
    const std::string day = argc == 6 ? argv[5] : "";
    try {
        std::unique_ptr<Store> store = OpenStore(argv[1]);
        std::mt19937 random(27);
        const int64_t start = 1797854400000;
        static const char base64url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::set<std::string> skeletons;
        std::string lastId;
        const auto began = std::chrono::steady_clock::now();
        for (int i = 0; i < names; ++i) {
            Submission s;
            s.id = RandomHex(12);
            s.name = NameOf(i);
            s.skeleton = NameSkeleton(s.name);
            if (!skeletons.insert(s.skeleton).second) {
                std::fprintf(stderr, "board_seed: two names of skeleton %s\n", s.skeleton.c_str());
                return 1;
            }
            // The long runs are the best: those a board read lists.
            const bool long_ = i < longRuns;
            s.run.resize(long_ ? chars : 200);
            for (char& c : s.run) c = base64url[random() % 64];
            s.runEndMs = 60000;
            s.arrivedMs = start + i;
            s.secretHash = Sha256Hex(s.id);
            s.playerHash = Sha256Hex(s.name);
            store->Submit(s);
            lastId = s.id;
            std::optional<Job> job = store->Claim(s.arrivedMs, 60000, "seed");
            Verdict v;
            v.status = RunStatus::verified;
            v.category = Category::live;
            v.listed = 0;
            v.endMs = 60000;
            v.day = day;
            Round r;
            r.mode = "arcade";
            r.score = long_ ? 32767 - i : static_cast<int64_t>(random() % 30000) - 2000;
            r.bestTrick = 3;
            r.startUs = 300000;
            r.endUs = 60000000;
            r.ending = "crash";
            r.reachedUs = static_cast<int64_t>(random() % 59000000);
            r.ride = RandomHex(16);
            v.rounds = {r};
            if (!job || !store->Finish(*job, v)) {
                std::fputs("board_seed: a seeded run was not finished\n", stderr);
                return 1;
            }
        }
        const double seeded = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("seeded %d names (%d runs of %zu characters) in %.1f s\n", names, longRuns, chars, seeded);

        BoardQuery q;
        q.day = day;
        std::vector<double> ms;
        size_t entries = 0;
        for (int i = 0; i < 2000; ++i) {
            const auto at = std::chrono::steady_clock::now();
            entries = store->Board(q).size();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - at).count());
        }
        std::printf("the store's board read of %s (%zu entries): median %.3f ms, p99 %.3f ms\n", BoardKeyOf(q).c_str(),
                    entries, Percentile(ms, 0.5),
                    Percentile(ms, 0.99));
        // A run's place, as its answer gives it: ranges of the ranking's index.
        std::vector<double> placeMs;
        int64_t place = 0;
        for (int i = 0; i < 200; ++i) {
            const auto at = std::chrono::steady_clock::now();
            place = store->PlaceOf(lastId).value_or(Place{}).all;
            placeMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - at).count());
        }
        std::printf("a run's place (%lld of %d): median %.3f ms, p99 %.3f ms\n", static_cast<long long>(place), names,
                    Percentile(placeMs, 0.5), Percentile(placeMs, 0.99));
    } catch (const StoreError& e) {
        std::fprintf(stderr, "board_seed: %s\n", e.what());
        return 1;
    }
    return 0;
}
