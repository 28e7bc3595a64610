/*
 * Holds the schema's history and the translation that lets one SQL text serve both databases.
 * StoreMigrations lists the steps in order: the first creates the tables in each dialect's own
 * types, the next alters them with text both accept. PostgresStatement rewrites a shared statement
 * from SQLite's placeholders into PostgreSQL's, in one pass that keeps track of quoted text.
 * Neither function touches a database; they only supply text for the stores to run.
 */
#include "board/store_sql.h"

#include "board/store.h"

#include <algorithm>

namespace {

// Times of rounds in emulated microseconds. best holds each name's best
// listed round on each board (see BoardScopesOf): a board read takes its
// first rows by the ranking, whatever the number of names or the size of
// the runs. These are the tables as the first versioned board made them;
// a migration never changes once released.
const char* const sqliteTables = R"(
CREATE TABLE board_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE game_tickets(
    id TEXT PRIMARY KEY, issued_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL, clock INTEGER NOT NULL,
    day TEXT NOT NULL, run_head TEXT NOT NULL DEFAULT '');
CREATE INDEX game_tickets_expiry ON game_tickets(expires_ms);
CREATE TABLE round_tickets(
    id TEXT PRIMARY KEY, game TEXT NOT NULL, issued_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL,
    used INTEGER NOT NULL DEFAULT 0);
CREATE INDEX round_tickets_expiry ON round_tickets(expires_ms);
CREATE TABLE names(skeleton TEXT PRIMARY KEY, player_hash TEXT NOT NULL);
CREATE TABLE runs(
    seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, skeleton TEXT NOT NULL,
    run TEXT NOT NULL, run_end_ms INTEGER NOT NULL, claimed_score INTEGER, round INTEGER NOT NULL,
    arrived_ms INTEGER NOT NULL, game_state TEXT NOT NULL, game_clock INTEGER NOT NULL, game_day TEXT NOT NULL,
    round_state TEXT NOT NULL, round_issued_ms INTEGER NOT NULL, secret_hash TEXT NOT NULL, player_hash TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending', reason TEXT NOT NULL DEFAULT '', category TEXT,
    open_reason TEXT NOT NULL DEFAULT '', day TEXT NOT NULL DEFAULT '', end_ms INTEGER NOT NULL DEFAULT 0,
    listed INTEGER, lease_token TEXT NOT NULL DEFAULT '', lease_until INTEGER NOT NULL DEFAULT 0,
    attempts INTEGER NOT NULL DEFAULT 0);
CREATE INDEX runs_pending ON runs(status, seq);
CREATE TABLE rounds(
    run_seq INTEGER NOT NULL, idx INTEGER NOT NULL, mode TEXT NOT NULL, score INTEGER NOT NULL,
    best_trick INTEGER NOT NULL, boosts INTEGER NOT NULL, master INTEGER NOT NULL, delay INTEGER NOT NULL,
    start_us INTEGER NOT NULL, end_us INTEGER NOT NULL, ending TEXT NOT NULL, reached_us INTEGER NOT NULL,
    ride TEXT NOT NULL, PRIMARY KEY(run_seq, idx));
CREATE TABLE rides(ride TEXT PRIMARY KEY, player_hash TEXT NOT NULL);
CREATE TABLE entries(
    run_seq INTEGER PRIMARY KEY, run_id TEXT NOT NULL, mode TEXT NOT NULL, category TEXT NOT NULL, day TEXT NOT NULL,
    clean INTEGER NOT NULL, score INTEGER NOT NULL, best_trick INTEGER NOT NULL, reached_us INTEGER NOT NULL,
    when_ms INTEGER NOT NULL, name TEXT NOT NULL, skeleton TEXT NOT NULL);
CREATE INDEX entries_name ON entries(skeleton, mode, category);
CREATE TABLE best(
    board TEXT NOT NULL, skeleton TEXT NOT NULL, run_seq INTEGER NOT NULL, run_id TEXT NOT NULL, name TEXT NOT NULL,
    score INTEGER NOT NULL, best_trick INTEGER NOT NULL, reached_us INTEGER NOT NULL, category TEXT NOT NULL,
    when_ms INTEGER NOT NULL, PRIMARY KEY(board, skeleton));
CREATE INDEX best_rank ON best(board, score DESC, reached_us, run_seq);
INSERT INTO board_meta(key, value) VALUES('schema', '3');
)";

