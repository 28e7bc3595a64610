/*
 * Answers the board's requests with JSON: it hands out tickets, takes runs in, lets a player name
 * or discard a run, and serves runs and ranked boards. Handle picks the method by path and verb
 * and turns a StoreError from any of them into a 503. A submitted run passes the checks of its
 * body, the rate limit, the parser and the bounds on waiting work, in that order, before it is
 * stored and announced. The methods share the store, the clock and the store's day secret.
 * Finished board answers are cached, and a successful rename or discard empties that cache.
 */
#include "board/api.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

#include "board/address_key.h"
#include "board/board_rules.h"
#include "board/metrics.h"
#include "board/name_rules.h"
#include "board/random_text.h"
#include "run_format/run_link.h"

namespace {

using nlohmann::json;

// A run's public id: 96 random bits, in hex.
constexpr size_t runIdBytes = 12;

// The replace handler puts a substitute character where text is not valid UTF-8. The default
// handler would throw there, and Handle catches nothing but StoreError.
ApiResponse JsonResponse(int status, const json& body) {
    ApiResponse r;
    r.status = status;
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

// Whole seconds in UTC, the milliseconds dropped: 1500 gives 1970-01-01T00:00:01Z.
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
    // Looks only at length and alphabet, and takes '=' at any place. Whether the text really is a
    // run is found out later, in Canonical.
    if (run.empty() || run.size() > runLinkLongest) return false;
    for (const char c : run) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '=')) {
            return false;
        }
    }
    return true;
}

// The path that Handle routes to run with link set, so lists carry this address in place of the
// run's whole text.
std::string RunAddress(const std::string& id) { return "/api/runs/" + id + "/run"; }

// Keeps the fraction: 1500 microseconds become 1.5 milliseconds.
double Ms(int64_t us) { return static_cast<double>(us) / 1000.0; }

json RoundJson(const Round& r) {
    return {{"index", r.index},
            {"mode", r.mode},
            {"score", r.score},
            {"bestTrick", r.bestTrick},
            {"boosts", r.boosts},
            {"master", r.master},
            {"delay", r.delay},
            {"startMs", Ms(r.startUs)},
            {"endMs", Ms(r.endUs)},
            {"ending", r.ending},
            {"reachedMs", Ms(r.reachedUs)}};
}

// An id is 24 digits long. Capitals are refused, not lowered as keys and tickets are, so a run has
// one address only.
bool IsRunId(const std::string& text) {
    return IsHex(text, runIdBytes * 2) && text.find_first_of("ABCDEF") == std::string::npos;
}

// A key or ticket in hex, as the store compares it: lower case.
std::string Lower(std::string text) {
    // Changes A to Z alone and does not depend on the locale.
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The player's key from a body, or "" when it is missing or not 32 hex digits.
std::string PlayerHashOf(const json& body) {
    // The type is tested before get, which throws on a value of another type.
    if (!body.contains("player") || !body["player"].is_string()) return "";
    const std::string key = body["player"].get<std::string>();
    // Lowered before hashing, so the same key in capitals gives the same player. Only the hash
    // leaves this function.
    return IsHex(key, 32) ? Sha256Hex(Lower(key)) : "";
}

constexpr const char* playerNeeded = "'player' is the player's key: 32 hex digits";
constexpr const char* nameTaken = "that name is taken";
constexpr const char* nameBanned = "that name is not allowed";

// The run of a link, canonical: the program's own text of it (no comments,
// no blank lines) in a link of its own; nullopt with the reason otherwise.
struct CanonicalRun {
    // The text after the '=', without the marker.
    std::string fragment;
    // SHA-256 of the script's head alone, without its keys and end.
    std::string headHash;
    // The run's emulated length, rounded down to a millisecond.
    int64_t endMs = 0;
};

// Takes the text without its marker, parses it and writes it anew from the parsed script, so two
// links that differ only in comments or blank lines end up the same. Submit passes error on to the
// client as the reason for its 422.
std::optional<CanonicalRun> Canonical(const std::string& given, std::string& error) {
    KeyScript script;
    if (!ParseRunLink(std::string(runLinkMarker) + given, script, error)) {
        // The prefix is 11 characters long and is cut off because the message goes into a JSON
        // answer.
        if (error.starts_with("farrowick: ")) error.erase(0, 11);
        return std::nullopt;
    }
    if (!script.endNs) {
        error = "the run has no end line: the board lists only runs that say where they end";
        return std::nullopt;
    }
    // The end is in nanoseconds and the limit in milliseconds, hence the factor. A run of exactly
    // the limit is taken.
    if (*script.endNs > longestRunMs * 1000000) {
        error = "the run is longer than 2 emulated hours";
        return std::nullopt;
    }
    CanonicalRun run;
    run.endMs = *script.endNs / 1000000;
    std::string fragment;
    if (!RunLinkFragment(RunText(script), fragment, error)) {
        if (error.starts_with("farrowick: ")) error.erase(0, 11);
        return std::nullopt;
    }
    run.fragment = fragment.substr(fragment.find('=') + 1);
    // The head of a game's runs: every run of one game has the same.
    KeyScript head;
    // Only these four fields are copied, and the keys and the end keep their defaults. A run sent
    // again after another round therefore has the same hash, though its own text has grown.
    head.version = script.version;
    head.clockSeconds = script.clockSeconds;
    head.commandLine = script.commandLine;
    head.records = script.records;
    run.headHash = Sha256Hex(RunText(head));
    return run;
}

} // namespace

