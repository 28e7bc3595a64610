/*
 * Collects what each round of a replayed run came to and prints it as one line of JSON. Notice
 * opens and closes rounds, while TraceLine fills in the open one from the trace's CSV lines,
 * finding its columns by name in the header. Trace lines that come with no round open add nothing.
 * Both pass on what they receive, and Rounds gives the result that VerifiedRunJson takes.
 */
#include "program/run_verifier.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

namespace {

// The fields of a CSV line (the trace quotes nothing).
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    // The result has at least one field, even for an empty line, so TraceLine may read f[0]
    // unchecked.
    for (;;) {
        const size_t comma = line.find(',', pos);
        out.push_back(line.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
        if (comma == std::string_view::npos) return out;
        pos = comma + 1;
    }
}

int number(std::string_view text) {
    int value = 0;
    // Text that is no number leaves value at 0, and an empty field counts as 0 too.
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
            // Two UTF-8 bytes for 0x80 and up: e9 becomes c3 a9. This keeps the string valid
            // UTF-8, without which dump() would throw.
            text += static_cast<char>(0xc0 | (u >> 6));
            text += static_cast<char>(0x80 | (u & 0x3f));
        }
    }
    return text;
}

// Milliseconds to the microsecond, as the event log writes them.
double ms(int64_t ns) {
    // Whole division drops the part below a microsecond: 1234567 ns gives 1234 us, then 1.234 ms.
    const int64_t us = ns / 1000;
    return static_cast<double>(us) / 1000.0;
}

} // namespace

void RunVerifier::Notice(const MachineEvent& event) {
    // A start replaces any round still open, which is then not listed.
    if (event.kind == MachineEvent::Kind::roundStarted) current_ = VerifiedRound{event.round, 0, 0, std::nullopt};
    if (event.kind == MachineEvent::Kind::roundEnded && current_) {
        // The final report takes the place of the score followed from the trace; boosts and
        // bestTrick stay as counted.
        current_->report = event.round;
        current_->endNs = event.atNs;
        rounds_.push_back(*current_);
        current_.reset();
    }
    ObserverWrapper::Notice(event);
}

std::vector<VerifiedRound> RunVerifier::Rounds() const {
    std::vector<VerifiedRound> rounds = rounds_;
    // A round the run stopped in is listed last, without an end time, and its endMs becomes null.
    if (current_) rounds.push_back(*current_);
    return rounds;
}

void RunVerifier::TraceLine(std::string_view line) {
    const std::vector<std::string_view> f = fields(line);
    // Until a line names a key column, each line is taken as a header.
    if (keyColumn_ < 0) { // the header
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i] == "key") keyColumn_ = static_cast<int>(i);
            if (f[i] == "landedFrontFlips") frontColumn_ = static_cast<int>(i);
            if (f[i] == "landedBackFlips") backColumn_ = static_cast<int>(i);
            if (f[i] == "score") scoreColumn_ = static_cast<int>(i);
        }
    } else if (current_ && f[0] != "run" &&
               std::max({keyColumn_, frontColumn_, backColumn_, scoreColumn_}) < static_cast<int>(f.size()) &&
               std::min({frontColumn_, backColumn_, scoreColumn_}) >= 0) {
        const auto at = [&](int column) { return f[static_cast<size_t>(column)]; };
        if (at(keyColumn_) == "~") ++current_->boosts;
        // Front and back flips of one line add up: 2 and 1 make a trick of 3, kept if it beats the
        // round's best.
        current_->bestTrick = std::max(current_->bestTrick, number(at(frontColumn_)) + number(at(backColumn_)));
        current_->report.score = number(at(scoreColumn_));
    }
    ObserverWrapper::TraceLine(line);
}

std::string VerifiedRunJson(const KeyScript& run, double clockSeconds, const std::string& commandLine, int64_t endNs,
                            const std::vector<VerifiedRound>& rounds, const std::optional<std::string>& records) {
    // The ordered type keeps the fields in the order they are set here.
    nlohmann::ordered_json out;
    out["version"] = run.version;
    out["clock"] = clockSeconds;
    out["args"] = latin1Text(commandLine);
    out["endMs"] = ms(endNs);
    out["rounds"] = nlohmann::ordered_json::array();
    for (const VerifiedRound& round : rounds) {
        nlohmann::ordered_json r;
        r["mode"] = round.report.simulation ? "simulation" : "arcade";
        r["score"] = round.report.score;
        r["bestTrick"] = round.bestTrick;
        r["boosts"] = round.boosts;
        r["master"] = round.report.master;
        r["delay"] = round.report.delay;
        r["endMs"] = round.endNs ? nlohmann::ordered_json(ms(*round.endNs)) : nlohmann::ordered_json(nullptr);
        out["rounds"].push_back(r);
    }
    out["records"] = records ? nlohmann::ordered_json(latin1Text(*records)) : nlohmann::ordered_json(nullptr);
    return out.dump() + "\n";
}
