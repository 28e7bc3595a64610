#include "program/game_folder.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files/file_errors.h"
#include "files/safe_file.h"
#include "host_interface/user_folders.h"
#include "run_format/key_script.h"
#include "program/score_folder.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readRecords(const std::string& path) {
    std::string bytes;
    bool more = false;
    if (ReadBoundedFile(path, bytes, runRecordsLimit, more) != 0 || more) return std::nullopt;
    return bytes;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : (fs::path(folder) / name).string();
}

} // namespace

bool ChooseGameFolder(const GameFolderRequest& request, DosFolder& folder, std::string& error) {
    folder = {};
    if (request.verify || (request.replay && request.runRecords)) {
        folder.inMemory = true;
        folder.files[request.recordsFile] = request.runRecords.value_or(std::string(request.recordsAsShipped));
        return true;
    }
    // A window is a player's: without --dir it runs where the player's records
    // are kept. Headless runs stay in the current folder, as DOS would.
    const std::string dir = !request.dir.empty() || request.headless ? request.dir : PlayersDataFolder();
    if (request.replay && !request.headless) {
        // Started from the player's records, never saving into them; a folder
        // without them starts from the shipped ones, as --dir would.
        folder.inMemory = true;
        folder.files[request.recordsFile] =
            readRecords(inFolder(dir, request.recordsFile)).value_or(std::string(request.recordsAsShipped));
        return true;
    }
    if (!dir.empty()) {
        if (!MakeScoreFolder(dir, request.recordsFile, request.recordsAsShipped, error)) return false;
        std::error_code ec;
        const fs::path full = fs::absolute(dir, ec);
        folder.path = ec ? dir : full.lexically_normal().string();
    }
    return true;
}

std::optional<std::string> RecordsIn(const DosFolder& folder, const std::string& recordsFile) {
    if (!folder.inMemory) return readRecords(inFolder(folder.path, recordsFile));
    const auto found = folder.files.find(recordsFile);
    if (found == folder.files.end() || found->second.size() > runRecordsLimit) return std::nullopt;
    return found->second;
}

std::string RecordsSaveProblem(const DosFolder& folder, const std::string& recordsFile) {
    if (folder.inMemory) return "";
    const std::string path = inFolder(folder.path, recordsFile);
    std::string target;
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    const std::string named = ec ? path : full.lexically_normal().string();
    int failure = SaveTargetOf(path, target);
    if (failure == 0) {
        // A save writes a new file beside the old one and renames it over,
        // under a lock file beside it: the folder must take new files.
        const fs::path parent = fs::absolute(target, ec).parent_path();
        const std::string lock = target + ".lock";
        const bool lockRefused = ::access(lock.c_str(), F_OK) == 0 && ::access(lock.c_str(), W_OK) != 0;
        if (lockRefused || ::access(parent.c_str(), W_OK | X_OK) != 0) failure = errno;
    }
    if (failure == 0) return "";
    return "Records cannot be saved in " + named + ": " + FileErrorText(failure);
}
