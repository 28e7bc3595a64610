#include "board/board_config.h"

#include <sys/stat.h>

#include <string_view>
#include <utility>

#include "files/file_errors.h"
#include "files/safe_file.h"

namespace {

constexpr size_t configLimit = 64 * 1024;

// Options that do something once and end: a service that read one of them
// from its config would do it again at every start.
constexpr std::string_view commands[] = {"help", "config", "backup", "hide", "unhide", "ban-name"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its comment: a "#" at its start or after a blank, so
// that one inside a value (a password's) stays.
std::string_view WithoutComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

bool IsOptionName(std::string_view name) {
    if (name.empty() || name.front() == '-') return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

// A flag's value: 1 for on, 0 for off, -1 for neither.
int FlagValue(std::string_view value) {
    for (std::string_view on : {"true", "yes", "on", "1"})
        if (value == on) return 1;
    for (std::string_view off : {"false", "no", "off", "0"})
        if (value == off) return 0;
    return -1;
}

} // namespace

bool IsBoardFlag(const std::string& name) { return name == "--help" || name == "--no-http"; }

bool ReadBoardConfig(const std::string& path, ConfigWords& config, std::string& error) {
    std::string bytes;
    bool more = false;
    if (const int failure = ReadBoundedFile(path, bytes, configLimit, more); failure != 0) {
        error = "cannot read the config file " + path + ": " + FileErrorText(failure);
        return false;
    }
    if (more) {
        error = "the config file " + path + " is larger than 64 KB";
        return false;
    }
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool namesDatabase = false;
    for (size_t number = 1; !text.empty(); ++number) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string origin = path + ":" + std::to_string(number);
        auto refuse = [&](const std::string& why) {
            error = origin + ": " + why;
            return false;
        };
        for (char c : line) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                return refuse("a control character; a line is name = value");
        }
        const std::string_view content = Trimmed(WithoutComment(line));
        if (content.empty()) continue;
        const size_t equals = content.find('=');
        if (equals == std::string_view::npos) return refuse("expected name = value"); // the text may be a secret
        const std::string name(Trimmed(content.substr(0, equals)));
        std::string_view quoted = Trimmed(content.substr(equals + 1));
        // A value in double quotes, as an operator may write a path with spaces.
        if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"')
            quoted = quoted.substr(1, quoted.size() - 2);
        const std::string value(quoted);
        if (!IsOptionName(name)) return refuse("'" + name + "' is no option's name (port, database, ...)");
        for (std::string_view command : commands) {
            if (name == command) return refuse(name + " is no setting: give it on the command line");
        }
        if (value.empty()) return refuse(name + " needs a value");
        const std::string option = "--" + name;
        if (name == "database") namesDatabase = true;
        ConfigSetting setting{option, {option, value}, origin};
        if (IsBoardFlag(option)) {
            const int on = FlagValue(value);
            if (on < 0) return refuse(name + " is a flag: true or false, not '" + value + "'");
            setting.words.resize(on);
        }
        config.settings.push_back(std::move(setting));
    }
    // A store's address holds its password: a file every user may read gives it away.
    struct stat status {};
    if (namesDatabase && ::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IROTH) != 0) {
        config.warning = path + " names the database, with its password, and every user may read it: chmod o-r " + path;
    }
    return true;
}
