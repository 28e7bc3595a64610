// A statement run on a board's store behind the board's back, for the
// tests to see what the store keeps.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>

// The first value a statement gives, run on the store at location behind
// the board's back ("" when none).
inline std::string SqlAnswer(const std::string& location, const char* statement) {
    std::string answer;
    if (location.starts_with("sqlite:")) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(location.substr(7).c_str(), &db), SQLITE_OK);
        sqlite3_exec(
            db, statement,
            [](void* into, int, char** values, char**) {
                *static_cast<std::string*>(into) = values[0] ? values[0] : "";
                return 0;
            },
            &answer, nullptr);
        sqlite3_close(db);
    } else {
        PGconn* db = PQconnectdb(location.c_str());
        PGresult* r = PQexec(db, statement);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) answer = PQgetvalue(r, 0, 0);
        PQclear(r);
        PQfinish(db);
    }
    return answer;
}
