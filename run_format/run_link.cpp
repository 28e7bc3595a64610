/*
 * Turns a share link into a KeyScript and a run's text into a link fragment. Reading goes through
 * one chain: cut off the marker, decode the base64, inflate, then look at the first character,
 * which sends a JSON object to its own parser and other text to ParseKeyScript. The JSON form ends
 * in ParseKeyScript too, after its time steps have been added up into script times. A stage that
 * fails leaves its message in error and ends the read.
 */
#include "run_format/run_link.h"

#include <nlohmann/json.hpp>

#include "run_format/deflate.h"
#include "run_format/base64.h"
#include "run_format/run_limits.h"

namespace {

constexpr std::string_view marker = runLinkMarker;
const std::string linkName = "farrowick: the run link";
constexpr std::string_view stepsName = "farrowick: the run link's keys";

// The page's links: their key lines hold each key's time as the nanoseconds
// since the key before. The times they add up to are checked here, as the
// script's own times are: none may pass the latest end a run can have (nor,
// on the way there, overflow). False with the line that goes too far.
bool keysFromSteps(const std::string& steps, std::string& keys, std::string& error) {
    // The rewritten lines keep their number and order, so a later complaint of ParseKeyScript
    // names the same line as here. Steps "1000000 a" and "500000 b" add up to 1000000 and 1500000
    // nanoseconds.
    keys.clear();
    int64_t at = 0;
    size_t pos = 0;
    int lineNumber = 0;
    while (pos <= steps.size()) {
        ++lineNumber;
        size_t end = steps.find('\n', pos);
        if (end == std::string::npos) end = steps.size();
        const std::string_view line = std::string_view(steps).substr(pos, end - pos);
        const size_t blank = line.find(' ');
        // A step is 1 to 15 digits, a blank and at least one more character. Any other line is
        // copied as it stands and left to ParseKeyScript to judge.
        bool step = blank != std::string::npos && blank >= 1 && blank <= 15 && blank + 1 < line.size();
        for (size_t i = 0; step && i < blank; ++i) step = line[i] >= '0' && line[i] <= '9';
        if (step) {
            int64_t ns = 0; // at most 15 digits: no overflow
            for (size_t i = 0; i < blank; ++i) ns = ns * 10 + (line[i] - '0');
            // at never passes runLatestEndNs, so this difference is never negative, and no sum is
            // made before it is known to fit.
            if (ns > runLatestEndNs - at) {
                error = std::string(stepsName) + ":" + std::to_string(lineNumber) +
                        ": a step that takes the run past " + std::to_string(runLatestEndMs) +
                        " milliseconds, the latest end a run can have";
                return false;
            }
            at += ns;
            // Only the time text is wanted: the blank given as key is cut off with the rest, and
            // the line's own blank and key name are added.
            const std::string entry = KeyScriptEntryLine(at, " ");
            keys += entry.substr(0, entry.find(' '));
            keys += line.substr(blank);
        } else {
            keys += line;
        }
        if (end < steps.size()) keys += '\n';
        pos = end + 1;
    }
    return true;
}

// U+0080 to U+00FF take two bytes in UTF-8, led by c2 or c3: c3 a9 becomes e9. Any other lead byte
// means broken text or a character that fits no single byte, and ok turns false.
std::string latin1Bytes(const std::string& utf8, bool& ok) {
    std::string bytes;
    ok = true;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xc0) == 0x80) {
            bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
        } else {
            ok = false;
            return {};
        }
    }
    return bytes;
}