// A sliding window of one minute for each address. Returns 0 and records the event when it is
// allowed, otherwise the whole seconds to wait. A refused try is not recorded, so trying again
// does not lengthen the wait. A rate of 0 or less turns the limit off.
int64_t RateLimit::take(const std::string& address) {
    if (perMinute_ <= 0) return 0;
    const int64_t now = clock_();
    // Held to the end, because the sweep and the counting both change events_.
    const std::lock_guard lock(mutex_);
    // The walk over the whole table happens at most once a minute, not on every call.
    if (now - lastSweep_ > 60000) {
        // Addresses quiet for a minute are forgotten, so the table stays small.
        for (auto it = events_.begin(); it != events_.end();) {
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = it->second.empty() || now - it->second.back() >= 60000 ? events_.erase(it) : std::next(it);
        }
        lastSweep_ = now;
    }
    // A new address gets an empty queue here. Times are appended in order, so the oldest is at the
    // front and expired ones can be dropped from there.
    std::deque<int64_t>& times = events_[address];
    while (!times.empty() && now - times.front() >= 60000) times.pop_front();
    // The wait lasts until the oldest event leaves the window, rounded up. With a rate of 2,
    // events at 0 and 20000 and now at 30500, 29500 ms remain and the answer is 30 seconds.
    if (static_cast<int>(times.size()) >= perMinute_)
        return std::max<int64_t>(1, (times.front() + 60000 - now + 999) / 1000);
    times.push_back(now);
    return 0;
}

ApiResponse ErrorResponse(int status, const std::string& message) { return JsonResponse(status, {{"error", message}}); }

// The two limits count separately, and tickets get four times the rate of submissions, so a rate
// of 0 turns both off. The secret is asked of the store once, here, and then serves both the
// clocks of days and the address keys.
Api::Api(Store& store, const BoardClock& clock, int rate, std::function<void()> onSubmitted, int64_t boardCacheMs,
         WorkBounds bounds)
    : store_(store), clock_(clock), daySecret_(store.DaySecret()), submissions_(rate, clock), tickets_(rate * 4, clock),
      onSubmitted_(std::move(onSubmitted)), boards_(boardCacheMs), bounds_(bounds) {}

