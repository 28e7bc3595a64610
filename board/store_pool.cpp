/*
 * Lets many threads share stores that each serve one thread at a time. Every Store method here
 * makes a temporary Lent, which takes an idle connection or opens one, forwards the call, and
 * gives the connection back when the statement ends. Only the idle list is shared, and the mutex
 * is held just to take from it or add to it, never during a query.
 */
#include "board/store_pool.h"

StorePool::StorePool(std::function<std::unique_ptr<Store>()> open, std::unique_ptr<Store> first)
    : open_(std::move(open)) {
    // A null first is left out, since Lent hands out whatever idle_ holds without checking it.
    if (first) idle_.push_back(std::move(first));
}

// If open_ throws, the exception reaches the caller and ~Lent does not run, so no empty pointer
// gets into idle_. Threads may call open_ at the same time.
StorePool::Lent::Lent(StorePool& pool) : pool_(pool) {
    {
        const std::lock_guard lock(pool_.mutex_);
        if (!pool_.idle_.empty()) {
            // The connection given back last is lent first.
            store_ = std::move(pool_.idle_.back());
            pool_.idle_.pop_back();
        }
    }
    // Opened outside the lock: a database that is slow to answer holds no other call.
    if (!store_) store_ = pool_.open_();
}

StorePool::Lent::~Lent() {
    // A connection whose call failed is kept too: the store reconnects on its next use.
    const std::lock_guard lock(pool_.mutex_);
    // Nothing here closes a connection, so the pool grows to its busiest moment: with one idle,
    // three calls at once open two more, and three stay.
    pool_.idle_.push_back(std::move(store_));
}

// The temporary lives to the end of the full expression, so the result is complete before another
// thread can get the connection.
std::string StorePool::DaySecret() { return Lent(*this)->DaySecret(); }
void StorePool::AddGameTicket(const GameTicket& t, int64_t nowMs) { Lent(*this)->AddGameTicket(t, nowMs); }
bool StorePool::AddRoundTicket(const RoundTicket& t, int64_t nowMs) { return Lent(*this)->AddRoundTicket(t, nowMs); }
SubmitResult StorePool::Submit(const Submission& s) { return Lent(*this)->Submit(s); }
std::optional<Job> StorePool::Claim(int64_t nowMs, int64_t leaseMs, const std::string& token) {
    return Lent(*this)->Claim(nowMs, leaseMs, token);
}
// This may run on another connection than the Claim did: the lease is checked by the token in the
// runs table, not by the connection.
bool StorePool::Finish(const Job& job, const Verdict& verdict) { return Lent(*this)->Finish(job, verdict); }
bool StorePool::Postpone(const Job& job, int64_t notBeforeMs) { return Lent(*this)->Postpone(job, notBeforeMs); }
std::optional<RunView> StorePool::Run(const std::string& id) { return Lent(*this)->Run(id); }
std::vector<BoardEntry> StorePool::Board(const BoardQuery& q) { return Lent(*this)->Board(q); }
std::optional<Place> StorePool::PlaceOf(const std::string& id) { return Lent(*this)->PlaceOf(id); }
OwnResult StorePool::Rename(const std::string& id, const std::string& secretHash, const std::string& playerHash,
                            const std::string& name, const std::string& skeleton) {
    return Lent(*this)->Rename(id, secretHash, playerHash, name, skeleton);
}
OwnResult StorePool::Discard(const std::string& id, const std::string& secretHash, const std::string& playerHash) {
    return Lent(*this)->Discard(id, secretHash, playerHash);
}
bool StorePool::Healthy() {
    // The try is for opening a connection when none is idle; the store's own Healthy does not
    // throw.
    try {
        return Lent(*this)->Healthy();
    } catch (const std::exception&) {
        return false; // no connection could be opened
    }
}
std::map<std::string, int64_t> StorePool::QueueCounts() { return Lent(*this)->QueueCounts(); }
bool StorePool::RenewLease(const Job& job, int64_t nowMs, int64_t leaseMs) {
    return Lent(*this)->RenewLease(job, nowMs, leaseMs);
}
int64_t StorePool::ReleaseLeases(const std::string& owner) { return Lent(*this)->ReleaseLeases(owner); }
Store::PendingLoad StorePool::Pending(const std::string& addressKey) { return Lent(*this)->Pending(addressKey); }
bool StorePool::SetHidden(const std::string& id, bool hidden) { return Lent(*this)->SetHidden(id, hidden); }
void StorePool::BanName(const std::string& skeleton) { Lent(*this)->BanName(skeleton); }
void StorePool::Backup(const std::string& path) { Lent(*this)->Backup(path); }
