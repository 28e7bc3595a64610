#include "program/run_verifier.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace {

// The fields of a CSV line (the trace quotes nothing).
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    for (;;) {
        const size_t comma = line.find(',', pos);
        out.push_back(line.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
        if (comma == std::string_view::npos) return out;
        pos = comma + 1;
    }
}

int number(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Bytes as JSON takes them: each byte one character (latin-1), as the page's links carry records.
std::string latin1Text(const std::string& bytes) {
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

double ms(int64_t ns) { return static_cast<double>(ns / 1000) / 1000.0; }

} // namespace

void RunVerifier::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::roundEnded) {
        current_.end = event.round;
        current_.endNs = event.atNs;
        rounds_.push_back(current_);
        current_ = {};
    }
    ObserverWrapper::Notice(event);
}

void RunVerifier::TraceLine(std::string_view line) {
    const std::vector<std::string_view> f = fields(line);
    if (keyColumn_ < 0) { // the header
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i] == "key") keyColumn_ = static_cast<int>(i);
            if (f[i] == "landedFrontFlips") frontColumn_ = static_cast<int>(i);
            if (f[i] == "landedBackFlips") backColumn_ = static_cast<int>(i);
        }
    } else if (keyColumn_ < static_cast<int>(f.size()) && frontColumn_ < static_cast<int>(f.size()) &&
               backColumn_ < static_cast<int>(f.size()) && f[0] != "run") {
        if (f[static_cast<size_t>(keyColumn_)] == "~") ++current_.boosts;
        const int landed = number(f[static_cast<size_t>(frontColumn_)]) + number(f[static_cast<size_t>(backColumn_)]);
        current_.bestTrick = std::max(current_.bestTrick, landed);
    }
    ObserverWrapper::TraceLine(line);
}

std::string VerifiedRunJson(const KeyScript& run, double clockSeconds, const std::string& commandLine,
                            int64_t endNs, const std::vector<VerifiedRound>& rounds,
                            const std::optional<std::string>& records) {
    nlohmann::ordered_json out;
    out["version"] = run.version;
    out["clock"] = clockSeconds;
    out["args"] = latin1Text(commandLine);
    out["endMs"] = ms(endNs);
    out["rounds"] = nlohmann::ordered_json::array();
    for (const VerifiedRound& round : rounds) {
        nlohmann::ordered_json r;
        r["mode"] = round.end.simulation ? "simulation" : "arcade";
        r["score"] = round.end.score;
        r["bestTrick"] = round.bestTrick;
        r["boosts"] = round.boosts;
        r["master"] = round.end.master;
        r["delay"] = round.end.delay;
        r["endMs"] = ms(round.endNs);
        out["rounds"].push_back(r);
    }
    out["records"] = records ? nlohmann::ordered_json(latin1Text(*records)) : nlohmann::ordered_json(nullptr);
    return out.dump() + "\n";
}
