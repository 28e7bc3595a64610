// Reading and writing key scripts. Times are read exactly, to the nanosecond,
// so that a recording (written with six decimals) replays at the very refreshes
// at which its keys came.
#include "program/key_script.h"

#include <filesystem>
#include <fstream>
#include <new>

#include "pc/key_names.h"
#include "pc/real_text.h"
#include "program/options.h"

namespace {

// With ms at most 10^12, ms * 1'000'000 is at most 10^18, which fits an int64_t (about 9.2 *
// 10^18) with room for the fraction.
constexpr int64_t maxWholeMs = 1'000'000'000'000; // some thirty years

// A carriage return counts as a blank, so a script with CRLF line ends reads like one with LF
// alone.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "123", "123.5", ".5" milliseconds to nanoseconds; digits beyond the
// nanosecond round half up. nullopt for anything else.
std::optional<int64_t> parseMs(std::string_view t) {
    // Splits at the first dot. A second dot lands in the fraction and fails its digit test, as a
    // minus sign does in either part, so no time is ever negative.
    const size_t dot = t.find('.');
    std::string_view whole = t.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : t.substr(dot + 1);
    if (fraction.size() > 30) return std::nullopt;
    if (whole.empty() && fraction.empty()) return std::nullopt;
    // The limit itself has 13 digits, so longer text is refused before the sum below could
    // overflow; 13 digits may still exceed the limit, hence the second test.
    if (whole.size() > 13) return std::nullopt;
    for (char c : whole)
        if (c < '0' || c > '9') return std::nullopt;
    for (char c : fraction)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t ms = 0;
    for (char c : whole) ms = ms * 10 + (c - '0');
    if (ms > maxWholeMs) return std::nullopt;
    int64_t ns = 0;
    // Takes exactly six digits, padding a short fraction with zeros: ".5" gives 500000 ns,
    // ".000345" gives 345.
    for (size_t i = 0; i < 6; ++i) ns = ns * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // The seventh digit alone decides the rounding. 1.9999995 gives ns = 1000000, and the sum
    // below carries it to 2000000.
    if (fraction.size() > 6 && fraction[6] >= '5') ++ns;
    return ms * 1'000'000 + ns;
}

// The first few words of a line: a line of more than three words is wrong
// whatever they are, so no more are collected.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size() && out.size() < 3) {
        while (i < line.size() && isBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

} // namespace

bool ParseKeyScript(std::string_view text, const std::string& name, KeyScript& script,
                    std::string& error) {
    // Entries are added as they are read, so after a false return script can hold those before the
    // bad line.
    script = {};
    int64_t lastNs = 0;
    int lineNumber = 0;
    size_t pos = 0;
    // pos may equal the size: text that is empty or ends in a newline gives one last empty line,
    // which is skipped as blank.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (line.size() > keyScriptLineLimit) {
            error = name + ":" + std::to_string(lineNumber) + ": a line longer than " +
                    std::to_string(keyScriptLineLimit) + " bytes";
            return false;
        }
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        const auto w = words(line);
        if (w.empty() || w[0].front() == '#') continue;
        if (w[0] == "clock") {
            if (w.size() != 2) return fail("a clock line needs one number of seconds");
            auto seconds = ParseNumber(std::string(w[1]));
            if (!seconds || *seconds < 0 || *seconds >= 86400)
                return fail("bad clock " + QuotedForMessage(w[1]) + " (seconds, 0 to 86399.99)");
            if (script.clockSeconds) return fail("a second clock line");
            script.clockSeconds = *seconds;
            continue;
        }
        if (script.endNs) return fail("text after the end line");
        if (w[0] == "end") {
            if (w.size() != 2) return fail("an end line needs one time in milliseconds");
            auto endAt = parseMs(w[1]);
            if (!endAt) return fail("bad end time " + QuotedForMessage(w[1]) + " (milliseconds)");
            if (*endAt < lastNs) return fail("end time " + QuotedForMessage(w[1]) + " goes backwards");
            script.endNs = *endAt;
            continue;
        }
        auto ns = parseMs(w[0]);
        if (!ns) return fail("bad time " + QuotedForMessage(w[0]) + " (milliseconds)");
        if (w.size() < 2) return fail("a key name is missing after the time");
        if (w.size() > 2) return fail("unexpected text after the key name");
        auto key = KeyFromScriptName(w[1]);
        if (!key) return fail("unknown key name " + QuotedForMessage(w[1]));
        // Equal times pass, and their keys keep the order of the script. The time needs no quoting
        // here, as parseMs has let through only digits and a dot.
        if (*ns < lastNs) return fail("time " + std::string(w[0]) + " goes backwards");
        lastNs = *ns;
        script.keys.push_back({*ns, *key});
    }
    return true;
}

bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error) {
    const std::string named = "farrowick: key script " + QuotedForMessage(path);
    std::error_code ec;
    // Tested first because opening a folder as a stream can succeed on Linux and would then look
    // like an empty script.
    if (std::filesystem::is_directory(path, ec)) {
        error = named + " is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "farrowick: cannot read key script " + QuotedForMessage(path);
        return false;
    }
    // Line by line, so that a line too long is refused before it is all in memory.
    try {
        std::string text;
        std::string line;
        char c = 0;
        while (in.get(c)) {
            line += c;
            if (c == '\n') {
                text += line;
                line.clear();
            } else if (line.size() > keyScriptLineLimit + 1) {
                // The line is over the limit without a newline, so the parse cannot succeed: it
                // reports this line, or an earlier bad one, by its number.
                text += line;
                return ParseKeyScript(text, path, script, error);
            }
        }
        text += line;
        return ParseKeyScript(text, path, script, error);
    } catch (const std::bad_alloc&) {
        error = named + " is too large to read";
        return false;
    }
}

std::string KeyScriptClockLine(double seconds) {
    return "clock " + ShortestText(seconds) + "\n"; // shortest exact
}

std::string KeyScriptEntryLine(int64_t ns, const KeyText& key) {
    // ns must not be negative, or the remainder would bring a minus sign into the fraction.
    // 12'000'345 gives ms 12 and the rest 345, padded to "12.000345", which parseMs reads back to
    // the same ns.
    const int64_t ms = ns / 1'000'000;
    std::string fraction = std::to_string(ns % 1'000'000);
    return std::to_string(ms) + "." + std::string(6 - fraction.size(), '0') + fraction + " " +
           KeyScriptName(key) + "\n";
}

std::string KeyScriptEndLine(int64_t ns) {
    // Any key does here, since only the text before the first blank, the time, is kept.
    const std::string entry = KeyScriptEntryLine(ns, " ");
    return "end " + entry.substr(0, entry.find(' ')) + "\n";
}
