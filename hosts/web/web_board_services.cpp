// The board's services in the page: hosts/web/board_services.js lends them
// (fetch, localStorage, crypto.getRandomValues, the page's board panel);
// this side turns them into BoardServices. Only the browser's build has it.
#include <emscripten.h>

#include "board_client/board_services.h"

extern "C" {
int farrowick_board_send(const char* method, const char* path, const char* body);
// Zero means nothing is waiting. Otherwise head receives five ints: request number, status,
// whether the body is JSON, seconds to wait before a retry, and the body's size in bytes.
int farrowick_board_next_answer(int* head);
void farrowick_board_take_answer(char* to);
int farrowick_board_stored_size(const char* key);
void farrowick_board_stored(const char* key, char* to);
int farrowick_board_store(const char* key, const char* value);
void farrowick_board_forget(const char* key);
void farrowick_board_random(uint8_t* to, size_t count);
double farrowick_board_now_ms();
int farrowick_board_todays_ride();
void farrowick_board_here(int here);
void farrowick_board_tell(int round, int stage, const char* text, const char* entry, int nameTaken);
// Works like the answers' pair, but with three ints: kind, round and the size of the name.
int farrowick_board_next_wish(int* head);
void farrowick_board_take_wish(char* to);
}

namespace {

// Adds no fields of its own: waiting answers, stored values and wishes stay behind the functions
// above, so a second object would draw on the same ones.
class PageBoardServices : public BoardServices {
public:
    uint64_t Send(const BoardRequest& request) override {
        // The number passes through int here and in TakeAnswers, so both sides widen it alike and
        // an answer can be matched to its request.
        return static_cast<uint64_t>(
            farrowick_board_send(request.method.c_str(), request.path.c_str(), request.body.c_str()));
    }
    std::vector<BoardAnswer> TakeAnswers() override {
        std::vector<BoardAnswer> answers;
        int head[5] = {};
        while (farrowick_board_next_answer(head) != 0) {
            BoardAnswer answer;
            answer.request = static_cast<uint64_t>(head[0]);
            answer.status = head[1];
            answer.json = head[2] != 0;
            answer.retryAfterSeconds = head[3];
            // The copy gets a bare pointer and no length, so the body must have its full size
            // before the call.
            answer.body.resize(static_cast<size_t>(head[4]));
            farrowick_board_take_answer(answer.body.data());
            answers.push_back(std::move(answer));
        }
        return answers;
    }
    // Hands the thread back to the browser. A fetch can't finish while this code keeps running, so
    // a loop that waits for an answer has to come through here.
    void Wait(int ms) override { emscripten_sleep(static_cast<unsigned>(ms)); }
    std::optional<std::string> Load(const std::string& key) override {
        const int size = farrowick_board_stored_size(key.c_str());
        // A negative size means nothing is stored under the key; size 0 is a stored empty value
        // and comes back as an empty string.
        if (size < 0) return std::nullopt;
        std::string value(static_cast<size_t>(size), '\0');
        farrowick_board_stored(key.c_str(), value.data());
        return value;
    }
    bool Save(const std::string& key, const std::string& value) override {
        // Both go over as C strings without a length, so each ends at its first zero byte.
        return farrowick_board_store(key.c_str(), value.c_str()) != 0;
    }
    void Forget(const std::string& key) override { farrowick_board_forget(key.c_str()); }
    std::vector<uint8_t> RandomBytes(size_t count) override {
        std::vector<uint8_t> bytes(count);
        farrowick_board_random(bytes.data(), count);
        return bytes;
    }
    // Comes as a double because a 32-bit int of milliseconds overflows after about 24.8 days; the
    // fraction is dropped.
    int64_t NowMs() override { return static_cast<int64_t>(farrowick_board_now_ms()); }
    bool TodaysRide() override { return farrowick_board_todays_ride() != 0; }
    void ShowBoardHere(bool here) override { farrowick_board_here(here ? 1 : 0); }
    void Tell(const BoardNews& news) override {
        farrowick_board_tell(news.round, static_cast<int>(news.stage), news.text.c_str(), news.entry.c_str(),
                             news.nameTaken ? 1 : 0);
    }
    std::vector<PlayerWish> TakeWishes() override {
        std::vector<PlayerWish> wishes;
        int head[3] = {};
        while (farrowick_board_next_wish(head) != 0) {
            PlayerWish wish;
            // Any kind but 1 is taken as a name: head {1, 3, 0} discards round 3 with an empty
            // name.
            wish.kind = head[0] == 1 ? PlayerWish::Kind::discard : PlayerWish::Kind::name;
            wish.round = head[1];
            wish.name.resize(static_cast<size_t>(head[2]));
            farrowick_board_take_wish(wish.name.data());
            wishes.push_back(std::move(wish));
        }
        return wishes;
    }
};

} // namespace

std::unique_ptr<BoardServices> OpenBoardServices() { return std::make_unique<PageBoardServices>(); }
