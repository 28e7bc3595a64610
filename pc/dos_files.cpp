/*
 * Reads and saves go one of two ways: to the map of an in-memory folder, or to the disk through
 * the bounded read, the lock and the safe replacement. Results are errno values, 0 for success,
 * and the disk way passes them through noted, which keeps the failed file's path in the machine.
 */
#include "pc/dos_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pc/machine.h"

namespace {

std::string pathOf(const std::string& name) { return pc().folder.path.empty() ? name : pc().folder.path + "/" + name; }

// The file a failed operation was on, for the run-time's error report; none after one that went well.
int noted(int error, const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // A success clears the path, so a later report does not name an old failure; a path that
    // cannot be made absolute is kept as given.
    pc().failedFile = error == 0 ? std::string() : ec ? path : full.lexically_normal().string();
    return error;
}

} // namespace

const FileOperations& DosFileOperations() { return pc().files; }

const DosFolder& DosFolderNow() { return pc().folder; }

int DosReadFile(const std::string& name, std::string& bytes, size_t limit, bool& more) {
    bytes.clear();
    more = false;
    if (!pc().folder.inMemory) return noted(ReadBoundedFile(pathOf(name), bytes, limit, more), pathOf(name));
    const auto found = pc().folder.files.find(name);
    if (found == pc().folder.files.end()) return ENOENT;
    // With limit 4, a file of 4 bytes comes whole and more is false; one of 5 gives 4 bytes and
    // more true.
    bytes = found->second.substr(0, limit);
    more = found->second.size() > limit;
    return 0;
}

int DosSaveFile(const std::string& name, size_t readLimit,
                const std::function<std::string(const std::optional<std::string>& now, bool more)>& newBytes) {
    if (pc().folder.inMemory) {
        std::optional<std::string> now;
        const auto found = pc().folder.files.find(name);
        if (found != pc().folder.files.end()) now = found->second.substr(0, readLimit);
        const bool more = found != pc().folder.files.end() && found->second.size() > readLimit;
        // newBytes runs before the entry is made, so if it throws, a missing file stays missing.
        pc().folder.files[name] = newBytes(now, more);
        return 0;
    }
    std::string target;
    if (const int error = SaveTargetOf(pathOf(name), target)) return noted(error, pathOf(name));
    // In scope until the return, so the read, newBytes and the replacement all come under it.
    FileLock lock;
    if (const int error = lock.take(target)) return noted(error, target + ".lock");
    std::optional<std::string> now;
    std::string bytes;
    bool more = false;
    // A failed read does not stop the save: now stays nullopt and newBytes is still asked.
    if (ReadBoundedFile(target, bytes, readLimit, more) == 0) now = std::move(bytes);
    return noted(ReplaceFileSafely(target, newBytes(now, more), lock, DosFileOperations()), target);
}

std::string DosErrorMessage(int error) {
    switch (error) {
    case ENOENT: return "File not found";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    case EACCES:
    case EPERM:
    case EROFS: return "Permission denied";
    case notAPlainFile: return "File access denied";
    default: return std::strerror(error);
    }
}
