#include "bench/board_load/load_driver.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <random>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { read, submit, poll, lastRead };

struct Transfer {
    Kind kind = Kind::read;
    int64_t index = 0; // the submission's, for all but reads
    size_t front = 0;
    double dueSeconds = 0;
    double sentSeconds = 0; // when it was handed to curl (its first try's, for a read sent on)
    int tries = 0;
    std::string url;
    std::string body;
    std::string answer;
    std::string retryAfter;
    curl_slist* headers = nullptr;
    CURL* easy = nullptr;
};

struct Submission {
    int64_t variant = 0;
    SubmissionSeen seen;
};

// Due times, earliest first.
using Due = std::pair<double, int64_t>;
using DueQueue = std::priority_queue<Due, std::vector<Due>, std::greater<>>;

constexpr size_t answerLimit = 1 << 20;
constexpr double pollFirstSeconds = 2, pollEverySeconds = 2;
constexpr double defaultRetryAfterSeconds = 1;
constexpr int lastReadTries = 20;
constexpr size_t lastReadsAtOnce = 200;

size_t KeepAnswer(char* data, size_t size, size_t count, void* into) {
    auto* t = static_cast<Transfer*>(into);
    const size_t bytes = size * count;
    if (t->answer.size() + bytes > answerLimit) return 0; // no answer of the board is this long
    t->answer.append(data, bytes);
    return bytes;
}

size_t KeepRetryAfter(char* data, size_t size, size_t count, void* into) {
    auto* t = static_cast<Transfer*>(into);
    const std::string line(data, size * count);
    constexpr std::string_view name = "retry-after:";
    if (line.size() > name.size()) {
        std::string head = line.substr(0, name.size());
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head == name) t->retryAfter = line.substr(name.size());
    }
    return size * count;
}

// Retry-After in seconds (its delta form; a date or nothing gives the default).
double RetryAfterSeconds(const std::string& value) {
    try {
        size_t used = 0;
        const double seconds = std::stod(value, &used);
        if (seconds >= 0 && seconds <= 3600) return seconds;
    } catch (const std::exception&) {
    }
    return defaultRetryAfterSeconds;
}

std::string DayOf(int64_t epochMs) {
    const std::time_t seconds = epochMs / 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// The players: a key, a name that no other's skeleton takes, an address.
std::string PlayerKey(int player) {
    char key[40];
    std::snprintf(key, sizeof key, "10ad%028x", player);
    return key;
}
std::string PlayerName(int player) {
    static const char letters[] = "abcefghjknpqrstuvxyz"; // letters no skeleton confuses with others
    std::string name = "loader";
    do {
        name += letters[player % 20];
        player /= 20;
    } while (player > 0);
    return name;
}
std::string PlayerAddress(int player) {
    return "10." + std::to_string((player >> 16) & 255) + "." + std::to_string((player >> 8) & 255) + "." +
           std::to_string(player & 255);
}

class Driver {
public:
    Driver(const LoadSettings& settings, const RunVariants& runs)
        : settings_(settings), runs_(runs), multi_(curl_multi_init()), random_(28) {
        if (multi_ == nullptr || settings.fronts.empty()) throw std::runtime_error("no curl multi handle");
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 256L);
        curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, 1024L);
        curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 1024L);
        // The days a reader asks for: all days, today, or one of the week before.
        days_.emplace_back("all");
        for (int back = 0; back < 8; ++back) days_.push_back(DayOf(settings.firstDayMs - back * 86400000LL));
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    ~Driver() {
        for (auto& [easy, t] : inFlight_) {
            curl_multi_remove_handle(multi_, easy);
            Free(*t);
        }
        curl_multi_cleanup(multi_);
    }

    LoadResults Run() {
        results_.startEpochMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        start_ = Clock::now();
        std::printf("board_load: load started at %lld\n", static_cast<long long>(results_.startEpochMs));
        std::fflush(stdout);
        const double readStep = settings_.readsPerSecond > 0 ? 1.0 / settings_.readsPerSecond : 0;
        const double submitStep = settings_.submissionsPerSecond > 0 ? 1.0 / settings_.submissionsPerSecond : 0;
        double nextRead = 0, nextSubmit = 0;
        const double end = settings_.seconds;
        const double giveUp = end + settings_.drainSeconds;
        double drained = -1;
        for (;;) {
            const double now = Now();
            while (readStep > 0 && nextRead <= now && nextRead < end) {
                StartRead(nextRead, static_cast<size_t>(readsStarted_++ % settings_.fronts.size()));
                nextRead += readStep;
            }
            while (submitStep > 0 && nextSubmit <= now && nextSubmit < end) {
                const auto index = static_cast<int64_t>(submissions_.size());
                submissions_.push_back({index, {}});
                StartSubmit(index, nextSubmit);
                nextSubmit += submitStep;
            }
            while (!retries_.empty() && retries_.top().first <= now && now < giveUp) {
                const int64_t index = retries_.top().second;
                retries_.pop();
                StartSubmit(index, now);
            }
            while (!polls_.empty() && polls_.top().first <= now && now < giveUp) {
                const int64_t index = polls_.top().second;
                polls_.pop();
                StartRunRead(Kind::poll, index, now);
            }
            if (now >= end && drained < 0 && retries_.empty() && polls_.empty() && inFlight_.empty()) drained = now;
            if (drained >= 0 || now >= giveUp) break;
            Pump(NextDue(nextRead, nextSubmit, end));
        }
        results_.loadSeconds = end;
        results_.drainSeconds = (drained >= 0 ? drained : Now()) - end;
        // Whatever is still in flight at the give-up is forgotten: its run is checked by its last read.
        LastReads();
        for (const Submission& s : submissions_) results_.seen.push_back(s.seen);
        return std::move(results_);
    }

