/*
 * Writes a verified run as one line of JSON and reads it back strictly. Writing builds the object
 * in a fixed field order, with times in milliseconds and records as latin-1 text. Reading hands
 * each object to a Fields helper, which takes fields by name, checks type and range and notes the
 * names taken; at the end any name left over is refused. The rounds are read in order, each
 * against the end of the one before and the end of the run. The first fault found sets error and
 * ends the read.
 */
#include "run_format/verified_run.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

constexpr int64_t nsPerUs = 1000;

// Milliseconds to the microsecond, cut: what the event log writes too.
double msOf(int64_t ns) {
    // Whole division drops what is below a microsecond: 1234567 ns is 1234 us and comes out as
    // 1.234.
    const int64_t us = ns / nsPerUs;
    return static_cast<double>(us) / 1000.0;
}

// Bytes as JSON takes them: each byte one character (latin-1), as the page's links carry records.
std::string latin1Text(const std::string& bytes) {
    // Bytes from 0x80 up become two: e9 turns into c3 a9. The result is valid UTF-8 for any input,
    // which dump needs, since it throws on text that is not.
    std::string text;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xc0 | (u >> 6));
            text += static_cast<char>(0x80 | (u & 0x3f));
        }
    }
    return text;
}

// The bytes back from latin-1 text in UTF-8 (which the JSON parser has checked).
bool latin1Bytes(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x80) {
            bytes += static_cast<char>(u);
        } else if ((u == 0xc2 || u == 0xc3) && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[++i]);
            bytes += static_cast<char>(((u & 0x03) << 6) | (next & 0x3f));
        } else {
            return false; // a character beyond U+00FF is no byte
        }
    }
    return true;
}

// Below 1e15 a whole double converts to int64_t without loss, and the bound keeps the cast from
// overflowing; larger or fractional seconds stay a double.
Json clockValue(double seconds) {
    // A whole clock is written as the run's clock line writes it: 1000, not 1000.0.
    if (seconds == std::floor(seconds) && std::fabs(seconds) < 1e15) return static_cast<int64_t>(seconds);
    return seconds;
}

