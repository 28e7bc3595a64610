/*
 * Reads the facts of a finished load over one libpq connection: one pass over the runs table fills
 * the list and the two maps, then four counting queries fill the figures. Each query is a
 * transaction of its own, so the figures agree with each other only while nothing else writes to
 * the database.
 */
#include "bench/board_load/stored_runs.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

#include "board/store.h"

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Only a result that carries rows passes: a statement that returns none, such as an UPDATE, throws
// too. The Result frees itself on either way out.
Result Query(PGconn* c, const std::string& sql) {
    Result r(PQexec(c, sql.c_str()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        throw std::runtime_error("the database cannot be read (" + sql + "): " + PQerrorMessage(c));
    }
    return r;
}

// For queries of exactly one row and column, as COUNT(*) gives even over an empty table.
int64_t Count(PGconn* c, const std::string& sql) {
    const Result r = Query(c, sql);
    return std::stoll(PQgetvalue(r.get(), 0, 0));
}

// Doubles each single quote, so that it's becomes 'it''s' and the text cannot end the SQL literal
// early.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return quoted + "'";
}

} // namespace

StoredFacts ReadStoredFacts(const std::string& address) {
    const Connection c(PQconnectdb(address.c_str()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot connect to the database: " + std::string(PQerrorMessage(c.get())));
    }
    StoredFacts facts;
    const Result rows = Query(c.get(), "SELECT id, status, seq FROM runs");
    for (int i = 0; i < PQntuples(rows.get()); ++i) {
        facts.runs.push_back({PQgetvalue(rows.get(), i, 0), PQgetvalue(rows.get(), i, 1)});
        facts.idOfSeq[PQgetvalue(rows.get(), i, 2)] = facts.runs.back().id;
        // A status no run has gets no key here, rather than a zero.
        ++facts.byStatus[facts.runs.back().status];
    }
    facts.copies = Count(c.get(), "SELECT COUNT(*) FROM runs WHERE status = 'refused' AND reason IN (" +
                                      Quoted(copyReason) + ", " + Quoted(sentBeforeReason) + ")");
    facts.claimedAgain = Count(c.get(), "SELECT COUNT(*) FROM runs WHERE attempts > 1");
    // Counts rides, not runs: three listed runs of one ride add 1.
    facts.ridesListedTwice = Count(c.get(), "SELECT COUNT(*) FROM (SELECT ro.ride FROM runs r "
                                            "JOIN rounds ro ON ro.run_seq = r.seq AND ro.idx = r.listed "
                                            "JOIN entries e ON e.run_seq = r.seq "
                                            "GROUP BY ro.ride HAVING COUNT(*) > 1) twice");
    facts.listedNotVerified = Count(c.get(), "SELECT COUNT(*) FROM entries e JOIN runs r ON r.seq = e.run_seq "
                                             "WHERE r.status <> 'verified'");
    return facts;
}
