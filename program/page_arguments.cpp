/*
 * Turns the query and the fragment of a page's address into the arguments that ParseOptions reads.
 * PageOptionsOf builds the list from the query, with the game's words last, behind a lone "--".
 * PageRunOf takes such a list and settles which run is played and where it is recorded, changing
 * the list through WithOption. The walks over a list have to agree with ParseOptions: they stop at
 * the "--" and count "--name VALUE" as one option of two arguments.
 */
#include "program/page_arguments.h"

#include <algorithm>

#include "program/options.h"
#include "run_format/run_link.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A name or value of a query: "+" is a blank, %XX a byte, a "%" without two
// hex digits itself.
std::string decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "a%20b+c%4" gives "a b c%4": the last "%" lacks its second digit and stays.
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

using Query = std::vector<std::pair<std::string, std::string>>;

// Splits at "&" and "=" before decoding, so that %26 and %3D can stand inside a value. "a=1&&b"
// gives a with "1" and b with an empty value.
Query queryOf(std::string_view query) {
    if (query.starts_with('?')) query.remove_prefix(1);
    Query pairs;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t equals = pair.find('=');
        pairs.emplace_back(decoded(pair.substr(0, equals)),
                           equals == std::string_view::npos ? std::string() : decoded(pair.substr(equals + 1)));
    }
    return pairs;
}

// The first of several equal names wins. The pointer reaches into query and lives no longer than
// it; null tells an absent name from one with an empty value.
const std::string* first(const Query& query, std::string_view name) {
    for (const auto& [n, v] : query)
        if (n == name) return &v;
    return nullptr;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Where the program's own options end: at a lone "--", or the end.
size_t optionsEnd(const std::vector<std::string>& args) {
    return static_cast<size_t>(std::find(args.begin(), args.end(), "--") - args.begin());
}

// The value of the first option name among the program's own, if any.
std::optional<std::string> optionValue(const std::vector<std::string>& args, std::string_view name) {
    const size_t end = optionsEnd(args);
    for (size_t i = 0; i < end; ++i) {
        const std::string& arg = args[i];
        const bool takes = arg.starts_with("--") && OptionTakesValue(arg.substr(0, arg.find('=')));
        if (arg == name) return i + 1 < end ? std::optional(args[i + 1]) : std::nullopt;
        if (arg.starts_with(std::string(name) + "=")) return arg.substr(name.size() + 1);
        if (takes && arg.find('=') == std::string::npos) ++i; // its value is no option
    }
    return std::nullopt;
}

} // namespace

PageOptions PageOptionsOf(std::string_view queryText) {
    const Query query = queryOf(queryText);
    PageOptions o;
    o.args = {"--dir", std::string(pageRecordsFolder)};
    for (const char* name : {"clock", "until"})
        if (const std::string* value = first(query, name))
            o.args.insert(o.args.end(), {"--" + std::string(name), *value});
    if (const std::string* keys = first(query, "keys")) {
        o.keysAddress = *keys;
        o.args.insert(o.args.end(), {"--keys", std::string(pageKeysFile)});
    }
    const std::pair<const char*, const char*> files[] = {
        {"record", "record.keys"}, {"log", "events.log"}, {"trace", "trace.csv"}};
    for (const auto& [name, file] : files) {
        // Only the presence of the name counts: "log=0" asks for a log too, under the file name
        // fixed above.
        if (first(query, name) == nullptr) continue;
        o.args.insert(o.args.end(), {"--" + std::string(name), std::string(pageOutputFolder) + "/" + file});
        o.outputs.emplace_back(file);
    }
    // Here each entry counts, not just the first: "shot=1500" asks for shot-1500.png in the output
    // folder.
    for (const auto& [name, ms] : query) {
        if (name != "shot") continue;
        const std::string file = "shot-" + ms + ".png";
        o.args.insert(o.args.end(), {"--shot", ms + ":" + std::string(pageOutputFolder) + "/" + file});
        o.outputs.push_back(file);
    }
    if (const std::string* words = first(query, "args")) {
        // The options have to be in the list by now: what follows the "--" goes to the game, so
        // "args=--mute" mutes nothing.
        o.args.emplace_back("--");
        for (size_t i = 0; i < words->size();) {
            while (i < words->size() && isBlank((*words)[i])) ++i;
            const size_t start = i;
            while (i < words->size() && !isBlank((*words)[i])) ++i;
            if (i > start) o.args.push_back(words->substr(start, i - start));
        }
    }
    o.muted = first(query, "mute") != nullptr;
    return o;
}

std::vector<std::string> WithOption(std::vector<std::string> args, std::string_view name,
                                    const std::optional<std::string>& value) {
    const std::string withEquals = std::string(name) + "=";
    // The end is looked up anew on each turn, as an erase moves it.
    for (size_t i = 0; i < optionsEnd(args);) {
        const std::string& arg = args[i];
        const bool takes = arg.starts_with("--") && OptionTakesValue(arg.substr(0, arg.find('=')));
        // "--log x" takes two places, "--log=x" one. Stepping by this width keeps a value from
        // being read as an option, and an erase takes the value along; std::min covers an option
        // at the very end whose value is missing.
        const size_t width = takes && arg.find('=') == std::string::npos ? 2 : 1;
        if (arg == name || arg.starts_with(withEquals)) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(std::min(i + width, args.size())));
        } else {
            i += width;
        }
    }
    if (value) {
        const auto at = args.begin() + static_cast<std::ptrdiff_t>(optionsEnd(args));
        args.insert(at, {std::string(name), *value});
    }
    return args;
}

PageRun PageRunOf(std::vector<std::string> args, std::string_view fragment) {
    PageRun run;
    if (fragment.starts_with(runLinkMarker)) {
        run.sharedRun = std::string(fragment);
        // A shared run takes the place of the query's key script, clock and game words, so these
        // go first; the link itself then becomes the value of --keys.
        for (const char* name : {"--keys", "--clock"}) args = WithOption(std::move(args), name, std::nullopt);
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(optionsEnd(args)), args.end());
        args = WithOption(std::move(args), "--keys", *run.sharedRun);
    }
    if (const std::optional<std::string> runOut = optionValue(args, "--record")) {
        run.runOutFile = *runOut;
    } else {
        // Without a --record in the list the run is recorded all the same, to pageOwnRun;
        // runOutFile tells the caller the name in both cases.
        run.runOutFile = pageOwnRun;
        args = WithOption(std::move(args), "--record", run.runOutFile);
    }
    run.args = std::move(args);
    return run;
}
