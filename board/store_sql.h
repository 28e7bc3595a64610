// What the two stores share of their SQL, written once in SQLite's form
// ("?" or "?N" placeholders, CAST where a type must be said): the schema's
// migrations from today's tables on, and the statements the dialects agree
// on. The PostgreSQL store numbers the placeholders ("$N"); each store keeps
// only what differs (its first tables, upserts, RETURNING, row locks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One step of the schema, applied in one transaction with its version
// stamp. postgres is nullptr where both dialects take the sqlite text.
struct StoreMigration {
    int version = 0;
    const char* sqlite = nullptr;
    const char* postgres = nullptr;
};

// In order of version; the last is storeSchema.
const std::vector<StoreMigration>& StoreMigrations();

// The oldest schema a store may have and still be brought forward.
inline constexpr int oldestMigratedSchema = 3;

// "?" and "?N" as PostgreSQL's "$N" (a bare "?" takes the next number).
// Question marks inside quoted text are left as they are.
std::string PostgresPlaceholders(std::string_view sql);

// The statements both stores run as they are.
namespace store_sql {
inline constexpr const char* healthy = "SELECT 1";
inline constexpr const char* queueCounts = "SELECT status, COUNT(*) FROM runs GROUP BY status";
inline constexpr const char* renewLease =
    "UPDATE runs SET lease_until = CAST(?1 AS BIGINT) + CAST(?2 AS BIGINT) "
    "WHERE seq = CAST(?3 AS BIGINT) AND lease_token = ?4 AND status = 'pending'";
inline constexpr const char* releaseLeases =
    "UPDATE runs SET lease_token = '', lease_until = 0 WHERE status = 'pending' AND lease_token <> '' "
    "AND substr(lease_token, 1, length(?1)) = ?1";
// The address's pending work, then all of it: from the pending runs' indexes.
inline constexpr const char* pending =
    "SELECT (SELECT COALESCE(SUM(run_end_ms), 0) FROM runs WHERE status = 'pending' AND address_key = ?1), "
    "(SELECT COUNT(*) FROM runs WHERE status = 'pending' AND address_key = ?1), "
    "(SELECT COALESCE(SUM(run_end_ms), 0) FROM runs WHERE status = 'pending'), "
    "(SELECT COUNT(*) FROM runs WHERE status = 'pending')";
// The key the address's next run queues behind.
inline constexpr const char* lastFairAt =
    "SELECT COALESCE(MAX(fair_at), 0) FROM runs WHERE status = 'pending' AND address_key = ?1";
inline constexpr const char* addRun =
    "INSERT INTO runs(id, name, skeleton, run, run_end_ms, claimed_score, round, arrived_ms, game_state, "
    "game_clock, game_day, round_state, round_issued_ms, secret_hash, player_hash, address_key, fair_at) "
    "VALUES(?1, ?2, ?3, ?4, CAST(?5 AS BIGINT), CAST(?6 AS BIGINT), CAST(?7 AS BIGINT), CAST(?8 AS BIGINT), ?9, "
    "CAST(?10 AS BIGINT), ?11, ?12, CAST(?13 AS BIGINT), ?14, ?15, ?16, CAST(?17 AS BIGINT))";
inline constexpr const char* isBanned = "SELECT 1 FROM banned_names WHERE skeleton = ?1";
inline constexpr const char* ban = "INSERT INTO banned_names(skeleton) VALUES(?1) ON CONFLICT (skeleton) DO NOTHING";
inline constexpr const char* dropBestOfName = "DELETE FROM best WHERE skeleton = ?1";
// A run as the operator finds it, with its listed round's board.
inline constexpr const char* findRun = "SELECT r.seq, r.skeleton, e.mode, e.category, e.day FROM runs r "
                                       "LEFT JOIN entries e ON e.run_seq = r.seq WHERE r.id = ?1";
inline constexpr const char* hideRun = "UPDATE runs SET hidden = CAST(?1 AS INTEGER) WHERE seq = CAST(?2 AS BIGINT)";
inline constexpr const char* hideEntry =
    "UPDATE entries SET hidden = CAST(?1 AS INTEGER) WHERE run_seq = CAST(?2 AS BIGINT)";
inline constexpr const char* setSchemaStamp = "UPDATE board_meta SET value = ?1 WHERE key = 'schema'";
inline constexpr const char* addDaySecret =
    "INSERT INTO board_meta(key, value) VALUES('day_secret', ?1) ON CONFLICT (key) DO NOTHING";
inline constexpr const char* readMeta = "SELECT key, value FROM board_meta";
} // namespace store_sql
