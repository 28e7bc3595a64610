/*
 * Answers the board's requests by handing each path to its handler, which checks the input, calls
 * the store and builds a JSON answer. A player's page may first fetch a ticket, then submits a run
 * and gets back an id and a secret; with these two it can later name or discard that run. Checks
 * run from cheap to costly, so a bad request is refused before the store is touched. Between calls
 * the object itself keeps the two rate limits' tables and the cached boards. A failing store
 * surfaces as StoreError, which Handle turns into a 503.
 */
#include "board/api.h"

#include <sys/random.h>

#include <nlohmann/json.hpp>
#include <openssl/sha.h>

#include <chrono>
#include <cstdio>

#include "board/board_rules.h"

namespace {

using nlohmann::json;

// Compact output without ASCII escaping. The replace handler swaps invalid UTF-8 for the
// replacement character; with the default handler dump would throw, and Handle catches only
// StoreError.
ApiResponse JsonResponse(int status, const json& body) {
    ApiResponse r;
    r.status = status;
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

// Two digits a byte, high half first: 0x3f gives "3f", so 16 bytes make 32 characters.
std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// 128 random bits, in hex: a ticket, or a run's secret.
std::string RandomId() {
    unsigned char bytes[16] = {};
    // A short read counts as failure too, since the unfilled bytes would stay zero and make the id
    // guessable. Thrown as StoreError, it reaches the client as Handle's 503.
    if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes) throw StoreError("no random numbers for a ticket");
    return Hex(bytes, sizeof bytes);
}

// What the store keeps of a secret: one who reads the store cannot name or
// discard the runs in it.
std::string SecretHash(const std::string& secret) {
    // Submit stores this digest and own computes it again from the secret sent, so both must hash
    // the very same text. A changed hash would lock players out of the runs already stored.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest);
    return Hex(digest, sizeof digest);
}

// Milliseconds since 1970 as UTC text, the fraction cut off: 1500 gives 1970-01-01T00:00:01Z.
std::string IsoTime(int64_t ms) {
    const std::time_t seconds = ms / 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The fragment of a share link: base64url, as the game writes it.
bool IsRunText(const std::string& run) {
    // The loop below would accept an empty text, so it is refused here.
    if (run.empty()) return false;
    for (const char c : run) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '=')) {
            return false;
        }
    }
    return true;
}

// Relative to the site's root, so the link holds under whatever host serves the board. The run
// goes in unescaped, which works because IsRunText has limited its characters.
std::string LinkOf(const std::string& run) { return "/#run=" + run; }

json RoundJson(const Round& r) {
    return {{"index", r.index},   {"mode", r.mode},     {"score", r.score}, {"bestTrick", r.bestTrick},
            {"boosts", r.boosts}, {"master", r.master}, {"delay", r.delay}, {"endMs", r.endMs}};
}

// A run's id from its address, or nothing for what is none.
std::optional<int64_t> RunId(const std::string& text) {
    // Eighteen digits at most stay below the int64_t limit of about 9.2e18, so stoll cannot
    // overflow. The digit test also turns away signs and spaces, which stoll itself would accept.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoll(text);
}

} // namespace

// Keeps the times of each address's allowed events over a sliding minute and compares their number
// with the limit. The lock covers the whole table, as calls may come from several threads.
int64_t RateLimit::take(const std::string& address) {
    if (perMinute_ <= 0) return 0;
    const int64_t now = clock_();
    const std::lock_guard lock(mutex_);
    if (now - lastSweep_ > 60000) {
        // Addresses quiet for a minute are forgotten, so the table stays small.
        for (auto it = events_.begin(); it != events_.end();) {
            // The newest event decides: an address is dropped once even that one is a minute old.
            // The erase comes before the reference into the table is taken below, so it cannot
            // leave that reference dangling.
            it = it->second.empty() || now - it->second.back() >= 60000 ? events_.erase(it) : std::next(it);
        }
        lastSweep_ = now;
    }
    std::deque<int64_t>& times = events_[address];
    while (!times.empty() && now - times.front() >= 60000) times.pop_front();
    // A place frees when the oldest event turns a minute old, and the wait is rounded up to whole
    // seconds. With a limit of 2, events at 0 and 10000 ms and now 30001, it is (29999 + 999) /
    // 1000 = 30. A refused call is not recorded, so retrying does not lengthen the wait.
    if (static_cast<int>(times.size()) >= perMinute_)
        return std::max<int64_t>(1, (times.front() + 60000 - now + 999) / 1000);
    times.push_back(now);
    return 0;
}

