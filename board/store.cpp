/*
 * Opens the kind of store that a location's prefix names, and holds the words and keys that stores
 * file their rows under. Names and their readers must stay in step, since the words are written to
 * the database and read back.
 */
#include "board/store.h"

std::unique_ptr<Store> OpenStore(const std::string& location) {
    if (location.starts_with("postgresql://") || location.starts_with("postgres://")) {
        return OpenPostgresStore(location);
    }
    // Drops the seven characters of the prefix: "sqlite:/a/b" opens "/a/b".
    if (location.starts_with("sqlite:")) return OpenSqliteStore(location.substr(7));
    throw StoreError("unknown store '" + location + "': give sqlite:PATH or postgresql://...");
}

const char* StatusName(RunStatus status) {
    switch (status) {
    case RunStatus::pending: return "pending";
    case RunStatus::verified: return "verified";
    case RunStatus::refused: return "refused";
    }
    return "pending";
}

const char* CategoryName(Category category) { return category == Category::live ? "live" : "open"; }

const char* TicketStateName(TicketState state) {
    switch (state) {
    case TicketState::none: return "none";
    case TicketState::unknown: return "unknown";
    case TicketState::otherGame: return "other";
    case TicketState::used: return "used";
    case TicketState::valid: return "valid";
    }
    return "none";
}

// None is not tried in the loop because it is the answer for any word not recognized.
TicketState TicketStateOf(const std::string& name) {
    for (const TicketState s : {TicketState::unknown, TicketState::otherGame, TicketState::used, TicketState::valid}) {
        if (name == TicketStateName(s)) return s;
    }
    return TicketState::none;
}

std::vector<BoardScope> BoardScopesOf(const std::string& mode, Category category, const std::string& day) {
    // The empty day stands for all days. A round with a day gets four scopes, one without gets
    // two.
    std::vector<std::string> days{""};
    if (!day.empty()) days.push_back(day);
    std::vector<BoardScope> scopes;
    for (const std::string& d : days) {
        for (const bool clean : {false, true}) {
            const BoardQuery q{mode, d, category, clean, 0};
            scopes.push_back({BoardKeyOf(q), d, clean});
        }
    }
    return scopes;
}

// Mode "m", live, no day and not clean only gives "m/live/all/any". Changing the format would
// orphan rows already stored under old keys.
std::string BoardKeyOf(const BoardQuery& q) {
    return q.mode + "/" + CategoryName(q.category) + "/" + (q.day.empty() ? "all" : q.day) + "/" +
           (q.cleanOnly ? "clean" : "any");
}