// A link of the page's JSON form.
bool parseJsonRun(const std::string& text, KeyScript& run, std::string& error) {
    const auto notARun = [&] {
        error = linkName + " is not a run of this game";
        return false;
    };
    // With exceptions off, broken text gives a discarded value instead of a throw. Each field is
    // then looked for before it is read, as operator[] on a const object must not be given a
    // missing key.
    const nlohmann::json payload = nlohmann::json::parse(text, nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) return notARun();
    if (!payload.contains("v") || payload["v"] != 1) return notARun();
    std::string keys;
    if (payload.contains("steps") && payload["steps"].is_string()) {
        if (!keysFromSteps(payload["steps"].get<std::string>(), keys, error)) return false;
    } else if (payload.contains("keys") && payload["keys"].is_string()) {
        keys = payload["keys"];
    } else {
        return notARun();
    }
    if (!payload.contains("args") || !payload["args"].is_array() || payload["args"].size() > 64) return notARun();
    std::string commandLine;
    for (const auto& word : payload["args"]) {
        if (!word.is_string()) return notARun();
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += word.get<std::string>();
    }
    if (!ParseKeyScript(keys, std::string(stepsName), run, error)) return false;
    // Set after the parse, so the payload's words and records take the place of any the key text
    // brought; without them the parse's values stay.
    if (!commandLine.empty()) run.commandLine = commandLine;
    if (payload.contains("records") && payload["records"].is_string()) {
        bool ok = false;
        run.records = latin1Bytes(payload["records"], ok);
        if (!ok || run.records->size() > runRecordsLimit) return notARun();
    } else if (payload.contains("records") && !payload["records"].is_null()) {
        return notARun();
    }
    return true;
}

} // namespace

bool IsRunLink(std::string_view text) { return text.find(marker) != std::string_view::npos; }

bool ParseRunLink(std::string_view link, KeyScript& run, std::string& error) {
    run = {};
    const size_t at = link.find(marker);
    std::string_view fragment = at == std::string_view::npos ? link : link.substr(at + marker.size());
    if (fragment.size() > runLinkLongest) {
        error = linkName + " is too long: " + std::to_string(fragment.size()) + " characters in its run, at most " +
                std::to_string(runLinkLongest);
        return false;
    }
    const std::optional<std::string> packed = Base64Bytes(fragment, true);
    if (!packed || fragment.empty()) {
        error = linkName + " is damaged: it holds characters a run has not (letters, digits, - and _ only)";
        return false;
    }
    std::string text;
    // Deflate can shrink repeated bytes about a thousandfold, so a link within runLinkLongest
    // could still unpack to tens of megabytes; hence the second bound, on the unpacked size.
    switch (Inflate(*packed, runLinkLargest, text)) {
    case InflateResult::unpacked: break;
    case InflateResult::damaged: error = linkName + " is damaged: its run cannot be unpacked"; return false;
    case InflateResult::tooLarge:
        error =
            linkName + " unpacks to more than " + std::to_string(runLinkLargest >> 20) + " MB, more than any run takes";
        return false;
    case InflateResult::notInThisBuild: error = linkName + " cannot be unpacked: not in this build"; return false;
    }
    // No line of a key script starts with a brace, so the first character tells the two forms
    // apart.
    if (!text.empty() && text.front() == '{') return parseJsonRun(text, run, error);
    // A run's text holds no control bytes but its line ends and tabs.
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7f) {
            error = linkName + " is not a run of this game";
            return false;
        }
    return ParseKeyScript(text, "farrowick: the run link", run, error);
}

bool RunLinkFragment(std::string_view runText, std::string& fragment, std::string& error) {
    std::string packed;
    if (!Deflate(runText, packed)) {
        error = "farrowick: runs cannot be packed into links in this build";
        return false;
    }
    fragment = std::string(marker) + Base64Text(packed, true);
    // Both bounds are those ParseRunLink reads with, so a fragment returned with true is not too
    // long for it.
    if (fragment.size() - marker.size() > runLinkLongest || runText.size() > runLinkLargest) {
        error = "farrowick: the run is too long for a link (" + std::to_string(fragment.size() - marker.size()) +
                " characters packed, at most " + std::to_string(runLinkLongest) + ")";
        return false;
    }
    return true;
}