private:
    double Now() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    double NextDue(double nextRead, double nextSubmit, double end) const {
        double due = Now() + 0.01;
        if (nextRead < end) due = std::min(due, nextRead);
        if (nextSubmit < end) due = std::min(due, nextSubmit);
        if (!retries_.empty()) due = std::min(due, retries_.top().first);
        if (!polls_.empty()) due = std::min(due, polls_.top().first);
        return due;
    }

    Transfer& Begin(Kind kind, int64_t index, size_t front, double due, const std::string& path) {
        auto t = std::make_unique<Transfer>();
        t->kind = kind;
        t->index = index;
        t->front = front % settings_.fronts.size();
        t->dueSeconds = due;
        t->sentSeconds = Now();
        results_.lagMs.push_back((t->sentSeconds - due) * 1000.0);
        t->url = settings_.fronts[t->front] + path;
        t->easy = curl_easy_init();
        if (t->easy == nullptr) throw std::runtime_error("no curl easy handle");
        curl_easy_setopt(t->easy, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, KeepAnswer);
        curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(t->easy, CURLOPT_HEADERFUNCTION, KeepRetryAfter);
        curl_easy_setopt(t->easy, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(t->easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(t->easy, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
        curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, kind == Kind::submit ? 30000L : 10000L);
        Transfer& kept = *t;
        inFlight_[t->easy] = std::move(t);
        return kept;
    }

    void Add(Transfer& t) {
        if (curl_multi_add_handle(multi_, t.easy) != CURLM_OK) throw std::runtime_error("curl_multi_add_handle failed");
    }

    static void Free(Transfer& t) {
        curl_slist_free_all(t.headers);
        curl_easy_cleanup(t.easy);
    }

    // A board as the page asks for it: a mode, a day, live or open, clean or any rules.
    void StartRead(double due, size_t front) {
        static const char* const modes[] = {"arcade", "simulation"};
        static const char* const categories[] = {"live", "open"};
        static const char* const rules[] = {"clean", "any"};
        // Most readers look at all days or today's board; some at a day before.
        const uint32_t pick = random_();
        const std::string& day = pick % 10 < 5 ? days_[0] : pick % 10 < 8 ? days_[1] : days_[1 + (pick / 10) % 8];
        const std::string path = std::string("/api/board?mode=") + modes[(pick >> 8) & 1] + "&day=" + day +
                                 "&category=" + categories[(pick >> 9) & 1] + "&rules=" + rules[(pick >> 10) & 1];
        Add(Begin(Kind::read, 0, front, due, path));
    }

    void StartSubmit(int64_t index, double due) {
        Submission& s = submissions_[static_cast<size_t>(index)];
        const int player = static_cast<int>(index % settings_.players);
        // Each send goes to the next front end: one that did not answer is not asked again at once.
        Transfer& t = Begin(Kind::submit, index, static_cast<size_t>(results_.sends++), due, "/api/runs");
        t.body = nlohmann::json{{"name", PlayerName(player)},
                                {"run", runs_.Fragment(s.variant)},
                                {"round", 0},
                                {"player", PlayerKey(player)}}
                     .dump();
        t.headers = curl_slist_append(t.headers, "Content-Type: application/json");
        t.headers = curl_slist_append(t.headers, ("X-Forwarded-For: " + PlayerAddress(player)).c_str());
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.body.c_str());
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(t.body.size()));
        Add(t);
    }

    void StartRunRead(Kind kind, int64_t index, double due, int tries = 0) {
        const Submission& s = submissions_[static_cast<size_t>(index)];
        Transfer& t = Begin(kind, index, static_cast<size_t>(index + tries), due, "/api/runs/" + s.seen.id);
        t.tries = tries;
        Add(t);
    }

    // Waits for answers until due at the latest, and handles those that came.
    void Pump(double due) {
        // Rounded up: a wait of 0 with the next request under a millisecond away would spin.
        const int waitMs = std::clamp(static_cast<int>(std::ceil((due - Now()) * 1000.0)), 0, 10);
        int running = 0;
        curl_multi_perform(multi_, &running);
        if (waitMs > 0) curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi_, easy);
            const auto it = inFlight_.find(easy);
            std::unique_ptr<Transfer> t = std::move(it->second);
            inFlight_.erase(it);
            long status = 0;
            if (code == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            Done(*t, status);
            Free(*t);
        }
    }

    void Done(Transfer& t, long status) {
        const double now = Now();
        switch (t.kind) {
        case Kind::read:
            if (status == 0 && t.tries == 0 && settings_.fronts.size() > 1) {
                // No answer (a front end down): sent on to the other, as a proxy in front would.
                ++results_.readFailovers;
                Transfer& again = Begin(Kind::read, 0, t.front + 1, t.dueSeconds, t.url.substr(t.url.find("/api/")));
                again.sentSeconds = t.sentSeconds;
                again.tries = 1;
                Add(again);
                return;
            }
            ++results_.readStatuses[status];
            if (status == 200) results_.reads.push_back({t.dueSeconds, (now - t.sentSeconds) * 1000.0});
            return;
        case Kind::submit: Submitted(t, status, now); return;
        case Kind::poll: Polled(t, status, now); return;
        case Kind::lastRead: Reread(t, status, now); return;
        }
    }

    void Submitted(const Transfer& t, long status, double now) {
        Submission& s = submissions_[static_cast<size_t>(t.index)];
        if (status == 202) {
            const nlohmann::json answer = nlohmann::json::parse(t.answer, nullptr, false);
            if (answer.is_object() && answer.contains("id") && answer["id"].is_string()) {
                s.seen.id = answer["id"].get<std::string>();
                results_.submitted.push_back({t.dueSeconds, (now - t.sentSeconds) * 1000.0});
                polls_.emplace(now + pollFirstSeconds, t.index);
                return;
            }
            ++results_.otherStatuses[-202]; // accepted with an answer that names no run
            return;
        }
        if (status == 429 || status == 503) {
            ++(status == 429 ? results_.refused429 : results_.refused503);
            retries_.emplace(now + RetryAfterSeconds(t.retryAfter), t.index);
            return;
        }
        if (status == 0) {
            // No answer: the front end may have kept it before it died. Sent again, as the page does.
            ++results_.inDoubt;
            retries_.emplace(now + defaultRetryAfterSeconds, t.index);
            return;
        }
        ++results_.otherStatuses[status];
    }

    // The run's status, or nullopt when the answer says none.
    static std::optional<std::string> StatusOf(const Transfer& t, long status) {
        if (status == 404) return "missing";
        if (status != 200) return std::nullopt;
        const nlohmann::json answer = nlohmann::json::parse(t.answer, nullptr, false);
        if (!answer.is_object() || !answer.contains("status") || !answer["status"].is_string()) return std::nullopt;
        return answer["status"].get<std::string>();
    }

    void Polled(const Transfer& t, long status, double now) {
        ++results_.polls;
        Submission& s = submissions_[static_cast<size_t>(t.index)];
        const std::optional<std::string> read = StatusOf(t, status);
        if (read == "verified" || read == "refused") {
            s.seen.firstEnd = read;
            return;
        }
        polls_.emplace(now + pollEverySeconds, t.index);
    }

    void Reread(const Transfer& t, long status, double now) {
        Submission& s = submissions_[static_cast<size_t>(t.index)];
        const std::optional<std::string> read = StatusOf(t, status);
        if (read) {
            s.seen.lastRead = read;
        } else if (t.tries + 1 < lastReadTries) {
            lastRetries_.emplace(now + 0.5, t.index);
            lastTries_[t.index] = t.tries + 1;
        }
    }

    // Every accepted run read once more, a few hundred at a time, each
    // tried again on the other front end while none answers.
    void LastReads() {
        std::deque<int64_t> todo;
        for (const Submission& s : submissions_) {
            if (!s.seen.id.empty()) todo.push_back(s.variant);
        }
        // What the drain left in flight no longer counts.
        for (auto& [easy, t] : inFlight_) {
            curl_multi_remove_handle(multi_, easy);
            Free(*t);
        }
        inFlight_.clear();
        while (!todo.empty() || !inFlight_.empty() || !lastRetries_.empty()) {
            const double now = Now();
            while (!lastRetries_.empty() && lastRetries_.top().first <= now) {
                todo.push_back(lastRetries_.top().second);
                lastRetries_.pop();
            }
            while (!todo.empty() && inFlight_.size() < lastReadsAtOnce) {
                const int64_t index = todo.front();
                todo.pop_front();
                StartRunRead(Kind::lastRead, index, now, lastTries_[index]);
            }
            Pump(now + 0.01);
        }
    }

    const LoadSettings& settings_;
    const RunVariants& runs_;
    CURLM* multi_;
    std::mt19937 random_;
    std::vector<std::string> days_;
    Clock::time_point start_;
    int64_t readsStarted_ = 0;
    std::map<CURL*, std::unique_ptr<Transfer>> inFlight_;
    std::vector<Submission> submissions_;
    DueQueue retries_, polls_, lastRetries_;
    std::map<int64_t, int> lastTries_;
    LoadResults results_;
};

} // namespace

LoadResults RunLoad(const LoadSettings& settings, const RunVariants& runs) {
    Driver driver(settings, runs);
    return driver.Run();
}