ApiResponse ErrorResponse(int status, const std::string& message) { return JsonResponse(status, {{"error", message}}); }

// Tickets get four times the submission rate: 30 runs a minute allow 120 tickets. A rate of 0
// stays 0 for both, which take reads as no limit.
Api::Api(Store& store, const BoardClock& clock, int rate, std::function<void()> onSubmitted, int64_t boardCacheMs)
    : store_(store), clock_(clock), submissions_(rate, clock), tickets_(rate * 4, clock),
      onSubmitted_(std::move(onSubmitted)), boardCacheMs_(boardCacheMs) {}

// The order of the tests matters: a path with a second slash after the id is an action on a run
// and must be caught before the plain run lookup, which would take "42/name" for an id.
ApiResponse Api::Handle(const ApiRequest& request) {
    try {
        const std::string& p = request.path;
        if (p == "/api/tickets") {
            return request.method == "POST" ? tickets(request) : ErrorResponse(405, "use POST");
        }
        if (p == "/api/runs") return request.method == "POST" ? submit(request) : ErrorResponse(405, "use POST");
        if (p.starts_with("/api/runs/") && p.find('/', 10) != std::string::npos) {
            // The prefix "/api/runs/" is 10 characters long. In "/api/runs/42/name" the slash is
            // at 12, so the id is the 2 characters from 10 and the action is "name".
            const size_t slash = p.find('/', 10);
            const std::string action = p.substr(slash + 1);
            if (action != "name" && action != "discard") return ErrorResponse(404, "no such address");
            return own(p.substr(10, slash - 10), action, request);
        }
        if (p.starts_with("/api/runs/")) {
            return request.method == "GET" || request.method == "HEAD" ? run(p.substr(10))
                                                                       : ErrorResponse(405, "use GET");
        }
        if (p == "/api/board") {
            return request.method == "GET" || request.method == "HEAD" ? board(request) : ErrorResponse(405, "use GET");
        }
        return ErrorResponse(404, "no such address");
    } catch (const StoreError& e) {
        // The store's own message goes to the log; the client gets a general text.
        std::fprintf(stderr, "farrowick-board: %s\n", e.what());
        return ErrorResponse(503, "the board's store is not available; try again later");
    }
}

ApiResponse Api::tickets(const ApiRequest& request) {
    if (const int64_t wait = tickets_.take(request.address); wait > 0) {
        ApiResponse r = ErrorResponse(429, "too many tickets from this address; try again later");
        r.headers["Retry-After"] = std::to_string(wait);
        return r;
    }
    // The day is derived from the ticket's own issue time, not from a second clock reading, so the
    // two agree even around midnight.
    Ticket t{RandomId(), clock_(), ""};
    t.day = DayOf(t.issuedMs);
    store_.AddTicket(t);
    return JsonResponse(200, {{"ticket", t.id}, {"day", t.day}, {"clock", ClockOfDay(t.day)}});
}

