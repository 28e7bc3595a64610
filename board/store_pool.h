// A store for many threads at once: each call is made on a connection of its
// own, taken from those the pool keeps (one more is opened when all are in
// use), so the HTTP threads never wait on each other's queries. A store
// object is one connection used by one thread at a time (store.h).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "board/store.h"

class StorePool : public Store {
public:
    // open makes a new connection (OpenStore of the location); first, when
    // given, is the first one kept.
    explicit StorePool(std::function<std::unique_ptr<Store>()> open, std::unique_ptr<Store> first = nullptr);

    std::string DaySecret() override;
    void AddGameTicket(const GameTicket& ticket, int64_t nowMs) override;
    bool AddRoundTicket(const RoundTicket& ticket, int64_t nowMs) override;
    SubmitResult Submit(const Submission& submission) override;
    std::optional<Job> Claim(int64_t nowMs, int64_t leaseMs, const std::string& leaseToken) override;
    bool Finish(const Job& job, const Verdict& verdict) override;
    bool Postpone(const Job& job, int64_t notBeforeMs) override;
    std::optional<RunView> Run(const std::string& id) override;
    std::vector<BoardEntry> Board(const BoardQuery& query) override;
    std::optional<Place> PlaceOf(const std::string& id) override;
    OwnResult Rename(const std::string& id, const std::string& secretHash, const std::string& playerHash,
                     const std::string& name, const std::string& skeleton) override;
    OwnResult Discard(const std::string& id, const std::string& secretHash, const std::string& playerHash) override;
    // False also when no connection can be opened.
    bool Healthy() override;
    std::map<std::string, int64_t> QueueCounts() override;
    bool RenewLease(const Job& job, int64_t nowMs, int64_t leaseMs) override;
    int64_t ReleaseLeases(const std::string& owner) override;
    PendingLoad Pending(const std::string& addressKey) override;
    bool SetHidden(const std::string& id, bool hidden) override;
    void BanName(const std::string& skeleton) override;
    void Backup(const std::string& path) override;

private:
    // A connection lent for one call, given back after it.
    class Lent {
    public:
        explicit Lent(StorePool& pool);
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;
        ~Lent();
        Store* operator->() const { return store_.get(); }

    private:
        StorePool& pool_;
        std::unique_ptr<Store> store_;
    };

    std::function<std::unique_ptr<Store>()> open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Store>> idle_;
};
