// The folder of the records (--dir).
#include "program/score_folder.h"

#include <filesystem>

#include "files/file_errors.h"
#include "files/file_lock.h"
#include "files/safe_file.h"

namespace fs = std::filesystem;

bool MakeScoreFolder(const std::string& dir, const std::string& recordsFile, std::string_view asShipped,
                     std::string& error, const FileOperations& operations) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        error = "farrowick: cannot make or enter folder '" + dir + "' for option '--dir': " +
                ec.message();
        return false;
    }
    // Written whole or not at all, under the records' lock: games starting
    // together in a new folder all find it whole, and a full disk or a kill
    // leaves no file that would stop every later start.
    if (const int failure = CreateFileIfAbsent((fs::path(dir) / recordsFile).string(), asShipped, operations)) {
        // The file itself was absent, so what is no plain file is its lock.
        const std::string reason = failure == notAPlainFile
                                       ? "its lock " + LockPathOf(recordsFile) + " is " + FileErrorText(failure)
                                       : FileErrorText(failure);
        error = "farrowick: cannot write " + recordsFile + " in folder '" + dir + "' for option '--dir': " + reason;
        return false;
    }
    return true;
}