ApiResponse Api::submit(const ApiRequest& request) {
    // Read first, so the time spent parsing and checking does not shift the arrival.
    const int64_t arrived = clock_();
    if (request.body.size() > bodyLimit) return ErrorResponse(413, "the body is larger than 64 KB");
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next line
    // tests.
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return ErrorResponse(400, "the body is not a JSON object");
    Submission s;
    s.arrivedMs = arrived;
    // A run sent without a name (the page sends it at the round's end) is
    // listed once its player names it.
    std::string why;
    // For the optional fields, null means the same as leaving the field out.
    if (body.contains("name") && !body["name"].is_null()) {
        if (!body["name"].is_string()) return ErrorResponse(400, "'name' is the player's name, as text");
        const std::optional<std::string> name = BoardName(body["name"].get<std::string>(), why);
        if (!name) return ErrorResponse(400, why);
        s.name = *name;
    }
    if (!body.contains("run") || !body["run"].is_string() || !IsRunText(body["run"].get<std::string>())) {
        return ErrorResponse(400, "'run' is the text after #run= in the run's link");
    }
    s.run = body["run"].get<std::string>();
    if (body.contains("ticket") && !body["ticket"].is_null()) {
        if (!body["ticket"].is_string() || body["ticket"].get<std::string>().size() > 64) {
            return ErrorResponse(400, "'ticket' is the text /api/tickets gave");
        }
        s.ticket = body["ticket"].get<std::string>();
    }
    if (body.contains("score") && !body["score"].is_null()) {
        // An integer too big for int64_t turns negative in the conversion and fails the first
        // test: 18446744073709551615 becomes -1. A value written as 5.0 is no integer to the
        // parser and is refused.
        if (!body["score"].is_number_integer() || body["score"].get<int64_t>() < 0 ||
            body["score"].get<int64_t>() > 1000000000) {
            return ErrorResponse(400, "'score' is a whole number from 0");
        }
        s.claimedScore = body["score"].get<int64_t>();
    }
    // The page sends a game's run as it grows, each time for the round that
    // just ended: only that round is listed.
    if (body.contains("round") && !body["round"].is_null()) {
        if (!body["round"].is_number_integer() || body["round"].get<int64_t>() < 0 ||
            body["round"].get<int64_t>() > 1000000) {
            return ErrorResponse(400, "'round' is the index of one of the run's rounds, a whole number from 0");
        }
        s.round = body["round"].get<int64_t>();
    }
    // Counted after the checks, so a malformed submission does not use up the address's allowance.
    if (const int64_t wait = submissions_.take(request.address); wait > 0) {
        ApiResponse r = ErrorResponse(429, "too many runs from this address; try again later");
        r.headers["Retry-After"] = std::to_string(wait);
        return r;
    }
    // The secret leaves in this one answer, while the store receives just its hash; a player who
    // loses it cannot get it again from here.
    const std::string secret = RandomId();
    s.secretHash = SecretHash(secret);
    const int64_t id = store_.Submit(s);
    // Called after Submit has returned, so a worker woken by it can find the run. The test is
    // needed because calling an empty std::function throws.
    if (onSubmitted_) onSubmitted_();
    return JsonResponse(202, {{"id", std::to_string(id)}, {"secret", secret}});
}

ApiResponse Api::own(const std::string& idText, const std::string& action, const ApiRequest& request) {
    if (request.method != "POST") return ErrorResponse(405, "use POST");
    if (request.body.size() > bodyLimit) return ErrorResponse(413, "the body is larger than 64 KB");
    const std::optional<int64_t> id = RunId(idText);
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return ErrorResponse(400, "the body is not a JSON object");
    if (!body.contains("secret") || !body["secret"].is_string()) {
        return ErrorResponse(400, "'secret' is the text the board gave with the run's id");
    }
    const std::string hash = SecretHash(body["secret"].get<std::string>());
    if (action == "discard") {
        // A malformed id gets the same answer as a wrong secret. The id is tested first, as *id
        // has no value to give otherwise.
        if (!id || !store_.Discard(*id, hash)) return ErrorResponse(403, "no run of this id has this secret");
        return JsonResponse(200, {{"id", idText}, {"discarded", true}});
    }
    // Handle lets through just "name" and "discard", so what is left here is a naming.
    if (!body.contains("name") || !body["name"].is_string()) return ErrorResponse(400, "a run needs a name");
    std::string why;
    const std::optional<std::string> name = BoardName(body["name"].get<std::string>(), why);
    if (!name) return ErrorResponse(400, why);
    if (!id || !store_.Rename(*id, hash, *name)) return ErrorResponse(403, "no run of this id has this secret");
    boards_.clear(); // the new name shows at once
    return JsonResponse(200, {{"id", idText}, {"name", *name}});
}

