// Reading and writing key scripts. Times are read exactly, to the nanosecond,
// so that a recording (written with six decimals) replays at the very refreshes
// at which its keys came.
#include "run_format/key_script.h"

#include <array>
#include <new>

#include "files/file_errors.h"
#include "files/line_reader.h"
#include "run_format/key_names.h"
#include "run_format/base64.h"
#include "run_format/real_text.h"
#include "run_format/run_limits.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "123", "123.5", ".5" milliseconds to nanoseconds; digits beyond the
// nanosecond round half up. nullopt for anything else, and for a time past
// the latest end a run can have.
std::optional<int64_t> parseMs(std::string_view t) {
    const size_t dot = t.find('.');
    std::string_view whole = t.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : t.substr(dot + 1);
    if (fraction.size() > 30) return std::nullopt;
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (whole.size() > 13) return std::nullopt;
    for (char c : whole)
        if (c < '0' || c > '9') return std::nullopt;
    for (char c : fraction)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t ms = 0;
    for (char c : whole) ms = ms * 10 + (c - '0');
    if (ms > runLatestEndMs) return std::nullopt;
    int64_t ns = 0;
    for (size_t i = 0; i < 6; ++i) ns = ns * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 6 && fraction[6] >= '5') ++ns;
    const int64_t at = ms * 1'000'000 + ns;
    if (at > runLatestEndNs) return std::nullopt;
    return at;
}

const std::string msRange = "(milliseconds, 0 to " + std::to_string(runLatestEndMs) + ")";

// The first few words of a line: a line of more than three words is wrong
// whatever they are, so no more are collected.
struct Words {
    std::array<std::string_view, 3> word;
    size_t size = 0;
    bool empty() const { return size == 0; }
    std::string_view operator[](size_t i) const { return word[i]; }
};

Words words(std::string_view line) {
    Words out;
    size_t i = 0;
    while (i < line.size() && out.size < out.word.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) out.word[out.size++] = line.substr(start, i - start);
    }
    return out;
}

// The text of an args line between its quotes, read back; nullopt when it
// is not one quoted text.
std::optional<std::string> unquoted(std::string_view t) {
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return std::nullopt;
    t = t.substr(1, t.size() - 2);
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 < t.size() && (t[i + 1] == '\\' || t[i + 1] == '"')) {
            out += t[++i];
            continue;
        }
        auto hex = [](char h) {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
        };
        if (i + 3 >= t.size() + 0 || t[i + 1] != 'x' || hex(t[i + 2]) < 0 || hex(t[i + 3]) < 0) return std::nullopt;
        out += static_cast<char>(hex(t[i + 2]) * 16 + hex(t[i + 3]));
        i += 3;
    }
    return out;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7f) {
            constexpr std::string_view digits = "0123456789abcdef";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The rest of a line after its first word.
std::string_view afterWord(std::string_view line, std::string_view word) {
    size_t at = line.find(word) + word.size();
    while (at < line.size() && isBlank(line[at])) ++at;
    return line.substr(at);
}

// A script read one line at a time, so that neither a file nor a pipe need
// be held whole.
class LineParser {
public:
    LineParser(const std::string& name, KeyScript& script) : name_(name), script_(script) { script_ = {}; }

    // False with the message in error when the line is wrong.
    bool line(std::string_view text, std::string& error) {
        ++lineNumber_;
        auto fail = [&](const std::string& what) {
            error = name_ + ":" + std::to_string(lineNumber_) + ": " + what;
            return false;
        };
        if (text.size() > keyScriptLineLimit)
            return fail("a line longer than " + std::to_string(keyScriptLineLimit) + " bytes");
        // A byte order mark, as some editors write in front of UTF-8 text.
        if (lineNumber_ == 1 && text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
        const auto w = words(text);
        if (w.empty() || w[0].front() == '#') return true;
        // The head lines say how the run starts: after its first key or its
        // end they would change a run already under way.
        const bool head = w[0] == "version" || w[0] == "clock" || w[0] == "args" || w[0] == "records";
        const std::string aHeadLine = (w[0] == "args" ? "an " : "a ") + std::string(w[0]) + " line";
        if (head && script_.endNs) return fail(aHeadLine + " after the end line");
        if (head && firstKeyLine_ != 0)
            return fail(aHeadLine + " after the first key line (line " + std::to_string(firstKeyLine_) +
                        "); the head lines come before the keys");
        if (w[0] != "records") inRecords_ = false;
        if (w[0] != "args") inArgs_ = false;
        if (w[0] == "version") {
            if (w.size != 2) return fail("a version line needs one number");
            int version = 0;
            for (char c : w[1]) {
                if (c < '0' || c > '9' || version > 100000) return fail("bad version " + QuotedForMessage(w[1]));
                version = version * 10 + (c - '0');
            }
            if (version != behaviourVersion)
                return fail("the run was recorded by behaviour version " + std::to_string(version) +
                            "; this game plays version " + std::to_string(behaviourVersion));
            if (versionSeen_) return fail("a second version line");
            versionSeen_ = true;
            script_.version = version;
            return true;
        }
        if (w[0] == "args") {
            if (script_.commandLine && !inArgs_) return fail("a second args line");
            auto line = unquoted(afterWord(text, "args"));
            if (!line) return fail("an args line needs one quoted text");
            if (!script_.commandLine) script_.commandLine.emplace();
            if (script_.commandLine->size() + line->size() > runCommandLineLimit)
                return fail("a command line longer than " + std::to_string(runCommandLineLimit) + " bytes");
            *script_.commandLine += *line;
            inArgs_ = true;
            return true;
        }
        if (w[0] == "records") {
            if (script_.records && !inRecords_) return fail("a second records part");
            if (w.size > 2) return fail("a records line needs one text in base64");
            auto bytes = w.size == 1 ? std::optional<std::string>("") : Base64Bytes(w[1], false);
            if (!bytes) return fail("records that are not base64");
            if (!script_.records) script_.records.emplace();
            if (script_.records->size() + bytes->size() > runRecordsLimit)
                return fail("records longer than " + std::to_string(runRecordsLimit) + " bytes");
            *script_.records += *bytes;
            inRecords_ = true;
            return true;
        }
        if (w[0] == "clock") {
            if (w.size != 2) return fail("a clock line needs one number of seconds");
            auto seconds = ParseNumber(std::string(w[1]));
            if (!seconds || *seconds < 0 || *seconds >= 86400)
                return fail("bad clock " + QuotedForMessage(w[1]) + " (seconds, 0 to 86399.99)");
            if (script_.clockSeconds) return fail("a second clock line");
            script_.clockSeconds = *seconds + 0.0; // no -0
            return true;
        }
        if (script_.endNs) return fail("text after the end line");
        if (w[0] == "end") {
            if (w.size != 2) return fail("an end line needs one time in milliseconds");
            auto endAt = parseMs(w[1]);
            if (!endAt) return fail("bad end time " + QuotedForMessage(w[1]) + " " + msRange);
            if (*endAt < lastNs_) return fail("end time " + QuotedForMessage(w[1]) + " goes backwards");
            script_.endNs = *endAt;
            return true;
        }
        auto ns = parseMs(w[0]);
        if (!ns) return fail("bad time " + QuotedForMessage(w[0]) + " " + msRange);
        if (w.size < 2) return fail("a key name is missing after the time");
        if (w.size > 2) return fail("unexpected text after the key name");
        auto key = KeyFromScriptName(w[1]);
        if (!key) return fail("unknown key name " + QuotedForMessage(w[1]));
        if (*ns < lastNs_) return fail("time " + std::string(w[0]) + " goes backwards");
        lastNs_ = *ns;
        if (firstKeyLine_ == 0) firstKeyLine_ = lineNumber_;
        script_.keys.push_back({*ns, *key});
        return true;
    }

private:
    const std::string& name_;
    KeyScript& script_;
    int64_t lastNs_ = 0;
    int lineNumber_ = 0;
    int firstKeyLine_ = 0; // 0 until the first key
    bool versionSeen_ = false;
    bool inRecords_ = false;
    bool inArgs_ = false; // the lines of one command line follow each other
};

} // namespace

bool ParseKeyScript(std::string_view text, const std::string& name, KeyScript& script,
                    std::string& error) {
    LineParser parser(name, script);
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (!parser.line(text.substr(pos, end - pos), error)) return false;
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return true;
}

bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error,
                       const std::function<bool()>& stopAsked) {
    const std::string named = "farrowick: key script " + QuotedForMessage(path);
    LineParser parser(path, script);
    bool parsed = true;
    int failure = 0;
    try {
        failure = ReadLinesBounded(
            path, keyScriptSizeLimit, keyScriptLineLimit,
            [&](std::string_view line) {
                parsed = parser.line(line, error);
                return parsed;
            },
            stopAsked);
    } catch (const std::bad_alloc&) {
        error = named + " is too large to read";
        return false;
    }
    if (!parsed) return false;
    switch (failure) {
    case 0: return true;
    case EISDIR: error = named + " is a folder, not a file"; break;
    case beyondTheLimit:
        error = named + " is longer than " + std::to_string(keyScriptSizeLimit >> 20) + " MB (" +
                std::to_string(keyScriptSizeLimit) + " bytes), the most a key script may hold";
        break;
    default: error = "farrowick: cannot read key script " + QuotedForMessage(path) + ": " + FileErrorText(failure);
    }
    return false;
}