// Routes by exact path or prefix. HEAD is handled as GET, with the body still built. The ids are
// passed on unchecked: run and own test them with IsRunId.
ApiResponse Api::Handle(const ApiRequest& request) {
    try {
        const std::string& p = request.path;
        const bool get = request.method == "GET" || request.method == "HEAD";
        if (p == "/api/tickets") {
            return request.method == "POST" ? tickets(request) : ErrorResponse(405, "use POST");
        }
        if (p == "/api/runs") return request.method == "POST" ? submit(request) : ErrorResponse(405, "use POST");
        // The prefix is 10 characters long, so the search from 10 finds only a slash after the id:
        // /api/runs/ab/run gives the id ab and the action run. This must come before the plain
        // prefix test below, which takes all the rest as an id.
        if (p.starts_with("/api/runs/") && p.find('/', 10) != std::string::npos) {
            const size_t slash = p.find('/', 10);
            const std::string id = p.substr(10, slash - 10);
            const std::string action = p.substr(slash + 1);
            if (action == "run") return get ? run(id, request, true) : ErrorResponse(405, "use GET");
            if (action != "name" && action != "discard") return ErrorResponse(404, "no such address");
            return own(id, action, request);
        }
        if (p.starts_with("/api/runs/")) return get ? run(p.substr(10), request, false) : ErrorResponse(405, "use GET");
        if (p == "/api/board") return get ? board(request) : ErrorResponse(405, "use GET");
        return ErrorResponse(404, "no such address");
    } catch (const StoreError& e) {
        // The store's own message goes to the log only, and the client gets a general one.
        Metrics().CountStoreError();
        std::fprintf(stderr, "farrowick-board: %s\n", e.what());
        return ErrorResponse(503, "the board's store is not available; try again later");
    }
}

ApiResponse Api::tickets(const ApiRequest& request) {
    if (request.body.size() > bodyLimit) return ErrorResponse(413, "the body is larger than 64 KB");
    // An empty body asks for a free game's ticket.
    const json body = request.body.empty() ? json::object() : json::parse(request.body, nullptr, false);
    // With exceptions turned off, parse returns a discarded value for bad JSON, which is tested
    // here.
    if (body.is_discarded() || !body.is_object()) return ErrorResponse(400, "the body is not a JSON object");
    // A missing kind means a game, while a kind that is not text becomes "" and is refused on the
    // next line.
    const std::string kind = body.contains("kind") && body["kind"].is_string() ? body["kind"].get<std::string>()
                             : body.contains("kind")                           ? ""
                                                                               : "game";
    if (kind != "game" && kind != "round") return ErrorResponse(400, "'kind' is \"game\" or \"round\"");
    // Needed for the read of 'today' further down: value throws when the member has another type,
    // null included.
    if (kind == "game" && body.contains("today") && !body["today"].is_boolean()) {
        return ErrorResponse(400, "'today' is true or false");
    }
    if (kind == "round" &&
        !(body.contains("game") && body["game"].is_string() && IsHex(body["game"].get<std::string>(), 32))) {
        return ErrorResponse(400, "'game' is the game's ticket, 32 hex digits");
    }
    // Counted after the checks of the body, so a malformed request uses up none of the address's
    // allowance.
    if (const int64_t wait = tickets_.take(AddressGroupOf(request.address)); wait > 0) {
        ApiResponse r = ErrorResponse(429, "too many tickets from this address; try again later");
        r.headers["Retry-After"] = std::to_string(wait);
        return r;
    }
    const int64_t now = clock_();
    if (kind == "round") {
        // The game's ticket is lowered because a client may send it in capitals.
        const RoundTicket t{RandomHex(16), Lower(body["game"].get<std::string>()), now, now + ticketLifetimeMs};
        if (!store_.AddRoundTicket(t, now)) return ErrorResponse(404, "no such game ticket: it is unknown or expired");
        return JsonResponse(200, {{"ticket", t.id}, {"expiresMs", t.expiresMs}});
    }
    GameTicket t;
    t.id = RandomHex(16);
    t.issuedMs = now;
    t.expiresMs = now + ticketLifetimeMs;
    const std::string today = DayOf(now);
    // Today's game takes its clock from the day and the secret, so every such ticket of one day
    // has the same clock. Any other game gets a random one from 0 to 86399, and its ticket is
    // stored without a day.
    if (body.value("today", false)) {
        t.day = today;
        t.clock = ClockOfDay(today, daySecret_);
    } else {
        t.clock = static_cast<int64_t>(RandomBelow(86400));
    }
    store_.AddGameTicket(t, now);
    // The day sent is today's in both cases, also when the ticket itself has none.
    return JsonResponse(200, {{"ticket", t.id}, {"clock", t.clock}, {"day", today}, {"expiresMs", t.expiresMs}});
}