// The same tables and columns as sqliteTables, in PostgreSQL's types. Times and counts are BIGINT
// because INTEGER has only 32 bits there, too few for milliseconds since 1970, while SQLite's
// INTEGER holds 64. Flags are BOOLEAN, and seq numbers itself through BIGSERIAL. The index
// entries_run exists here but not in the SQLite text, which is why the next migration creates it
// with IF NOT EXISTS. Both texts end by stamping schema 3, so a column changed in one must have
// its match in the other.
const char* const postgresTables = R"(
CREATE TABLE board_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE game_tickets(
    id TEXT PRIMARY KEY, issued_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL, clock BIGINT NOT NULL,
    day TEXT NOT NULL, run_head TEXT NOT NULL DEFAULT '');
CREATE INDEX game_tickets_expiry ON game_tickets(expires_ms);
CREATE TABLE round_tickets(
    id TEXT PRIMARY KEY, game TEXT NOT NULL, issued_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL,
    used BOOLEAN NOT NULL DEFAULT FALSE);
CREATE INDEX round_tickets_expiry ON round_tickets(expires_ms);
CREATE TABLE names(skeleton TEXT PRIMARY KEY, player_hash TEXT NOT NULL);
CREATE TABLE runs(
    seq BIGSERIAL PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, skeleton TEXT NOT NULL,
    run TEXT NOT NULL, run_end_ms BIGINT NOT NULL, claimed_score BIGINT, round BIGINT NOT NULL,
    arrived_ms BIGINT NOT NULL, game_state TEXT NOT NULL, game_clock BIGINT NOT NULL, game_day TEXT NOT NULL,
    round_state TEXT NOT NULL, round_issued_ms BIGINT NOT NULL, secret_hash TEXT NOT NULL, player_hash TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending', reason TEXT NOT NULL DEFAULT '', category TEXT,
    open_reason TEXT NOT NULL DEFAULT '', day TEXT NOT NULL DEFAULT '', end_ms BIGINT NOT NULL DEFAULT 0,
    listed BIGINT, lease_token TEXT NOT NULL DEFAULT '', lease_until BIGINT NOT NULL DEFAULT 0,
    attempts INTEGER NOT NULL DEFAULT 0);
CREATE INDEX runs_pending ON runs(seq) WHERE status = 'pending';
CREATE TABLE rounds(
    run_seq BIGINT NOT NULL, idx BIGINT NOT NULL, mode TEXT NOT NULL, score BIGINT NOT NULL,
    best_trick BIGINT NOT NULL, boosts BIGINT NOT NULL, master BOOLEAN NOT NULL, delay BIGINT NOT NULL,
    start_us BIGINT NOT NULL, end_us BIGINT NOT NULL, ending TEXT NOT NULL, reached_us BIGINT NOT NULL,
    ride TEXT NOT NULL, PRIMARY KEY(run_seq, idx));
CREATE TABLE rides(ride TEXT PRIMARY KEY, player_hash TEXT NOT NULL);
CREATE TABLE entries(
    run_seq BIGINT PRIMARY KEY, run_id TEXT NOT NULL, mode TEXT NOT NULL, category TEXT NOT NULL, day TEXT NOT NULL,
    clean BOOLEAN NOT NULL, score BIGINT NOT NULL, best_trick BIGINT NOT NULL, reached_us BIGINT NOT NULL,
    when_ms BIGINT NOT NULL, name TEXT NOT NULL, skeleton TEXT NOT NULL);
CREATE INDEX entries_name ON entries(skeleton, mode, category);
CREATE INDEX entries_run ON entries(run_id);
CREATE TABLE best(
    board TEXT NOT NULL, skeleton TEXT NOT NULL, run_seq BIGINT NOT NULL, run_id TEXT NOT NULL, name TEXT NOT NULL,
    score BIGINT NOT NULL, best_trick BIGINT NOT NULL, reached_us BIGINT NOT NULL, category TEXT NOT NULL,
    when_ms BIGINT NOT NULL, PRIMARY KEY(board, skeleton));
