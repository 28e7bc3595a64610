#include "hosts/sdl/settings_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "files/file_lock.h"
#include "files/safe_file.h"
#include "host_interface/user_folders.h"

namespace {

std::string reasonOf(int error) {
    if (error == notAPlainFile) return "it is no plain file";
    return std::strerror(error);
}

std::string tooLarge() { return "it is larger than " + std::to_string(settingsFileLimit / 1024) + " KB"; }

// 0 when nothing is at path or a plain file is; a pipe, a device or a
// folder is refused before anything opens it, as opening a pipe for the
// lock would wait for a writer, and a device is no file to replace.
int checkPlainOrMissing(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    return S_ISREG(status.st_mode) ? 0 : notAPlainFile;
}

// Why the save failed, or "" when it did not.
std::string saveChanges(const std::string& path, const WindowSettings& before, const WindowSettings& after) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code failure;
    if (!folder.empty()) std::filesystem::create_directories(folder, failure);
    if (failure) return failure.message();
    std::string target;
    if (const int error = SaveTargetOf(path, target)) return reasonOf(error);
    if (const int error = checkPlainOrMissing(target)) return reasonOf(error);
    if (const int error = checkPlainOrMissing(LockPathOf(target))) return "its lock file: " + reasonOf(error);
    FileLock lock;
    if (const int error = lock.take(target)) return reasonOf(error);

    // The file as it is now, under the lock: another window or the player may have changed it.
    std::string bytes;
    bool more = false;
    const int readError = ReadBoundedFile(target, bytes, settingsFileLimit, more);
    if (readError == ENOENT) bytes.clear();
    else if (readError != 0) return reasonOf(readError);
    else if (more) return tooLarge();

    const std::string text = ChangedSettingsText(bytes, before, after);
    if (text == bytes) return "";
    if (const int error = ReplaceFileSafely(target, text, lock)) return reasonOf(error);
    return "";
}

} // namespace

std::string SettingsFilePath() {
    const std::string folder = PlayersConfigFolder();
    return folder.empty() ? "" : folder + "/farrowick.conf";
}

bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    bool more = false;
    const int failure = ReadBoundedFile(path, text, settingsFileLimit, more);
    if (failure == ENOENT || (failure == 0 && !more)) return true; // a missing file leaves text empty
    text.clear();
    error = "farrowick: cannot use the settings in " + path + ": " + (failure != 0 ? reasonOf(failure) : tooLarge()) +
            "; the window starts with the default settings and does not save them";
    return false;
}

bool SaveSettingsFile(const std::string& path, const WindowSettings& before, const WindowSettings& after,
                      std::string& error) {
    if (before == after) return true;
    const std::string why = saveChanges(path, before, after);
    if (why.empty()) return true;
    error = "farrowick: Cannot save the settings in " + path + ": " + why;
    return false;
}