// Stores a run for later verification and answers 202 with its id and secret. Everything that can
// be refused from the body alone comes before the rate limit, and the parsing of the run after it.
ApiResponse Api::submit(const ApiRequest& request) {
    const int64_t arrived = clock_();
    if (request.body.size() > bodyLimit) return ErrorResponse(413, "the body is larger than 64 KB");
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return ErrorResponse(400, "the body is not a JSON object");
    Submission s;
    s.arrivedMs = arrived;
    s.playerHash = PlayerHashOf(body);
    if (s.playerHash.empty()) return ErrorResponse(400, playerNeeded);
    // A run sent without a name (the page sends it at the round's end) is
    // listed once its player names it.
    std::string why;
    // A missing name, null and "" all mean a run without a name. Any other value that is not text
    // is refused just below.
    if (body.contains("name") && !body["name"].is_null() &&
        !(body["name"].is_string() && body["name"].get<std::string>().empty())) {
        if (!body["name"].is_string()) return ErrorResponse(400, "'name' is the player's name, as text");
        const std::optional<std::string> name = BoardName(body["name"].get<std::string>(), why);
        if (!name) return ErrorResponse(400, why);
        s.name = *name;
        s.skeleton = NameSkeleton(s.name);
    }
    if (!body.contains("run") || !body["run"].is_string() || !IsRunText(body["run"].get<std::string>())) {
        return ErrorResponse(400, "'run' is the text after #run= in the run's link");
    }
    // Both tickets are optional and share the same checks. Only type and length are tested here,
    // not whether they are hex or known.
    for (const auto& [field, into] : {std::pair{"game", &s.gameTicket}, std::pair{"roundTicket", &s.roundTicket}}) {
        if (!body.contains(field) || body[field].is_null()) continue;
        if (!body[field].is_string() || body[field].get<std::string>().size() > 64) {
            return ErrorResponse(400, std::string("'") + field + "' is the text /api/tickets gave");
        }
        *into = Lower(body[field].get<std::string>());
    }
    if (body.contains("score") && !body["score"].is_null()) {
        // The integer test comes first, as get would throw on text and cut a fraction off.
        if (!body["score"].is_number_integer() || body["score"].get<int64_t>() < -32768 ||
            body["score"].get<int64_t>() > 32767) {
            return ErrorResponse(400, "'score' is the round's score, a whole number from -32768 to 32767");
        }
        s.claimedScore = body["score"].get<int64_t>();
    }
    // The page sends a game's run as it grows, each time for the round that
    // just ended: only that round is listed.
    if (!body.contains("round") || !body["round"].is_number_integer() || body["round"].get<int64_t>() < 0 ||
        body["round"].get<int64_t>() > 1000000) {
        return ErrorResponse(400, "'round' is the index of one of the run's rounds, a whole number from 0");
    }
    s.round = body["round"].get<int64_t>();
    // From here on a try counts against the address, even when the run is then refused by
    // Canonical or by the work bounds.
    if (const int64_t wait = submissions_.take(AddressGroupOf(request.address)); wait > 0) {
        ApiResponse r = ErrorResponse(429, "too many runs from this address; try again later");
        r.headers["Retry-After"] = std::to_string(wait);
        return r;
    }
    // Refused before any replay: a link that is no run, or a run longer
    // than the board takes.
    const std::optional<CanonicalRun> run = Canonical(body["run"].get<std::string>(), why);
    // 422 and not 400: the body was well formed, but the run in it cannot be taken.
    if (!run) return ErrorResponse(422, why);
    // The rewritten text is what gets stored, not the text that was sent.
    s.run = run->fragment;
    s.runHead = run->headHash;
    s.runEndMs = run->endMs;
    // The queue holds a bounded amount of work from each address and in all:
    // a run over the bounds is refused whole, to be sent again later.
    s.addressKey = AddressKeyOf(request.address, daySecret_);
    const Store::PendingLoad load = store_.Pending(s.addressKey);
    // The drain sees the waiting total before this run is added, and it must look before CheckWork
    // reads its rate.
    drain_.Look(arrived, load.totalMs);
    if (const std::optional<WorkRefusal> refusal = CheckWork(load, s.runEndMs, bounds_, drain_.MsPerSecond())) {
        ApiResponse r = ErrorResponse(refusal->status, refusal->message);
        r.headers["Retry-After"] = std::to_string(refusal->retryAfterSeconds);
        return r;
    }
    s.id = RandomHex(runIdBytes);
    // The secret leaves once, in the answer below. The store gets its hash, which own and run
    // later compare with.
    const std::string secret = RandomHex(16);
    s.secretHash = Sha256Hex(secret);
    const SubmitResult submitted = store_.Submit(s);
    // Both refusals return before the drain and the callback hear of the run, so a run that was
    // not stored is neither counted nor announced.
    if (submitted == SubmitResult::nameTaken) return ErrorResponse(409, nameTaken);
    if (submitted == SubmitResult::nameBanned) return ErrorResponse(403, nameBanned);
    drain_.Added(s.runEndMs);
    if (onSubmitted_) onSubmitted_();
    return JsonResponse(202, {{"id", s.id}, {"secret", secret}});
}