CREATE INDEX best_rank ON best(board, score DESC, reached_us, run_seq);
INSERT INTO board_meta(key, value) VALUES('schema', '3');
)";

// Fair claims (a key per pending run, see Store::Claim), the client's
// address key, moderation (hidden runs, banned names), and the indexes the
// claims, the queue's counts and a run's page read from. The pending runs'
// indexes carry what a claim filters on and what the pending work adds up,
// so that neither reads the runs themselves.
const char* const fairQueueAndModeration = R"(
ALTER TABLE runs ADD COLUMN address_key TEXT NOT NULL DEFAULT '';
ALTER TABLE runs ADD COLUMN fair_at BIGINT NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;
ALTER TABLE entries ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;
CREATE TABLE banned_names(skeleton TEXT PRIMARY KEY);
UPDATE runs SET fair_at = arrived_ms + run_end_ms WHERE status = 'pending';
DROP INDEX runs_pending;
CREATE INDEX runs_fair ON runs(fair_at, seq, lease_until, run_end_ms) WHERE status = 'pending';
CREATE INDEX runs_address ON runs(address_key, fair_at, run_end_ms) WHERE status = 'pending';
CREATE INDEX IF NOT EXISTS entries_run ON entries(run_id);
CREATE INDEX runs_done ON runs(status) WHERE status <> 'pending';
)";

} // namespace

// The list is built on the first call and then shared: the reference stays valid until the program
// ends, and C++ makes that first initialization happen once even when several threads open stores
// together.
const std::vector<StoreMigration>& StoreMigrations() {
    // Version 3 has a text for each dialect; version 4 gives nullptr for PostgreSQL, so its one
    // text must stay valid in both. Its BIGINT columns are plain integers to SQLite. It also gives
    // runs already waiting a fair_at of arrival plus length: one that arrived at 5000 and lasts
    // 60000 gets 65000. Append new steps at the end, to keep the order by version.
    static const std::vector<StoreMigration> migrations{
        {3, sqliteTables, postgresTables},
        {4, fairQueueAndModeration, nullptr},
    };
    // Raising storeSchema alone stops the build here, as a reminder to add the step above and then
    // change this number too.
    static_assert(storeSchema == 4, "a new schema needs its migration here");
    return migrations;
}

std::string PostgresStatement(std::string_view sql) {
    // The match is exact, space included; a comment that starts otherwise is copied like any other
    // text.
    static constexpr std::string_view marker = "/*PG: ";
    std::string out;
    // "?1" keeps its length as "$1", but a bare "?" grows by at least one character, hence the
    // spare room.
    out.reserve(sql.size() + 16);
    // Counts bare placeholders only. An explicit "?3" does not move it, so a statement should keep
    // to one style: "?3, ?" would give "$3, $1".
    int next = 0;
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (!quoted && sql.substr(i).starts_with(marker)) {
            const size_t end = std::min(sql.find("*/", i), sql.size());
            out.append(sql.substr(i + marker.size(), end - i - marker.size()));
            // Leaves i on the closing slash, which the loop's own step then passes. The comment's
            // content is not scanned, so a placeholder inside it would not be renumbered.
            i = end + 1;
            continue;
        }
        // A doubled quote inside a literal flips this twice and so leaves the state as it was. The
        // quote itself is copied just below.
        if (c == '\'') quoted = !quoted;
        if (c != '?' || quoted) {
            out += c;
            continue;
        }
        // Finds the end of the number, if there is one: for "?12)" end stops at the parenthesis,
        // three past i.
        size_t end = i + 1;
        while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
        out += '$';
        // No digit followed, so this is a bare "?": the first becomes $1, the second $2.
        if (end == i + 1) {
            out += std::to_string(++next);
        } else {
            // The digits are copied as written, so a number used twice, as ?1 often is, still
            // refers to the same bound value.
            out.append(sql.substr(i + 1, end - i - 1));
        }
        // Steps back to the placeholder's last character, because the loop adds one; without this
        // the character after it would be lost.
        i = end - 1;
    }
    return out;
}