ApiResponse Api::run(const std::string& idText) {
    const std::optional<int64_t> id = RunId(idText);
    if (!id) return ErrorResponse(404, "no such run");
    const std::optional<RunView> view = store_.Run(*id);
    if (!view) return ErrorResponse(404, "no such run");
    json rounds = json::array();
    for (const Round& r : view->rounds) rounds.push_back(RoundJson(r));
    // A category is given for a verified run alone; before that, and for a run without a day, the
    // field is present but null.
    json body = {{"id", idText},
                 {"name", view->name},
                 {"status", StatusName(view->status)},
                 {"reason", view->reason},
                 {"rounds", rounds},
                 {"category", view->status == RunStatus::verified ? json(CategoryName(view->category)) : json()},
                 {"day", view->day.empty() ? json() : json(view->day)},
                 {"when", IsoTime(view->arrivedMs)},
                 {"link", LinkOf(view->run)}};
    return JsonResponse(200, body);
}

ApiResponse Api::board(const ApiRequest& request) {
    BoardQuery q;
    auto get = [&](const char* key, const char* fallback) {
        const auto it = request.query.find(key);
        return it == request.query.end() ? std::string(fallback) : it->second;
    };
    q.mode = get("mode", "arcade");
    if (q.mode != "arcade" && q.mode != "simulation") return ErrorResponse(400, "mode is arcade or simulation");
    const std::string day = get("day", "all");
    if (day != "all" && !IsDay(day)) return ErrorResponse(400, "day is all or a date, YYYY-MM-DD");
    q.day = day == "all" ? "" : day;
    const std::string category = get("category", "live");
    if (category != "live" && category != "open") return ErrorResponse(400, "category is live or open");
    q.category = category == "live" ? Category::live : Category::open;
    const std::string rules = get("rules", "clean");
    if (rules != "clean" && rules != "any") return ErrorResponse(400, "rules is clean or any");
    q.cleanOnly = rules == "clean";
    // Built after the checks, from values with their defaults filled in, so a bare request and one
    // that spells out the defaults share an entry.
    const std::string key = q.mode + " " + day + " " + category + " " + rules;
    const int64_t now = clock_();
    // An entry stored at 100000 with a cache time of 5000 answers until 104999. A stale one is
    // left in place and overwritten below.
    if (const auto it = boards_.find(key); it != boards_.end() && now < it->second.untilMs) return it->second.response;
    json entries = json::array();
    for (const BoardEntry& e : store_.Board(q)) {
        entries.push_back({{"rank", e.rank},
                           {"name", e.name},
                           {"score", e.score},
                           {"bestTrick", e.bestTrick},
                           {"id", std::to_string(e.id)},
                           {"link", LinkOf(e.run)},
                           {"when", IsoTime(e.whenMs)}});
    }
    ApiResponse response = JsonResponse(200, {{"entries", entries},
                                              {"mode", q.mode},
                                              {"day", day},
                                              {"category", category},
                                              {"rules", rules},
                                              {"clock", day == "all" ? json() : json(ClockOfDay(day))}});
    if (boardCacheMs_ > 0) {
        // Emptying the whole map is enough of a bound, since a dropped board merely costs another
        // query.
        if (boards_.size() > 1000) boards_.clear(); // one entry per board asked for, and days are many
        boards_[key] = {now + boardCacheMs_, response};
    }
    return response;
}