// Changes a run for its player, who must give both the run's secret and the player's key. Handle
// lets only the actions name and discard through, so whatever is not name is a discard.
ApiResponse Api::own(const std::string& id, const std::string& action, const ApiRequest& request) {
    if (request.method != "POST") return ErrorResponse(405, "use POST");
    if (request.body.size() > bodyLimit) return ErrorResponse(413, "the body is larger than 64 KB");
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return ErrorResponse(400, "the body is not a JSON object");
    if (!body.contains("secret") || !body["secret"].is_string()) {
        return ErrorResponse(400, "'secret' is the text the board gave with the run's id");
    }
    const std::string player = PlayerHashOf(body);
    if (player.empty()) return ErrorResponse(400, playerNeeded);
    // Hashed exactly as submit hashed it, without lowering: the secret must come back as it was
    // given.
    const std::string hash = Sha256Hex(body["secret"].get<std::string>());
    std::string name;
    if (action == "name") {
        if (!body.contains("name") || !body["name"].is_string()) return ErrorResponse(400, "a run needs a name");
        std::string why;
        const std::optional<std::string> kept = BoardName(body["name"].get<std::string>(), why);
        if (!kept) return ErrorResponse(400, why);
        name = *kept;
    }
    // A malformed id never reaches the store and gets the same result as an unknown one. For a
    // rename the name was checked and replaced by BoardName's form above.
    const OwnResult result = !IsRunId(id)       ? OwnResult::noSuchRun
                             : action == "name" ? store_.Rename(id, hash, player, name, NameSkeleton(name))
                                                : store_.Discard(id, hash, player);
    switch (result) {
    // One answer for a wrong id and a wrong secret, so it does not tell whether the run exists.
    case OwnResult::noSuchRun: return ErrorResponse(403, "no run of this id has this secret");
    case OwnResult::notThePlayers: return ErrorResponse(403, "this run is another player's");
    case OwnResult::nameTaken: return ErrorResponse(409, nameTaken);
    case OwnResult::nameBanned: return ErrorResponse(403, nameBanned);
    case OwnResult::done: break;
    }
    boards_.Clear(); // the change shows at once
    if (action == "discard") return JsonResponse(200, {{"id", id}, {"discarded", true}});
    return JsonResponse(200, {{"id", id}, {"name", name}});
}

