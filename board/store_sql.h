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

// A shared statement in PostgreSQL's form: "?" and "?N" become "$N" (a
// bare "?" takes the next number), and a comment "/*PG: ...*/" becomes its
// text (a row lock, which SQLite's write lock makes needless). Quoted text
// is left as it is.
std::string PostgresStatement(std::string_view sql);

// The statements both stores run. Numbers are cast, so that PostgreSQL
// knows their type; truth values too (SQLite keeps them as 0 and 1).
namespace store_sql {
inline constexpr const char* commit = "COMMIT";
inline constexpr const char* rollback = "ROLLBACK";
inline constexpr const char* dropOldGameTickets = "DELETE FROM game_tickets WHERE expires_ms <= CAST(?1 AS BIGINT)";
inline constexpr const char* dropOldRoundTickets = "DELETE FROM round_tickets WHERE expires_ms <= CAST(?1 AS BIGINT)";
inline constexpr const char* addGameTicket =
    "INSERT INTO game_tickets(id, issued_ms, expires_ms, clock, day) "
    "VALUES(?1, CAST(?2 AS BIGINT), CAST(?3 AS BIGINT), CAST(?4 AS BIGINT), ?5)";
inline constexpr const char* findGameTicket =
    "SELECT clock, day, run_head FROM game_tickets WHERE id = ?1 AND expires_ms > CAST(?2 AS BIGINT) /*PG: FOR UPDATE*/";
inline constexpr const char* bindGameTicket = "UPDATE game_tickets SET run_head = ?1 WHERE id = ?2";
inline constexpr const char* addRoundTicket = "INSERT INTO round_tickets(id, game, issued_ms, expires_ms) "
                                              "VALUES(?1, ?2, CAST(?3 AS BIGINT), CAST(?4 AS BIGINT))";
inline constexpr const char* findRoundTicket = "SELECT game, used, issued_ms FROM round_tickets "
                                               "WHERE id = ?1 AND expires_ms > CAST(?2 AS BIGINT) /*PG: FOR UPDATE*/";
inline constexpr const char* useRoundTicket = "UPDATE round_tickets SET used = TRUE WHERE id = ?1";
// Inserting first takes the name, or waits on the one who is taking it.
inline constexpr const char* takeName =
    "INSERT INTO names(skeleton, player_hash) VALUES(?1, ?2) ON CONFLICT (skeleton) DO NOTHING";
inline constexpr const char* nameOwner = "SELECT player_hash FROM names WHERE skeleton = ?1";
inline constexpr const char* isBanned = "SELECT 1 FROM banned_names WHERE skeleton = ?1";
inline constexpr const char* addRun =
    "INSERT INTO runs(id, name, skeleton, run, run_end_ms, claimed_score, round, arrived_ms, game_state, "
    "game_clock, game_day, round_state, round_issued_ms, secret_hash, player_hash, address_key, fair_at) "
    "VALUES(?1, ?2, ?3, ?4, CAST(?5 AS BIGINT), CAST(?6 AS BIGINT), CAST(?7 AS BIGINT), CAST(?8 AS BIGINT), ?9, "
    "CAST(?10 AS BIGINT), ?11, ?12, CAST(?13 AS BIGINT), ?14, ?15, ?16, CAST(?17 AS BIGINT))";
// The key the address's next run queues behind.
inline constexpr const char* lastFairAt =
    "SELECT COALESCE(MAX(fair_at), 0) FROM runs WHERE status = 'pending' AND address_key = ?1";
// The free pending run of least key; workers skip the rows others are taking.
inline constexpr const char* claim =
    "UPDATE runs SET lease_token = ?1, lease_until = CAST(?2 AS BIGINT) + CAST(?3 AS BIGINT), "
    "attempts = attempts + 1 WHERE seq = (SELECT seq FROM runs WHERE status = 'pending' AND "
    "lease_until <= CAST(?2 AS BIGINT) ORDER BY fair_at, seq LIMIT 1 /*PG: FOR UPDATE SKIP LOCKED*/) "
    "RETURNING seq, run, run_end_ms, claimed_score, round, arrived_ms, game_state, game_clock, game_day, "
    "round_state, round_issued_ms, attempts, id";
inline constexpr const char* finish =
    "UPDATE runs SET status = ?1, reason = ?2, category = ?3, open_reason = ?4, day = ?5, "
    "end_ms = CAST(?6 AS BIGINT), listed = CAST(?7 AS BIGINT), lease_token = '' "
    "WHERE seq = CAST(?8 AS BIGINT) AND lease_token = ?9 AND status = 'pending' "
    "RETURNING id, name, skeleton, arrived_ms, player_hash";
inline constexpr const char* postpone =
    "UPDATE runs SET lease_token = '', lease_until = CAST(?1 AS BIGINT) "
    "WHERE seq = CAST(?2 AS BIGINT) AND lease_token = ?3 AND status = 'pending'";
inline constexpr const char* renewLease =
    "UPDATE runs SET lease_until = CAST(?1 AS BIGINT) + CAST(?2 AS BIGINT) "
    "WHERE seq = CAST(?3 AS BIGINT) AND lease_token = ?4 AND status = 'pending'";
inline constexpr const char* releaseLeases =
    "UPDATE runs SET lease_token = '', lease_until = 0 WHERE status = 'pending' AND lease_token <> '' "
    "AND substr(lease_token, 1, length(?1)) = ?1";
inline constexpr const char* addRound =
    "INSERT INTO rounds(run_seq, idx, mode, score, best_trick, boosts, master, delay, start_us, end_us, ending, "
    "reached_us, ride) VALUES(CAST(?1 AS BIGINT), CAST(?2 AS BIGINT), ?3, CAST(?4 AS BIGINT), CAST(?5 AS BIGINT), "
    "CAST(?6 AS BIGINT), CAST(?7 AS BOOLEAN), CAST(?8 AS BIGINT), CAST(?9 AS BIGINT), CAST(?10 AS BIGINT), ?11, "
    "CAST(?12 AS BIGINT), ?13)";
// Inserting first takes the ride; a ride taken before is a copy.
inline constexpr const char* takeRide =
    "INSERT INTO rides(ride, player_hash) VALUES(?1, ?2) ON CONFLICT (ride) DO NOTHING";
inline constexpr const char* rideOwner = "SELECT player_hash FROM rides WHERE ride = ?1";
inline constexpr const char* refuseCopy = "UPDATE runs SET status = 'refused', reason = ?1, category = NULL, "
                                          "open_reason = '', listed = NULL WHERE seq = CAST(?2 AS BIGINT)";
// Hidden when its run was hidden while it waited.
inline constexpr const char* addEntry =
    "INSERT INTO entries(run_seq, run_id, mode, category, day, clean, score, best_trick, reached_us, when_ms, name, "
    "skeleton, hidden) VALUES(CAST(?1 AS BIGINT), ?2, ?3, ?4, ?5, CAST(?6 AS BOOLEAN), CAST(?7 AS BIGINT), "
    "CAST(?8 AS BIGINT), CAST(?9 AS BIGINT), CAST(?10 AS BIGINT), ?11, ?12, "
    "(SELECT hidden FROM runs WHERE seq = CAST(?1 AS BIGINT)))";
inline constexpr const char* dropBest = "DELETE FROM best WHERE board = ?1 AND skeleton = ?2";
inline constexpr const char* dropBestOfName = "DELETE FROM best WHERE skeleton = ?1";
// The name's best shown round on the board ?1 (of all days when ?5 is '',
// clean only when ?6).
inline constexpr const char* addBest =
    "INSERT INTO best(board, skeleton, run_seq, run_id, name, score, best_trick, reached_us, category, when_ms) "
    "SELECT ?1, skeleton, run_seq, run_id, name, score, best_trick, reached_us, category, when_ms FROM entries "
    "WHERE skeleton = ?2 AND mode = ?3 AND category = ?4 AND (CAST(?5 AS TEXT) = '' OR day = CAST(?5 AS TEXT)) "
    "AND (NOT CAST(?6 AS BOOLEAN) OR clean) AND hidden = 0 ORDER BY score DESC, reached_us, run_seq LIMIT 1";
inline constexpr const char* getRun =
    "SELECT seq, name, run, secret_hash, player_hash, status, reason, category, open_reason, day, arrived_ms, "
    "listed, hidden FROM runs WHERE id = ?1";
inline constexpr const char* getRounds =
    "SELECT idx, mode, score, best_trick, boosts, master, delay, start_us, end_us, ending, reached_us, ride "
    "FROM rounds WHERE run_seq = CAST(?1 AS BIGINT) ORDER BY idx";
// From the ranking's index, whatever the board.
inline constexpr const char* board = "SELECT run_id, name, score, best_trick, reached_us, category, when_ms FROM best "
                                     "WHERE board = ?1 ORDER BY score DESC, reached_us, run_seq LIMIT CAST(?2 AS BIGINT)";
// A listed round shown on the boards, and its name not banned.
inline constexpr const char* entryOfRun =
    "SELECT run_seq, mode, category, day, clean, score, reached_us, skeleton FROM entries e "
    "WHERE run_id = ?1 AND hidden = 0 AND NOT EXISTS (SELECT 1 FROM banned_names b WHERE b.skeleton = e.skeleton)";
// Three ranges of the ranking's index, less the name's own best.
inline constexpr const char* ahead =
    "SELECT (SELECT COUNT(*) FROM best WHERE board = ?1 AND score > CAST(?3 AS BIGINT)) + "
    "(SELECT COUNT(*) FROM best WHERE board = ?1 AND score = CAST(?3 AS BIGINT) AND reached_us < CAST(?4 AS BIGINT)) + "
    "(SELECT COUNT(*) FROM best WHERE board = ?1 AND score = CAST(?3 AS BIGINT) AND reached_us = CAST(?4 AS BIGINT) "
    "AND run_seq < CAST(?5 AS BIGINT)) - (SELECT COUNT(*) FROM best WHERE board = ?1 AND skeleton = ?2 AND "
    "(score > CAST(?3 AS BIGINT) OR (score = CAST(?3 AS BIGINT) AND (reached_us < CAST(?4 AS BIGINT) OR "
    "(reached_us = CAST(?4 AS BIGINT) AND run_seq < CAST(?5 AS BIGINT))))))";
// A run as its owner names or discards it, with its listed round's board.
inline constexpr const char* ownRun =
    "SELECT r.seq, r.player_hash, r.skeleton, e.mode, e.category, e.day FROM runs r "
    "LEFT JOIN entries e ON e.run_seq = r.seq WHERE r.id = ?1 AND r.secret_hash = ?2 /*PG: FOR UPDATE OF r*/";
// The same, as the operator finds it.
inline constexpr const char* findRun = "SELECT r.seq, r.skeleton, e.mode, e.category, e.day FROM runs r "
                                       "LEFT JOIN entries e ON e.run_seq = r.seq WHERE r.id = ?1 /*PG: FOR UPDATE OF r*/";
inline constexpr const char* renameRun = "UPDATE runs SET name = ?1, skeleton = ?2 WHERE seq = CAST(?3 AS BIGINT)";
inline constexpr const char* renameEntry =
    "UPDATE entries SET name = ?1, skeleton = ?2 WHERE run_seq = CAST(?3 AS BIGINT)";
inline constexpr const char* dropEntry = "DELETE FROM entries WHERE run_seq = CAST(?1 AS BIGINT)";
inline constexpr const char* dropRounds = "DELETE FROM rounds WHERE run_seq = CAST(?1 AS BIGINT)";
inline constexpr const char* dropRun = "DELETE FROM runs WHERE seq = CAST(?1 AS BIGINT)";
inline constexpr const char* hideRun = "UPDATE runs SET hidden = CAST(?1 AS INTEGER) WHERE seq = CAST(?2 AS BIGINT)";
inline constexpr const char* hideEntry =
    "UPDATE entries SET hidden = CAST(?1 AS INTEGER) WHERE run_seq = CAST(?2 AS BIGINT)";
inline constexpr const char* ban = "INSERT INTO banned_names(skeleton) VALUES(?1) ON CONFLICT (skeleton) DO NOTHING";
inline constexpr const char* healthy = "SELECT 1";
// Each from its partial index (the pending runs', the others').
inline constexpr const char* queueCounts =
    "SELECT status, COUNT(*) FROM runs WHERE status <> 'pending' GROUP BY status "
    "UNION ALL SELECT 'pending', COUNT(*) FROM runs WHERE status = 'pending'";
// The address's pending work, then all of it: from the pending runs' indexes.
inline constexpr const char* pending =
    "SELECT (SELECT COALESCE(SUM(run_end_ms), 0) FROM runs WHERE status = 'pending' AND address_key = ?1), "
    "(SELECT COUNT(*) FROM runs WHERE status = 'pending' AND address_key = ?1), "
    "(SELECT COALESCE(SUM(run_end_ms), 0) FROM runs WHERE status = 'pending'), "
    "(SELECT COUNT(*) FROM runs WHERE status = 'pending')";
inline constexpr const char* setSchemaStamp = "UPDATE board_meta SET value = ?1 WHERE key = 'schema'";
inline constexpr const char* addDaySecret =
    "INSERT INTO board_meta(key, value) VALUES('day_secret', ?1) ON CONFLICT (key) DO NOTHING";
inline constexpr const char* readMeta = "SELECT key, value FROM board_meta";
} // namespace store_sql
