#include "board_client/stored_rounds.h"

#include <algorithm>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// The stored array, or an empty one when it is missing or damaged.
json loadArray(BoardServices& store, const char* key) {
    const std::optional<std::string> text = store.Load(key);
    if (!text) return json::array();
    json list = json::parse(*text, nullptr, false);
    return list.is_array() ? list : json::array();
}

template <typename T> T field(const json& object, const char* name, T otherwise) {
    const auto found = object.find(name);
    if (found == object.end()) return otherwise;
    if constexpr (std::is_same_v<T, std::string>) return found->is_string() ? found->get<std::string>() : otherwise;
    else if constexpr (std::is_same_v<T, bool>) return found->is_boolean() ? found->get<bool>() : otherwise;
    else return found->is_number_integer() ? found->get<T>() : otherwise;
}

std::optional<int> placeOf(const json& place, const char* name) {
    const auto found = place.find(name);
    if (found == place.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<int>();
}

json sentJson(const SentRound& r) {
    json place = nullptr;
    if (r.place) place = {{"day", r.place->day ? json(*r.place->day) : json()}, {"all", r.place->all ? json(*r.place->all) : json()}};
    return {{"id", r.id},
            {"secret", r.secret},
            {"mode", r.simulation ? "simulation" : "arcade"},
            {"score", r.score},
            {"day", r.day},
            {"name", r.name},
            {"status", r.status},
            {"category", r.category.empty() ? json() : json(r.category)},
            {"place", place},
            {"sentMs", r.sentMs}};
}

SentRound sentOf(const json& o) {
    SentRound r;
    r.id = field<std::string>(o, "id", "");
    r.secret = field<std::string>(o, "secret", "");
    r.simulation = field<std::string>(o, "mode", "") == "simulation";
    r.score = field<int>(o, "score", 0);
    r.day = field<std::string>(o, "day", "");
    r.name = field<std::string>(o, "name", "");
    r.status = field<std::string>(o, "status", "pending");
    r.category = field<std::string>(o, "category", "");
    if (const auto place = o.find("place"); place != o.end() && place->is_object())
        r.place = BoardPlace{placeOf(*place, "day"), placeOf(*place, "all")};
    r.sentMs = field<int64_t>(o, "sentMs", 0);
    return r;
}

json keptJson(const KeptRound& r) {
    return {{"key", r.key},           {"run", r.run},     {"round", r.round},
            {"game", r.game},         {"roundTicket", r.roundTicket},
            {"mode", r.simulation ? "simulation" : "arcade"},
            {"score", r.score},       {"name", r.name},   {"playedMs", r.playedMs}};
}

KeptRound keptOf(const json& o) {
    KeptRound r;
    r.key = field<std::string>(o, "key", "");
    r.run = field<std::string>(o, "run", "");
    r.round = field<int>(o, "round", 0);
    r.game = field<std::string>(o, "game", "");
    r.roundTicket = field<std::string>(o, "roundTicket", "");
    r.simulation = field<std::string>(o, "mode", "") == "simulation";
    r.score = field<int>(o, "score", 0);
    r.name = field<std::string>(o, "name", "");
    r.playedMs = field<int64_t>(o, "playedMs", 0);
    return r;
}

// Entries without their id (or key) are not ours to keep: dropped on the next save.
bool hasText(const json& o, const char* name) { return o.is_object() && !field<std::string>(o, name, "").empty(); }

} // namespace

std::vector<SentRound> LoadSentRounds(BoardServices& store) {
    std::vector<SentRound> rounds;
    for (const json& o : loadArray(store, sentRoundsKey))
        if (hasText(o, "id")) rounds.push_back(sentOf(o));
    return rounds;
}

void SaveSentRound(BoardServices& store, const SentRound& round) {
    // Read again at every change: the board's page (another tab) may have named one meanwhile.
    json list = json::array();
    bool replaced = false;
    for (json& o : loadArray(store, sentRoundsKey)) {
        if (!hasText(o, "id")) continue;
        if (field<std::string>(o, "id", "") == round.id) {
            o = sentJson(round);
            replaced = true;
        }
        list.push_back(o);
    }
    if (!replaced) list.push_back(sentJson(round));
    while (list.size() > mostSentRounds) list.erase(list.begin());
    store.Save(sentRoundsKey, list.dump());
}

void ForgetSentRound(BoardServices& store, const std::string& id) {
    json list = json::array();
    for (json& o : loadArray(store, sentRoundsKey))
        if (hasText(o, "id") && field<std::string>(o, "id", "") != id) list.push_back(o);
    store.Save(sentRoundsKey, list.dump());
}

std::vector<KeptRound> LoadKeptRounds(BoardServices& store) {
    std::vector<KeptRound> rounds;
    for (const json& o : loadArray(store, keptRoundsKey))
        if (hasText(o, "key") && hasText(o, "run")) rounds.push_back(keptOf(o));
    return rounds;
}

bool KeepRound(BoardServices& store, const KeptRound& round) {
    json list = json::array();
    bool replaced = false;
    for (json& o : loadArray(store, keptRoundsKey)) {
        if (!hasText(o, "key")) continue;
        if (field<std::string>(o, "key", "") == round.key) {
            o = keptJson(round);
            replaced = true;
        }
        list.push_back(o);
    }
    if (!replaced) list.push_back(keptJson(round));
    // The oldest go first: a browser that has been offline for weeks keeps its latest rounds.
    while (list.size() > mostKeptRounds) list.erase(list.begin());
    return store.Save(keptRoundsKey, list.dump());
}

void ForgetKeptRound(BoardServices& store, const std::string& key) {
    json list = json::array();
    for (json& o : loadArray(store, keptRoundsKey))
        if (hasText(o, "key") && field<std::string>(o, "key", "") != key) list.push_back(o);
    store.Save(keptRoundsKey, list.dump());
}