// Serves two addresses: with link the run's playable link alone, without it the run's state and
// rounds.
ApiResponse Api::run(const std::string& id, const ApiRequest& request, bool link) {
    const std::optional<RunView> view = IsRunId(id) ? store_.Run(id) : std::nullopt;
    if (!view) return ErrorResponse(404, "no such run");
    // Tested before anything else is given out, so a hidden run shows neither name, rounds nor
    // link, even to the holder of its secret.
    if (view->hidden) return JsonResponse(200, {{"id", id}, {"hidden", true}, {"reason", "this run was taken off the board"}});
    // All three are needed: a verified run without a name is not yet listed.
    const bool listed = view->status == RunStatus::verified && view->listed && !view->name.empty();
    // A request without a secret is not the holder's, and no hash is computed for it.
    const bool holder = !request.runSecret.empty() && Sha256Hex(request.runSecret) == view->secretHash;
    // A run's text goes to the board's readers once it is listed, and to its
    // player (who holds its secret) before: never to one who only knows its id.
    if (link) {
        if (!listed && !holder) return ErrorResponse(403, "the run is shown once it is listed, or to its player");
        return JsonResponse(200, {{"link", "/" + std::string(runLinkMarker) + view->run}});
    }
    json rounds = json::array();
    for (const Round& r : view->rounds) rounds.push_back(RoundJson(r));
    // Starts as null and stays so for a run that is not listed or that the store gives no place.
    json place;
    if (listed) {
        if (const std::optional<Place> at = store_.PlaceOf(id)) {
            place = {{"all", at->all}, {"day", at->day ? json(*at->day) : json()}};
        }
    }
    // Missing values are sent as null and not left out, so the answer has the same members for
    // each run that is not hidden. The run's address is given only to those whom the link request
    // would answer.
    const json body = {{"id", id},
                       {"name", view->name},
                       {"status", StatusName(view->status)},
                       {"reason", view->reason},
                       {"rounds", rounds},
                       {"category", view->category ? json(CategoryName(*view->category)) : json()},
                       {"openReason", view->openReason.empty() ? json() : json(view->openReason)},
                       {"day", view->day.empty() ? json() : json(view->day)},
                       {"place", place},
                       {"when", IsoTime(view->arrivedMs)},
                       {"run", listed || holder ? json(RunAddress(id)) : json()}};
    return JsonResponse(200, body);
}

// Without any query this is the arcade board of all days, live and clean. Each word is checked
// against its allowed values before it enters the query.
ApiResponse Api::board(const ApiRequest& request) {
    BoardQuery q;
    // The fallback serves only for a key that is absent: a mode given as empty text stays empty
    // and is refused.
    auto get = [&](const char* key, const char* fallback) {
        const auto it = request.query.find(key);
        return it == request.query.end() ? std::string(fallback) : it->second;
    };
    q.mode = get("mode", "arcade");
    if (q.mode != "arcade" && q.mode != "simulation") return ErrorResponse(400, "mode is arcade or simulation");
    const int64_t now = clock_();
    const std::string day = get("day", "all");
    if (day != "all") {
        // An empty text from DayProblem means that the day can be asked for.
        if (const std::string problem = DayProblem(day, now); !problem.empty()) return ErrorResponse(400, problem);
    }
    // The query says all days with an empty day, while the answer below repeats the word the
    // client used.
    q.day = day == "all" ? "" : day;
    const std::string category = get("category", "live");
    if (category != "live" && category != "open") return ErrorResponse(400, "category is live or open");
    q.category = category == "live" ? Category::live : Category::open;
    const std::string rules = get("rules", "clean");
    if (rules != "clean" && rules != "any") return ErrorResponse(400, "rules is clean or any");
    q.cleanOnly = rules == "clean";
    // Only what was checked above makes the key: a read of any other words
    // was refused, so the boards there are bound the keys.
    const std::string key = CacheKeyOf(q);
    // A kept body is returned as it was, without asking the store, so it can be older than the
    // store's present state.
    if (const std::optional<std::string> kept = boards_.Find(key, now)) {
        ApiResponse response;
        response.body = *kept;
        return response;
    }
    json entries = json::array();
    for (const BoardEntry& e : store_.Board(q)) {
        entries.push_back({{"rank", e.rank},
                           {"id", e.id},
                           {"name", e.name},
                           {"score", e.score},
                           {"bestTrick", e.bestTrick},
                           {"reachedMs", Ms(e.reachedUs)},
                           {"category", CategoryName(e.category)},
                           {"when", IsoTime(e.whenMs)},
                           {"run", RunAddress(e.id)}});
    }
    // A day's clock is told once its day has begun: every day asked for has.
    const bool begun = day != "all";
    // The board of all days has no single clock, so its clock is null.
    ApiResponse response = JsonResponse(200, {{"entries", entries},
                                              {"mode", q.mode},
                                              {"day", day},
                                              {"category", category},
                                              {"rules", rules},
                                              {"clock", begun ? json(ClockOfDay(day, daySecret_)) : json()}});
    // Only complete answers get here, since each refusal returned earlier. The age counts from the
    // now read before the store was asked, so the entry never passes for newer than its data.
    boards_.Keep(key, response.body, now);
    return response;
}
