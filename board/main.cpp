// farrowick-board: the board's server, its workers, or both.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "board/api.h"
#include "board/board_options.h"
#include "board/http_server.h"
#include "board/kept_port.h"
#include "board/lease.h"
#include "board/store_commands.h"
#include "board/store_pool.h"
#include "board/worker.h"

namespace {

// How long a board read is answered again from memory.
constexpr int64_t boardCacheMs = 1000;

// Linux keeps a link to the running program at /proc/self/exe, so the folder is found whatever the
// working directory. If the link cannot be read, the bare name is returned.
std::string BesideThisProgram(const std::string& name) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? name : (self.parent_path() / name).string();
}

// Takes XDG_DATA_HOME, then HOME, and skips either one unless it is an absolute path. The last
// resort is a folder in the working directory.
std::string DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/farrowick/board";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/farrowick/board";
    }
    return "farrowick-board";
}

} // namespace

int main(int argc, char** argv) {
    // No process of the board's user (a verifier where namespaces are
    // refused, among them) may read this one's memory, with its day secret
    // and the database's password, through /proc or ptrace.
    ::prctl(PR_SET_DUMPABLE, 0);
    std::string error;
    const std::optional<BoardOptions> options = ParseBoardOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "farrowick-board: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(BoardUsage(), stdout);
        return 0;
    }
    for (const std::string& warning : options->warnings) std::fprintf(stderr, "farrowick-board: %s\n", warning.c_str());
    if (IsStoreCommand(*options)) {
        return RunStoreCommand(*options, options->database.empty() ? "sqlite:" +
                                                                         (options->data.empty() ? DefaultDataFolder()
                                                                                                : options->data) +
                                                                         "/board.sqlite3"
                                                                   : options->database);
    }
    std::string location = options->database;
    if (location.empty()) {
        const std::string folder = options->data.empty() ? DefaultDataFolder() : options->data;
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        if (made) {
            std::fprintf(stderr, "farrowick-board: cannot make the folder %s: %s\n", folder.c_str(),
                         made.message().c_str());
            return 1;
        }
        location = "sqlite:" + folder + "/board.sqlite3";
    }

    // The signals that end the server are taken by sigwait below, in no thread.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    try {
        std::unique_ptr<Store> store = OpenStore(location);
        WorkerSettings work;
        // The verifier runs in the root folder: its path is made absolute first.
        work.verifier.program =
            std::filesystem::absolute(options->verifier.empty() ? BesideThisProgram("farrowick-verify") : options->verifier)
                .string();
        if (options->workers > 0 && ::access(work.verifier.program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "farrowick-board: the verifier %s is not a program that can be run (--verifier)\n",
                         work.verifier.program.c_str());
            return 1;
        }
        if (options->workers > 0) {
            work.verifier.sandbox = PrepareVerifierSandbox(work.verifier.program);
            if (!work.verifier.sandbox->failure.empty()) {
                std::fprintf(stderr, "farrowick-board: %s\n", work.verifier.sandbox->failure.c_str());
                return 1;
            }
            if (work.verifier.sandbox->bubblewrap.empty()) {
                std::fprintf(stderr, "farrowick-board: the verifier runs without namespaces: %s\n",
                             work.verifier.sandbox->notice.c_str());
            }
        }
        work.verifier.memoryBytes = static_cast<uint64_t>(options->verifierMemoryMb) << 20;
        work.leaseMs = static_cast<int64_t>(options->leaseSeconds) * 1000;
        // A board that serves and verifies on its own SQLite file is the only
        // one to hold its leases: those it held when it was killed are its
        // own to take back at once, not after they run out.
        if (options->http && options->workers > 0 && location.starts_with("sqlite:")) {
            work.leaseOwner = EmbeddedLeaseOwner(location);
            if (const int64_t taken = store->ReleaseLeases(work.leaseOwner); taken > 0) {
                std::fprintf(stderr, "farrowick-board: %lld run%s this board was verifying when it stopped %s again\n",
                             static_cast<long long>(taken), taken == 1 ? "" : "s",
                             taken == 1 ? "is verified" : "are verified");
            }
        }
        std::unique_ptr<WorkerPool> workers;
        if (options->workers > 0) {
            workers = std::make_unique<WorkerPool>(location, work, RealTimeMs, options->workers);
        }
        std::unique_ptr<StorePool> stores;
        std::unique_ptr<Api> api;
        std::unique_ptr<HttpServer> http;
        if (options->http) {
            WorkerPool* pool = workers.get();
            // Each HTTP thread's call gets a connection of its own.
            stores = std::make_unique<StorePool>([location] { return OpenStore(location); }, std::move(store));
            api = std::make_unique<Api>(
                *stores, RealTimeMs, options->rate,
                [pool] {
                    if (pool != nullptr) pool->Nudge();
                },
                boardCacheMs,
                WorkBounds{static_cast<int64_t>(options->addressMinutes) * 60000,
                           static_cast<int64_t>(options->pendingMinutes) * 60000});
            HttpSettings settings;
            settings.address = options->listen;
            settings.port = options->port;
            settings.site = options->site;
            settings.threads = options->threads;
            settings.connectionsPerAddress = options->connectionsPerAddress;
            settings.requestSeconds = options->requestSeconds;
            settings.trustedProxies = options->trustedProxies;
            if (options->portFile.empty()) {
                http = std::make_unique<HttpServer>(settings, *api, *stores);
            } else {
                std::string refused;
                const KeptPort kept = ListenOnKeptPort(options->portFile, options->port, [&](int port) {
                    settings.port = port;
                    try {
                        http = std::make_unique<HttpServer>(settings, *api, *stores);
                        return true;
                    } catch (const std::runtime_error& e) {
                        refused = e.what();
                        return false;
                    }
                });
                if (!kept.note.empty()) std::fprintf(stderr, "farrowick-board: %s\n", kept.note.c_str());
                if (!kept.port) throw std::runtime_error(refused + "; no port from " + std::to_string(options->port) +
                                                         " to " + std::to_string(options->port + keptPortSearch - 1) +
                                                         " is free");
            }
            std::printf("farrowick-board: listening on http://%s:%d/\n",
                        options->listen.find(':') == std::string::npos ? options->listen.c_str()
                                                                       : ("[" + options->listen + "]").c_str(),
                        http->port());
        } else {
            std::printf("farrowick-board: verifying with %d worker%s\n", options->workers,
                        options->workers == 1 ? "" : "s");
        }
        std::fflush(stdout);
        int signal = 0;
        sigwait(&ending, &signal);
        http.reset();
        // A worker may be minutes into a hostile run: the process ends now,
        // its verifiers with it (they die with their parent), and its runs
        // are taken again when their short leases run out (at once by this
        // board itself, when it serves its own SQLite file). Nothing half written is
        // kept by either store.
        std::fflush(nullptr);
        std::_Exit(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "farrowick-board: %s\n", e.what());
        return 1;
    }
    return 0;
}
