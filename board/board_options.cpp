/*
 * Turns the words of the command line, and of a config file when --config names one, into one
 * BoardOptions. ParseBoardOptions takes --config out, puts the file's settings before the command
 * line's words, and hands the joined list to ParseWords, so both sources meet the same checks.
 * ParseWords checks each value as it reads it and the combinations once all are read. A list of
 * origins runs beside the words, so that a bad value from the file is reported with its line. The
 * first error ends the parse.
 */
#include "board/board_options.h"

#include <charconv>
#include <set>

#include "board/board_config.h"

#include "board/client_address.h"

namespace {

// The whole text must be a decimal number from low to high. from_chars stops at the first
// character that does not fit, so "80a" leaves end short of the text's end and is refused, as are
// "" and "+5". On failure into keeps its old value.
bool Number(const std::string& text, int low, int high, int& into) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    into = value;
    return true;
}

} // namespace

// The defaults named here are plain text that repeats those of BoardOptions: a default changed
// there has to be changed here too.
const char* BoardUsage() {
    return "usage: farrowick-board [OPTION]...\n"
           "Serves the game's site, the board's pages and the board's API on one port, and lists\n"
           "only the runs it has played again with farrowick --verify.\n"
           "  --port N           the port (default 8080; 0 for any free one)\n"
           "  --port-file FILE   keep the port in FILE: the one FILE keeps when it is free, else\n"
           "                     the first free one from --port N upward, which FILE then keeps\n"
           "  --listen ADDRESS   the address to listen on (default 127.0.0.1)\n"
           "  --data DIR         keep the board in DIR/board.sqlite3 (the default store)\n"
           "  --database URL     keep it in PostgreSQL instead (postgresql://...)\n"
           "  --site DIR         serve the site's files from DIR\n"
           "  --workers N        verifiers run by this process (default 1; 0 for none)\n"
           "  --no-http          a worker only: no port\n"
           "  --rate N           submissions a minute from one address (default 30; 0 for no limit)\n"
           "  --verifier PATH    the game's binary that verifies (default: farrowick beside this one)\n"
           "  --lease-seconds N  how long a worker's hold on a run lasts unless it is renewed (default\n"
           "                     15; renewed every third of it while the run is verified)\n"
           "  --pending-minutes N  the emulated minutes of runs waiting to be verified that the board\n"
           "                     takes from all addresses (default 2400); more is answered 503\n"
           "  --address-minutes N  and from one address (default 240: two of the longest runs);\n"
           "                     more is answered 429\n"
           "  --verifier-memory MB  the verifier's address space (default 1024; 0 for no limit,\n"
           "                     as a sanitizer build needs)\n"
           "  --threads N        HTTP threads (default 4)\n"
           "  --connections-per-address N  connections at once from one address (default 32;\n"
           "                     0 for no cap); a trusted proxy's are not capped\n"
           "  --request-seconds N  the time a request's headers and body have to arrive whole\n"
           "                     (default 10)\n"
           "  --trusted-proxy ADDRESS  a proxy (or ADDRESS/BITS, a network of them) whose\n"
           "                     X-Forwarded-For names the client; repeatable\n"
           "  --config FILE      read settings from FILE: lines name = value, the long options'\n"
           "                     names without --; the command line wins over it\n"
           "One-shot commands on the store of --data or --database, with no port:\n"
           "  --backup FILE      copy the SQLite store into the new FILE, beside a running server\n"
           "  --hide ID          take the run ID off every board; its page says it was taken off\n"
           "  --unhide ID        put the run ID back\n"
           "  --ban-name NAME    no run may have NAME, or a name that looks like it; its runs leave\n"
           "                     the boards\n"
           "  --help             this text\n";
}

