/*
 * Finds out where the options' files would really be written and refuses a run that would destroy
 * one of them. WrittenPath follows links by hand; sameFile compares two such places and, for hard
 * links, the files on the disk. On these two rest the check of the options' files against each
 * other and that of the outputs against the records and their lock. The checks judge the disk as
 * it is at the call, so they have to run before an output is opened: a recording just created
 * would count as an old one.
 */
#include "program/output_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "files/file_lock.h"

namespace fs = std::filesystem;

namespace {

// As many links in a row as the system itself follows (Linux's limit).
constexpr int mostLinksFollowed = 40;

struct NamedFile {
    fs::path path; // absolute, normal: the name given, for the message
    std::string written;
    const char* option;
};

// Removes ".." as text, without asking whether the name before it is a link; WrittenPath finds the
// real place. If the path cannot be made absolute, it stays as given.
fs::path absoluteNormal(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return (ec ? fs::path(path) : full).lexically_normal();
}

bool isDevice(const std::string& path) {
    // stat follows links, so a link to /dev/null counts too; a missing file is no device.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

// Two names of one file: the same place once written, or one file on the
// disk under two names (a hard link).
bool sameFile(const std::string& a, const std::string& writtenA, const std::string& b,
              const std::string& writtenB) {
    // Has to come first: fs::equivalent fails for files not there yet, and a failure counts as two
    // different files.
    if (writtenA == writtenB) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace

std::string WrittenPath(const std::string& path) {
    std::error_code ec;
    fs::path whole = fs::absolute(path, ec);
    if (ec) whole = path;
    // The names still to walk, the next at the back; a link puts its own there.
    const fs::path names = whole.relative_path();
    std::vector<fs::path> ahead(names.begin(), names.end());
    // Turned round so that taking the next name is a pop_back: /a/b/c waits as c, b, a.
    std::reverse(ahead.begin(), ahead.end());
    fs::path at = whole.root_path();
    int links = 0;
    while (!ahead.empty()) {
        const fs::path name = ahead.back();
        ahead.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // The links in at are resolved already, so its parent is the real one: with /a/l
            // leading to /x/y, /a/l/.. is /x.
            at = at.parent_path();
            continue;
        }
        const fs::path here = at / name;
        struct stat status {};
        // A name that is missing or no link is taken as it stands. The count grows only for a real
        // link, and links beyond the limit are kept unfollowed, so a loop of links ends too.
        if (::lstat(here.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) || ++links > mostLinksFollowed) {
            at = here;
            continue;
        }
        // The system follows a link also when what it leads to is not there.
        const fs::path target = fs::read_symlink(here, ec);
        if (ec) {
            at = here;
            continue;
        }
        // A relative target goes on from the folder that holds the link, which at still is.
        if (target.is_absolute()) at = target.root_path();
        const fs::path steps = target.relative_path();
        const size_t next = ahead.size();
        ahead.insert(ahead.end(), steps.begin(), steps.end());
        // Only the new names are turned, the next one last: c waiting and a link to p/q give c, q,
        // p.
        std::reverse(ahead.begin() + static_cast<std::ptrdiff_t>(next), ahead.end());
    }
    return at.string();
}

bool OutputsStandApart(const Options& options, std::string& error) {
    std::vector<NamedFile> files;
    // The key script first: it is read, and every other file is written.
    const std::pair<const std::string*, const char*> named[] = {{&options.keysFile, "--keys"},
                                                                {&options.runOutFile, "--record"},
                                                                {&options.logFile, "--log"},
                                                                {&options.traceFile, "--trace"},
                                                                {&options.clipFile, "--clip"}};
    auto add = [&files](const std::string& path, const char* option) {
        if (path.empty() || isDevice(path)) return;
        files.push_back({absoluteNormal(path), WrittenPath(path), option});
    };
    for (const auto& [path, option] : named) add(*path, option);
    for (const ShotRequest& shot : options.shots) add(shot.path, "--shot");
    // Takes each pair once; as --keys was added first, a clash with the script names that option
    // first.
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (!sameFile(files[i].path, files[i].written, files[j].path, files[j].written)) continue;
            error = std::string("farrowick: options '") + files[i].option + "' and '" + files[j].option +
                    "' name the same file '" + files[j].path.string() + "'";
            if (files[j].written != files[j].path.string()) error += " ('" + files[j].written + "')";
            error += "; choose another file";
            return false;
        }
    return true;
}

bool OutputsSpareTheRecords(const Options& options, const std::string& recordsFile, std::string& error) {
    const std::string records = WrittenPath(recordsFile);
    // A save takes the lock beside the file it replaces: the link's target.
    const std::string lock = WrittenPath(LockPathOf(records));
    std::vector<std::pair<std::string, const char*>> outputs = {{options.logFile, "--log"},
                                                                {options.runOutFile, "--record"},
                                                                {options.traceFile, "--trace"},
                                                                {options.clipFile, "--clip"}};
    for (const ShotRequest& shot : options.shots) outputs.emplace_back(shot.path, "--shot");
    for (const auto& [path, option] : outputs) {
        if (path.empty() || isDevice(path)) continue;
        const std::string written = WrittenPath(path);
        const bool overRecords = sameFile(path, written, recordsFile, records);
        if (!overRecords && !sameFile(path, written, lock, lock)) continue;
        // Both alternatives leave their quote open; the piece after them closes it.
        error = std::string("farrowick: option '") + option + "' would overwrite the records file" +
                (overRecords ? " '" + absoluteNormal(recordsFile).string() : "'s lock '" + lock) +
                "'; choose another file";
        return false;
    }
    return true;
}

bool RunOutIsNew(const Options& options, std::string& error) {
    struct stat status {};
    // stat follows links, so a link to an existing recording is refused too, while one that leads
    // nowhere passes as new.
    if (options.runOutFile.empty() || ::stat(options.runOutFile.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return true;
    error = "farrowick: option '--record' names '" + absoluteNormal(options.runOutFile).string() +
            "', which is there already: a recording is never written over, as the run it holds cannot be made "
            "again; give a new file name, or move or remove that file first";
    return false;
}
