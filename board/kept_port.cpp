#include "board/kept_port.h"

#include <charconv>
#include <filesystem>

#include "files/file_errors.h"
#include "files/file_writing.h"
#include "files/safe_file.h"

namespace {

// A port file is one number and a line end; anything longer is no port file.
constexpr size_t portFileLimit = 16;

// The port the file keeps; none when there is no file, and a note when it
// cannot be read or holds no port.
std::optional<int> portIn(const std::string& file, std::string& note) {
    std::string bytes;
    bool more = false;
    const int failure = ReadBoundedFile(file, bytes, portFileLimit, more);
    if (failure == ENOENT) return std::nullopt;
    if (failure != 0) {
        note = "cannot read the port kept in " + file + ": " + FileErrorText(failure);
        return std::nullopt;
    }
    if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    int port = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), port);
    if (more || error != std::errc() || end != bytes.data() + bytes.size() || port < 1 || port > 65535) {
        note = file + " keeps no port; it is written anew";
        return std::nullopt;
    }
    return port;
}

} // namespace

KeptPort ListenOnKeptPort(const std::string& file, int first, const std::function<bool(int)>& listen) {
    KeptPort kept;
    const std::optional<int> remembered = portIn(file, kept.note);
    if (remembered && listen(*remembered)) {
        kept.port = remembered;
        return kept;
    }
    for (int port = first; port < first + keptPortSearch && port <= 65535; ++port) {
        if (port == remembered || !listen(port)) continue;
        kept.port = port;
        break;
    }
    if (remembered) {
        kept.note = "port " + std::to_string(*remembered) + ", kept in " + file +
                    ", is taken (is another board running?); " +
                    (kept.port ? "listening on " + std::to_string(*kept.port) +
                                     " for now: the page there keeps records, a name and an app of its own"
                               : std::string("no other port is free either"));
        return kept;
    }
    if (!kept.port) return kept;
    std::error_code made;
    std::filesystem::create_directories(DirectoryOf(file), made);
    const std::string text = std::to_string(*kept.port) + "\n";
    if (const int failure = made ? made.value() : ReplaceFile(file, text); failure != 0) {
        kept.note = "cannot keep the port in " + file + " (" + FileErrorText(failure) +
                    "): the next start may have another, and the page's records with it";
    }
    return kept;
}
