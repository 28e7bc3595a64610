// The board's services for the client's tests: requests kept until the test
// answers them, a store in memory, a clock the test moves, random bytes
// counted up, the player's wishes handed in, and every word told.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board_client/board_services.h"

class FakeBoardServices : public BoardServices {
public:
    struct Sent {
        uint64_t id;
        BoardRequest request;
        nlohmann::json body() const { return nlohmann::json::parse(request.body.empty() ? "null" : request.body); }
    };

    uint64_t Send(const BoardRequest& request) override {
        sent.push_back({++lastId, request});
        return lastId;
    }
    std::vector<BoardAnswer> TakeAnswers() override { return std::exchange(answers, {}); }
    void Wait(int ms) override { nowMs += ms; }
    std::optional<std::string> Load(const std::string& key) override {
        const auto found = store.find(key);
        return found == store.end() ? std::nullopt : std::optional(found->second);
    }
    bool Save(const std::string& key, const std::string& value) override {
        if (storeFull) return false;
        store[key] = value;
        return true;
    }
    void Forget(const std::string& key) override { store.erase(key); }
    std::vector<uint8_t> RandomBytes(size_t count) override {
        std::vector<uint8_t> bytes(count);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(++randomCounter);
        return bytes;
    }
    int64_t NowMs() override { return nowMs; }
    bool TodaysRide() override { return false; }
    void ShowBoardHere(bool here) override { boardHere = here; }
    void Tell(const BoardNews& news) override { told.push_back(news); }
    std::vector<PlayerWish> TakeWishes() override { return std::exchange(wishes, {}); }

    // The answer to the request of that id, taken at the next Pump.
    void Answer(uint64_t id, int status, const nlohmann::json& body, int retryAfter = 0) {
        answers.push_back({id, status, body.is_null() ? std::string() : body.dump(), status != 0, retryAfter});
    }
    // An answer that is no board's: a static server's page.
    void AnswerPage(uint64_t id, int status) { answers.push_back({id, status, "<html>Not Found</html>", false, 0}); }
    // The requests sent to path, oldest first.
    std::vector<Sent> To(const std::string& method, const std::string& path) const {
        std::vector<Sent> found;
        for (const Sent& s : sent)
            if (s.request.method == method && s.request.path == path) found.push_back(s);
        return found;
    }
    std::string LastWords() const { return told.empty() ? std::string() : told.back().text; }
    nlohmann::json Stored(const std::string& key) const {
        const auto found = store.find(key);
        return found == store.end() ? nlohmann::json() : nlohmann::json::parse(found->second);
    }

    std::vector<Sent> sent;
    std::vector<BoardAnswer> answers;
    std::map<std::string, std::string> store;
    bool storeFull = false;
    int64_t nowMs = 1'800'000'000'000;
    uint64_t lastId = 0;
    int randomCounter = 0;
    std::optional<bool> boardHere;
    std::vector<BoardNews> told;
    std::vector<PlayerWish> wishes;
};
