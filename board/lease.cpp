#include "board/lease.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "board/logfmt.h"
#include "board/metrics.h"
#include "board/random_text.h"

namespace {

// Letters, digits and dashes only: an owner never holds the token's slash,
// nor what a pattern of the store could read as a wildcard.
std::string Plain(const std::string& text) {
    std::string plain;
    for (const char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        plain += kept ? c : '-';
    }
    return plain;
}

} // namespace

std::string EmbeddedLeaseOwner(const std::string& storeLocation) {
    std::error_code error;
    std::string where = storeLocation;
    if (where.starts_with("sqlite:")) {
        const std::filesystem::path file = std::filesystem::weakly_canonical(where.substr(7), error);
        if (!error) where = "sqlite:" + file.string();
    }
    return "board-" + Sha256Hex(where).substr(0, 16);
}

std::string ProcessLeaseOwner() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return Plain(std::string(host).substr(0, 64)) + "-" + std::to_string(::getpid()) + "-" + RandomHex(4);
}

std::string LeaseTokenOf(const std::string& owner) { return owner + "/" + RandomHex(16); }

LeaseKeeper::LeaseKeeper(Store& store, Job job, BoardClock clock, int64_t leaseMs, int64_t renewEveryMs)
    : store_(store), job_(std::move(job)), clock_(std::move(clock)), leaseMs_(leaseMs),
      renewEveryMs_(std::max<int64_t>(renewEveryMs, 10)), thread_([this] { keep(); }) {}

LeaseKeeper::~LeaseKeeper() { Stop(); }

bool LeaseKeeper::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return !lost_;
}

void LeaseKeeper::keep() {
    bool failing = false; // said once while the store fails
    std::unique_lock lock(mutex_);
    while (!lost_) {
        if (wake_.wait_for(lock, std::chrono::milliseconds(renewEveryMs_), [this] { return stopping_; })) return;
        lock.unlock();
        bool held = true;
        try {
            held = store_.RenewLease(job_, clock_(), leaseMs_);
            failing = false;
        } catch (const StoreError& e) {
            // Tried again at the next turn; the lease lasts a few of them.
            Metrics().CountStoreError();
            if (!failing) LogfmtLine("lease").add("run", job_.id).add("renewed", "no").add("error", e.what()).Write();
            failing = true;
        }
        lock.lock();
        lost_ = !held;
    }
}