// One object's fields, each taken once; what is left over is refused.
class Fields {
public:
    // Keeps references to object and error, so both must outlive it. where is put behind "the
    // verified run" in messages: empty for the run itself, "'s round 2" for a round, counted from
    // 0.
    Fields(const Json& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {}

    // The pointer leads into the object itself and is good as long as that is unchanged. A name
    // counts as taken once found, whatever its value turns out to be.
    const Json* Take(const char* name) {
        const auto found = object_.find(name);
        if (found == object_.end()) {
            fail(std::string("has no '") + name + "'");
            return nullptr;
        }
        taken_.insert(name);
        return &*found;
    }

    bool Integer(const char* name, int64_t least, int64_t most, int64_t& value) {
        const Json* field = Take(name);
        if (field == nullptr) return false;
        // The parser keeps whole numbers without a minus as unsigned, and is_number_integer is
        // true for those too, so this test comes first: a value above INT64_MAX would turn
        // negative in the cast. 1.0 is a real to the parser and is refused.
        if (field->is_number_unsigned()) {
            const auto u = field->get<uint64_t>();
            if (u > static_cast<uint64_t>(INT64_MAX)) return outOfRange(name, least, most);
            value = static_cast<int64_t>(u);
        } else if (field->is_number_integer()) {
            value = field->get<int64_t>();
        } else {
            return wrongType(name, "a whole number");
        }
        if (value < least || value > most) return outOfRange(name, least, most);
        return true;
    }

    bool Int(const char* name, int least, int most, int& value) {
        int64_t wide = 0;
        if (!Integer(name, least, most, wide)) return false;
        value = static_cast<int>(wide);
        return true;
    }

    bool Number(const char* name, double least, double most, double& value) {
        const Json* field = Take(name);
        if (field == nullptr) return false;
        if (!field->is_number()) return wrongType(name, "a number");
        value = field->get<double>();
        if (!(value >= least && value <= most)) {
            return fail("has '" + std::string(name) + "' " + field->dump() + ", out of its range");
        }
        return true;
    }

    // Milliseconds from 0 to mostMs, to nanoseconds at the microsecond.
    bool Ms(const char* name, int64_t mostMs, int64_t& ns) {
        double ms = 0;
        if (!Number(name, 0.0, static_cast<double>(mostMs), ms)) return false;
        // Rounding, not cutting, undoes msOf: a time such as 1.234 is not exact as a double, and
        // times 1000 it may fall just under 1234, which a cut would make 1233.
        ns = std::llround(ms * 1000.0) * nsPerUs;
        return true;
    }

    bool Bool(const char* name, bool& value) {
        const Json* field = Take(name);
        if (field == nullptr) return false;
        if (!field->is_boolean()) return wrongType(name, "true or false");
        value = field->get<bool>();
        return true;
    }

    // A text field that must be one of names; its index in chosen.
    bool OneOf(const char* name, const std::vector<std::string_view>& names, size_t& chosen) {
        const Json* field = Take(name);
        if (field == nullptr) return false;
        if (field->is_string()) {
            const auto& text = field->get_ref<const std::string&>();
            for (size_t i = 0; i < names.size(); ++i) {
                if (text == names[i]) {
                    chosen = i;
                    return true;
                }
            }
        }
        std::string known;
        for (const std::string_view n : names) known += (known.empty() ? "" : " or ") + std::string(n);
        return fail("has '" + std::string(name) + "' " + shortened(*field) + ", not " + known);
    }

    // Call it after every known field has been taken; one not yet taken would be refused as
    // unknown.
    bool NothingElse() {
        for (const auto& [key, value] : object_.items()) {
            if (!taken_.contains(key)) return fail("has '" + shortenedName(key) + "', which it does not know");
        }
        return true;
    }

    // Returns false so that a check can report and leave in one return. With index 2 and no score
    // the line reads "the verified run's round 2 has no 'score'".
    bool fail(const std::string& what) {
        error_ = "the verified run" + where_ + " " + what;
        return false;
    }

private:
    static std::string shortened(const Json& value) {
        // Dumped as pure ASCII, with broken UTF-8 replaced rather than thrown on, so the cut to 37
        // characters and three dots cannot split a character's bytes.
        std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return text;
    }
    static std::string shortenedName(const std::string& name) {
        const std::string quoted = Json(name).dump(-1, ' ', true, Json::error_handler_t::replace);
        // The first and last characters are the quotes dump adds; they are left out of the 40.
        return quoted.substr(1, std::min<size_t>(quoted.size() - 2, 40));
    }

    // Used only after Take has found the field, so at finds it again and does not throw.
    bool wrongType(const char* name, const char* wanted) {
        return fail("has '" + std::string(name) + "' " + shortened(object_.at(name)) + ", not " + wanted);
    }
    bool outOfRange(const char* name, int64_t least, int64_t most) {
        return fail("has '" + std::string(name) + "' " + shortened(object_.at(name)) + ", not from " +
                    std::to_string(least) + " to " + std::to_string(most));
    }

    const Json& object_;
    std::string where_;
    std::string& error_;
    std::set<std::string, std::less<>> taken_;
};

// The order matters: readRound takes index 1 as simulation, and the endings stand in the order of
// RoundEnding, whose values index the list and are cast from it.
const std::vector<std::string_view> modeNames = {"arcade", "simulation"};
const std::vector<std::string_view> endingNames = {"crash", "esc", "cut"};

bool isRideHash(const std::string& text) {
    if (text.size() != verifiedRideHashDigits) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool readRound(const Json& object, size_t index, int64_t runEndNs, int64_t earliestStartNs, VerifiedRound& round,
               std::string& error) {
    Fields fields(object, "'s round " + std::to_string(index), error);
    if (!object.is_object()) return fields.fail("is no object");
    size_t mode = 0, ending = 0;
    int64_t startNs = 0, endNs = 0, reachedNs = 0;
    // Several values go straight into round before the later checks run, so a refused round may be
    // half filled.
    if (!fields.OneOf("mode", modeNames, mode) || !fields.Int("score", -32768, 32767, round.score) ||
        !fields.Int("bestTrick", 0, 32767, round.bestTrick) || !fields.Int("boosts", 0, INT_MAX, round.boosts) ||
        !fields.Bool("master", round.master) || !fields.Int("delay", -32768, 32767, round.delay) ||
        !fields.Ms("startMs", verifiedRunLatestEndMs, startNs) || !fields.Ms("endMs", verifiedRunLatestEndMs, endNs) ||
        !fields.OneOf("ending", endingNames, ending) || !fields.Ms("reachedMs", verifiedRunLatestEndMs, reachedNs)) {
        return false;
    }
    const Json* ride = fields.Take("ride");
    if (ride == nullptr) return false;
    if (!ride->is_string() || !isRideHash(ride->get_ref<const std::string&>())) {
        return fields.fail("has a 'ride' that is not 32 hex digits");
    }
    if (!fields.NothingElse()) return false;
    if (startNs < earliestStartNs) return fields.fail("starts before the round before it ends");
    if (endNs < startNs || endNs > runEndNs) return fields.fail("ends before it starts or after the run");
    // reachedNs counts from the round's start: a round from 1000 to 5000 ms allows at most 4000.
    if (reachedNs > endNs - startNs) return fields.fail("reaches its score after its end");
    round.simulation = mode == 1;
    round.startNs = startNs;
    round.endNs = endNs;
    round.ending = static_cast<RoundEnding>(ending);
    round.reachedNs = reachedNs;
    round.ride = ride->get<std::string>();
    return true;
}

} // namespace

std::string_view RoundEndingName(RoundEnding ending) { return endingNames[static_cast<size_t>(ending)]; }

std::string VerifiedRunJson(const VerifiedRun& run) {
    Json out;
    out["version"] = run.version;
    out["clock"] = clockValue(run.clockSeconds);
    out["endMs"] = msOf(run.endNs);
    out["rounds"] = Json::array();
    for (const VerifiedRound& round : run.rounds) {
        Json r;
        r["mode"] = round.simulation ? "simulation" : "arcade";
        r["score"] = round.score;
        r["bestTrick"] = round.bestTrick;
        r["boosts"] = round.boosts;
        r["master"] = round.master;
        r["delay"] = round.delay;
        r["startMs"] = msOf(round.startNs);
        r["endMs"] = msOf(round.endNs);
        r["ending"] = RoundEndingName(round.ending);
        r["reachedMs"] = msOf(round.reachedNs);
        r["ride"] = round.ride;
        out["rounds"].push_back(std::move(r));
    }
    // Absent records are null and empty ones are "", and the reader keeps the two apart.
    out["records"] = run.records ? Json(latin1Text(*run.records)) : Json(nullptr);
    return out.dump() + "\n";
}

// run is filled as the reading goes, so after false it may hold a mix of old and new values and
// must not be used.
bool ReadVerifiedRunJson(std::string_view json, VerifiedRun& run, std::string& error) {
    Json parsed;
    try {
        parsed = Json::parse(json);
    } catch (const Json::parse_error& e) {
        error = "the verified run is no JSON (at byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const Json::exception&) { // a number too large for a double
        error = "the verified run is no JSON (a number out of range)";
        return false;
    }
    Fields fields(parsed, "", error);
    if (!parsed.is_object()) {
        error = "the verified run is no JSON object";
        return false;
    }
    int64_t endNs = 0;
    if (!fields.Int("version", 1, INT_MAX, run.version) || !fields.Number("clock", 0.0, 86400.0, run.clockSeconds) ||
        !fields.Ms("endMs", verifiedRunLatestEndMs, endNs)) {
        return false;
    }
    // Number lets both ends of its range pass, so 86400 itself is turned away here.
    if (run.clockSeconds >= 86400.0) return fields.fail("has a 'clock' of a whole day or more");
    run.endNs = endNs;
    const Json* rounds = fields.Take("rounds");
    if (rounds == nullptr) return false;
    if (!rounds->is_array()) return fields.fail("has 'rounds' that are no list");
    // Checked before run.rounds is sized, so a list that is too long costs no memory for rounds.
    if (rounds->size() > verifiedRunMostRounds) {
        return fields.fail("has more than " + std::to_string(verifiedRunMostRounds) + " rounds");
    }
    run.rounds.assign(rounds->size(), VerifiedRound{});
    int64_t earliestStartNs = 0;
    for (size_t i = 0; i < rounds->size(); ++i) {
        if (!readRound((*rounds)[i], i, endNs, earliestStartNs, run.rounds[i], error)) return false;
        earliestStartNs = run.rounds[i].endNs;
        // Esc and the cut end the run: no round comes after them.
        if (run.rounds[i].ending != RoundEnding::crash && i + 1 < rounds->size()) {
            return fields.fail("has a round after one that ended the run");
        }
    }
    const Json* records = fields.Take("records");
    if (records == nullptr) return false;
    if (records->is_null()) {
        run.records.reset();
    } else {
        std::string bytes;
        // get_ref throws on any other type, so is_string has to come first.
        if (!records->is_string() || !latin1Bytes(records->get_ref<const std::string&>(), bytes)) {
            return fields.fail("has 'records' that are neither null nor latin-1 text");
        }
        // Counted in bytes after decoding: an e9 counts once, though it takes two bytes in the
        // JSON text.
        if (bytes.size() > verifiedRunRecordsLongest) {
            return fields.fail("has records longer than " + std::to_string(verifiedRunRecordsLongest) + " bytes");
        }
        run.records = std::move(bytes);
    }
    return fields.NothingElse();
}