namespace {

std::string headLines(const std::optional<double>& clockSeconds, const std::optional<std::string>& commandLine,
                      const std::optional<std::string>& records) {
    std::string head = "version " + std::to_string(behaviourVersion) + "\n";
    if (clockSeconds) head += KeyScriptClockLine(*clockSeconds);
    if (commandLine) {
        // In parts, so that each line stays within a script's line limit.
        size_t at = 0;
        do {
            head += "args " + quoted(std::string_view(*commandLine).substr(at, runArgsPartLimit)) + "\n";
            at += runArgsPartLimit;
        } while (at < commandLine->size());
    }
    if (records) {
        const std::string text = Base64Text(*records, false);
        for (size_t at = 0; at < text.size(); at += 76) head += "records " + text.substr(at, 76) + "\n";
        if (text.empty()) head += "records\n"; // an empty records file
    }
    return head;
}

} // namespace

std::string RunHeadLines(double clockSeconds, const std::string& commandLine,
                         const std::optional<std::string>& records) {
    return headLines(clockSeconds, commandLine, records);
}

std::string RunText(const KeyScript& run) {
    std::string text = headLines(run.clockSeconds, run.commandLine, run.records);
    for (const ScheduledKey& key : run.keys) text += KeyScriptEntryLine(key.ns, key.key);
    if (run.endNs) text += KeyScriptEndLine(*run.endNs);
    return text;
}

std::string KeyScriptClockLine(double seconds) {
    return "clock " + ShortestText(seconds) + "\n"; // shortest exact
}

std::string KeyScriptEntryLine(int64_t ns, const KeyText& key) {
    const int64_t ms = ns / 1'000'000;
    std::string fraction = std::to_string(ns % 1'000'000);
    return std::to_string(ms) + "." + std::string(6 - fraction.size(), '0') + fraction + " " +
           KeyScriptName(key) + "\n";
}

std::string KeyScriptEndLine(int64_t ns) {
    const std::string entry = KeyScriptEntryLine(ns, " ");
    return "end " + entry.substr(0, entry.find(' ')) + "\n";
}
