// The stores the board's tests run against: SQLite in a scratch folder, and
// PostgreSQL in a private cluster that the tests start themselves (initdb
// and pg_ctl in a scratch folder, on a Unix socket there only, as nobody
// when the tests run as root). Each test gets a database of its own.
#pragma once

#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "support/unprivileged_child.h"

enum class StoreKind { sqlite, postgres };

// AddressSanitizer and ThreadSanitizer map terabytes that they never use: a verifier built with
// one runs under no limit of its address space.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif

inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::sqlite ? "SQLite" : "PostgreSQL";
}

inline const char* const postgresBin = "/usr/lib/postgresql/15/bin";

// Runs a program to its end, as nobody when the tests run as root, with its
// output into log. Its exit status, or -1.
inline int RunAsTester(const std::vector<std::string>& command, const std::string& log) {
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (::geteuid() == 0 && (::setgid(nobodyUser) != 0 || ::setuid(nobodyUser) != 0)) ::_exit(3);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The one cluster of this test program, started by the first test that needs it.
class PostgresCluster {
public:
    static PostgresCluster& Get() {
        static PostgresCluster cluster;
        return cluster;
    }
    static bool Available() { return std::filesystem::exists(std::string(postgresBin) + "/initdb"); }

    bool started() const { return started_; }
    const std::string& failure() const { return failure_; }

    // A new empty database's address.
    std::string NewDatabase() {
        static std::atomic<int> count{0};
        const std::string name = "board_" + std::to_string(::getpid()) + "_" + std::to_string(++count);
        PGconn* c = PQconnectdb(Address("postgres").c_str());
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) ADD_FAILURE() << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        return Address(name);
    }
    std::string Address(const std::string& database) const {
        return "postgresql:///" + database + "?host=" + folder_ + "&user=board";
    }

    // Restarts the server with pg_ctl's mode ("fast" or "immediate"): every
    // connection to it is dropped. True once it answers again.
    bool Restart(const std::string& mode) {
        return RunAsTester({std::string(postgresBin) + "/pg_ctl", "-D", folder_ + "/data", "-m", mode, "-w", "-l",
                            folder_ + "/server.log", "restart"},
                           folder_ + "/ctl.log") == 0;
    }

    bool Stop(const std::string& mode) {
        return RunAsTester({std::string(postgresBin) + "/pg_ctl", "-D", folder_ + "/data", "-m", mode, "-w", "stop"},
                           folder_ + "/ctl.log") == 0;
    }
    bool Start() {
        return RunAsTester({std::string(postgresBin) + "/pg_ctl", "-D", folder_ + "/data", "-w", "-l",
                            folder_ + "/server.log", "-o", serverOptions(), "start"},
                           folder_ + "/ctl.log") == 0;
    }

    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster() {
        if (started_) {
            RunAsTester(
                {std::string(postgresBin) + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"},
                folder_ + "/ctl.log");
        }
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

private:
    PostgresCluster() {
        if (!Available()) return;
        std::string name = "/tmp/farrowick-pg-XXXXXX";
        if (::mkdtemp(name.data()) == nullptr) {
            failure_ = "no scratch folder";
            return;
        }
        folder_ = name;
        if (::geteuid() == 0 && ::chown(folder_.c_str(), nobodyUser, nobodyUser) != 0) {
            failure_ = "cannot give the scratch folder to nobody";
            return;
        }
        const std::string log = folder_ + "/ctl.log";
        if (RunAsTester({std::string(postgresBin) + "/initdb", "-D", folder_ + "/data", "-U", "board", "-A", "trust",
                         "-N", "-E", "UTF8", "--locale=C"},
                        log) != 0) {
            failure_ = "initdb failed: see " + log;
            return;
        }
        if (!Start()) {
            failure_ = "the cluster did not start: see " + log + " and " + folder_ + "/server.log";
            return;
        }
        started_ = true;
    }

    std::string serverOptions() const { return "-k " + folder_ + " -c listen_addresses= -F -c max_connections=200"; }

    std::string folder_;
    std::string failure_;
    bool started_ = false;
};

// A scratch folder and a store location of the kind the test is for.
class BoardStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        std::string name = (std::filesystem::temp_directory_path() / "farrowick-board-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder = name;
        if (GetParam() == StoreKind::sqlite) {
            location = "sqlite:" + folder + "/board.sqlite3";
            return;
        }
        if (!PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL's binaries are not in " << postgresBin;
        PostgresCluster& cluster = PostgresCluster::Get();
        ASSERT_TRUE(cluster.started()) << cluster.failure();
        location = cluster.NewDatabase();
    }
    void TearDown() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    std::string folder;
    std::string location;
};
