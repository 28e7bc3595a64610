/*
 * Chooses the store by the prefix of its location, throwing StoreError for an unknown one, and
 * turns statuses and categories into the words kept in the database.
 */
#include "board/store.h"

std::unique_ptr<Store> OpenStore(const std::string& location) {
    if (location.starts_with("postgresql://") || location.starts_with("postgres://")) {
        return OpenPostgresStore(location);
    }
    // Drops the seven characters of the prefix: "sqlite:board.db" opens "board.db".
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