namespace {

// The options in arguments, each word with the file and line it came from
// ("" for the command line's own).
std::optional<BoardOptions> ParseWords(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& origins, std::string& error) {
    BoardOptions o;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Parsing goes on after --help, so a bad option beside it is still an error.
        if (name == "--help") {
            o.help = true;
            continue;
        }
        if (name == "--no-http") {
            o.http = false;
            continue;
        }
        // Whatever gets this far takes a value, and the next word is that value whatever it looks
        // like: "--port --rate" tries "--rate" as the port, and Number refuses it.
        if (i + 1 >= arguments.size()) {
            error = name.starts_with("--") ? name + " needs a value" : "unknown argument '" + name + "'";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (name == "--port") {
            if (!Number(value, 0, 65535, o.port)) error = "--port takes a number from 0 to 65535";
        } else if (name == "--workers") {
            if (!Number(value, 0, 256, o.workers)) error = "--workers takes a number from 0 to 256";
        } else if (name == "--rate") {
            if (!Number(value, 0, 1000000, o.rate)) error = "--rate takes a number from 0";
        } else if (name == "--lease-seconds") {
            if (!Number(value, 1, 86400, o.leaseSeconds)) error = "--lease-seconds takes a number from 1 to 86400";
        } else if (name == "--pending-minutes" || name == "--address-minutes") {
            // At least the longest run, which could otherwise never be taken.
            if (!Number(value, 120, 1000000, name == "--pending-minutes" ? o.pendingMinutes : o.addressMinutes)) {
                error = name + " takes a number from 120 (the longest run, 2 hours) to 1000000";
            }
        } else if (name == "--verifier-memory") {
            // The upper bound, 1 << 20, is 1048576 megabytes; the message names only the lower
            // end.
            if (!Number(value, 0, 1 << 20, o.verifierMemoryMb))
                error = "--verifier-memory takes megabytes, 0 for no limit";
        } else if (name == "--threads") {
            if (!Number(value, 1, 256, o.threads)) error = "--threads takes a number from 1 to 256";
        } else if (name == "--connections-per-address") {
            if (!Number(value, 0, 1000000, o.connectionsPerAddress))
                error = "--connections-per-address takes a number from 0";
        } else if (name == "--request-seconds") {
            if (!Number(value, 1, 3600, o.requestSeconds)) error = "--request-seconds takes a number from 1 to 3600";
        } else if (name == "--trusted-proxy") {
            if (!ParseAddressRange(value)) error = "--trusted-proxy takes an IPv4 or IPv6 address, or ADDRESS/BITS";
            // This option adds to a list, where the others overwrite and the last one given wins.
            // A bad range is pushed too, but the error set above ends the parse before the options
            // are returned.
            o.trustedProxies.push_back(value);
        } else if (name == "--port-file") {
            if (value.empty()) error = "--port-file takes a file name";
            o.portFile = value;
        } else if (name == "--listen") {
            o.listen = value;
        } else if (name == "--data") {
            o.data = value;
        } else if (name == "--database") {
            if (!value.starts_with("postgresql://") && !value.starts_with("postgres://")) {
                error = "--database takes a postgresql:// address";
            }
            o.database = value;
        } else if (name == "--site") {
            o.site = value;
        } else if (name == "--verifier") {
            o.verifier = value;
        } else if (name == "--backup" || name == "--hide" || name == "--unhide" || name == "--ban-name") {
            // An empty value has to be refused: an empty field is how the checks below tell that a
            // command was not given.
            if (value.empty()) error = name + " needs a value";
            (name == "--backup" ? o.backup : name == "--hide" ? o.hide : name == "--unhide" ? o.unhide : o.banName) =
                value;
        } else {
            error = "unknown option '" + name + "'";
        }
        // The text of error is itself the sign of failure, so it must be empty when parsing
        // starts: a message left in it by the caller would fail the first option that takes a
        // value.
        if (!error.empty()) {
            if (!origins[i].empty()) error = origins[i] + ": " + error;
            return std::nullopt;
        }
    }
    // The combinations wait until every word is read, because options may come in any order. A
    // store in the file and another on the command line do not clash here, since the file's was
    // dropped before; two from the same source do.
    if (!o.data.empty() && !o.database.empty()) {
        error = "--data and --database each name a store: give one";
        return std::nullopt;
    }
    // The port is 8080 unless given, so --port-file alone passes; only an explicit 0 is refused.
    if (!o.portFile.empty() && (o.port == 0 || !o.http)) {
        error = o.http ? "--port-file keeps a port: --port names the first one tried, not 0"
                       : "--port-file with --no-http keeps no port";
        return std::nullopt;
    }
    // Counts the commands that have a value, so two different ones are refused, while one command
    // given twice counts once and keeps its last value.
    if (int(!o.backup.empty()) + int(!o.hide.empty()) + int(!o.unhide.empty()) + int(!o.banName.empty()) > 1) {
        error = "--backup, --hide, --unhide and --ban-name are one command each: give one";
        return std::nullopt;
    }
    if (!o.backup.empty() && !o.database.empty()) {
        error = "--backup copies the SQLite store of --data; back up PostgreSQL with pg_dump";
        return std::nullopt;
    }
    if (!o.http && o.workers == 0) {
        error = "--no-http with --workers 0 would do nothing";
        return std::nullopt;
    }
    return o;
}

// The names of the options the command line gives; --data and --database
// name one setting, the store.
std::set<std::string> OptionsGiven(const std::vector<std::string>& arguments) {
    std::set<std::string> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        given.insert(arguments[i] == "--database" ? "--data" : arguments[i]);
        // Steps over the option's value just as ParseWords does, so that a value which looks like
        // an option is not counted as one given.
        if (!IsBoardFlag(arguments[i])) ++i;
    }
    return given;
}

} // namespace

