/*
 * Compares the files named by the options pair by pair and refuses the first two that are one.
 * Names are made absolute and normal first, so that "a.log" and "./a.log" compare equal; names
 * that still differ are looked up on the disk, which finds links.
 */
#include "program/output_paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct NamedFile {
    fs::path path; // absolute, normal
    const char* option;
};

fs::path absoluteNormal(const std::string& path) {
    std::error_code ec;
    // If the current folder can't be read, the path is compared as typed.
    const fs::path full = fs::absolute(path, ec);
    return (ec ? fs::path(path) : full).lexically_normal();
}

bool isDevice(const fs::path& path) {
    // stat follows links, so a link to /dev/null counts as a device too.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    // Must come before the comparison of names, or /dev/null given twice would clash.
    if (isDevice(a) || isDevice(b)) return false;
    if (a == b) return true;
    std::error_code ec;
    // Outputs not made yet give an error here and count as different; only their names can make
    // them clash.
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace

bool OutputsStandApart(const Options& options, std::string& error) {
    std::vector<NamedFile> files;
    // The key script first: it is read, and every other file is written.
    const std::pair<const std::string*, const char*> named[] = {{&options.keysFile, "--keys"},
                                                                {&options.recordFile, "--record"},
                                                                {&options.logFile, "--log"},
                                                                {&options.traceFile, "--trace"},
                                                                {&options.clipFile, "--clip"}};
    for (const auto& [path, option] : named)
        if (!path->empty()) files.push_back({absoluteNormal(*path), option});
    for (const ShotRequest& shot : options.shots) files.push_back({absoluteNormal(shot.path), "--shot"});
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (!sameFile(files[i].path, files[j].path)) continue;
            error = std::string("farrowick: options '") + files[i].option + "' and '" + files[j].option +
                    "' name the same file '" + files[j].path.string() + "'; choose another file";
            return false;
        }
    return true;
}
