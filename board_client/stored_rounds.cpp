/*
 * Keeps the sent rounds and the waiting rounds as two JSON arrays in the host's store. Loading
 * turns each usable entry into a struct, with defaults for members that are missing or of the
 * wrong type. Adding, replacing and forgetting go through saveWith, which reads the whole array,
 * changes it and writes it back, so no copy is held here between calls. The member names written
 * by sentJson and keptJson must match those read by sentOf and keptOf, or a value silently falls
 * back to its default.
 */
#include "board_client/stored_rounds.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// The stored array, or an empty one when it is missing or damaged.
json loadArray(BoardServices& store, const char* key) {
    const std::optional<std::string> text = store.Load(key);
    if (!text) return json::array();
    // With exceptions off, damaged text parses to a discarded value, which the array test turns
    // into an empty list; the next save then writes over the damaged text.
    json list = json::parse(*text, nullptr, false);
    return list.is_array() ? list : json::array();
}

// The type is tested before get, which would throw on a string where a number is wanted. A score
// stored as "12" or 12.5 therefore reads as otherwise.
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

// An absent category, place or place number is written as null; sentOf reads null back as "" or
// nullopt, so a round survives the trip unchanged.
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
    // Any other word, or none, reads as arcade.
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

// The list under storageKey, read again at every change (another tab, or the
// board's page, may have changed it meanwhile), with the entry whose idField
// is id replaced by entry (or dropped, for none), or entry added last; the
// oldest go first past most.
bool saveWith(BoardServices& store, const char* storageKey, const char* idField, const std::string& id,
              const std::optional<json>& entry, size_t most) {
    // The list is rebuilt rather than edited, so entries without an id drop out on the way.
    json list = json::array();
    bool replaced = false;
    for (json& o : loadArray(store, storageKey)) {
        if (!hasText(o, idField)) continue;
        if (field<std::string>(o, idField, "") == id) {
            if (!entry) continue;
            // The new entry takes the old one's position, so a round saved again, say with its
            // verdict, does not become the newest and is still dropped in its first order.
            o = *entry;
            replaced = true;
        }
        list.push_back(o);
    }
    // Trimming comes after the append and takes from the front, so the entry just added stays:
    // with 200 sent rounds held, a 201st pushes out the first.
    if (entry && !replaced) list.push_back(*entry);
    while (list.size() > most) list.erase(list.begin());
    return store.Save(storageKey, list.dump());
}

} // namespace

std::vector<SentRound> LoadSentRounds(BoardServices& store) {
    std::vector<SentRound> rounds;
    for (const json& o : loadArray(store, sentRoundsKey))
        if (hasText(o, "id")) rounds.push_back(sentOf(o));
    return rounds;
}

void SaveSentRound(BoardServices& store, const SentRound& round) {
    saveWith(store, sentRoundsKey, "id", round.id, sentJson(round), mostSentRounds);
}

// With no entry given, saveWith skips the one of this id; an unknown id removes nothing, but the
// list is still written back.
void ForgetSentRound(BoardServices& store, const std::string& id) {
    saveWith(store, sentRoundsKey, "id", id, std::nullopt, mostSentRounds);
}

std::vector<KeptRound> LoadKeptRounds(BoardServices& store) {
    std::vector<KeptRound> rounds;
    // A kept round needs both: the key is how ForgetKeptRound finds it again, and the run is the
    // round itself.
    for (const json& o : loadArray(store, keptRoundsKey))
        if (hasText(o, "key") && hasText(o, "run")) rounds.push_back(keptOf(o));
    return rounds;
}

// A browser that has been offline for weeks keeps its latest rounds.
bool KeepRound(BoardServices& store, const KeptRound& round) {
    // An entry with the same key is replaced, so keeping a round twice does not queue it twice.
    return saveWith(store, keptRoundsKey, "key", round.key, keptJson(round), mostKeptRounds);
}

void ForgetKeptRound(BoardServices& store, const std::string& key) {
    saveWith(store, keptRoundsKey, "key", key, std::nullopt, mostKeptRounds);
}