std::optional<BoardOptions> ParseBoardOptions(const std::vector<std::string>& arguments, std::string& error) {
    std::vector<std::string> commandLine;
    std::string configPath;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--config") {
            commandLine.push_back(arguments[i]);
            // The value is copied together with its option, so that in "--site --config" the
            // second word stays the site's value and does not start a config file.
            if (!IsBoardFlag(arguments[i]) && i + 1 < arguments.size()) commandLine.push_back(arguments[++i]);
            continue;
        }
        // An empty name is refused here because an empty configPath stands for "not given yet" in
        // the check for a second --config.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = "--config takes a file";
            return std::nullopt;
        }
        if (!configPath.empty()) {
            error = "--config is given twice";
            return std::nullopt;
        }
        configPath = arguments[++i];
    }
    // The file's settings come first, and only those the command line does
    // not give, so that the command line wins (a repeated option's too).
    std::vector<std::string> words;
    std::vector<std::string> origins;
    std::string warning;
    if (!configPath.empty()) {
        ConfigWords config;
        // A file that cannot be read or has a malformed line ends the parse, even if the command
        // line gives every setting in it.
        if (!ReadBoardConfig(configPath, config, error)) return std::nullopt;
        const std::set<std::string> given = OptionsGiven(commandLine);
        for (const ConfigSetting& setting : config.settings) {
            // Leaving the setting out, rather than letting a later word overwrite it, matters for
            // --trusted-proxy, whose values would otherwise add up, and for the store, where the
            // file's database beside --data would be refused as two stores. ParseWords never sees
            // the value of a setting left out, so it does not check it.
            if (given.count(setting.option == "--database" ? "--data" : setting.option) != 0) continue;
            words.insert(words.end(), setting.words.begin(), setting.words.end());
            // One origin for each word keeps the two lists in step: a setting with a value adds
            // two, a flag set true one, and a flag set false none, which leaves the default.
            origins.insert(origins.end(), setting.words.size(), setting.origin);
        }
        warning = config.warning;
    }
    words.insert(words.end(), commandLine.begin(), commandLine.end());
    // The command line's words get an empty origin, and the lists end up the same length, which
    // origins[i] in ParseWords relies on.
    origins.resize(words.size());
    std::optional<BoardOptions> options = ParseWords(words, origins, error);
    // The warning about the file stays even when the command line overrides its database, since
    // the file still names it.
    if (options && !warning.empty()) options->warnings.push_back(warning);
    return options;
}
