// The folder of the records (--dir).
#include "program/score_folder.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

bool EnterScoreFolder(const std::string& dir, const std::string& recordsFile, std::string_view asShipped,
                      std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec) fs::current_path(dir, ec);
    if (ec) {
        error = "farrowick: cannot make or enter folder '" + dir + "' for option '--dir': " +
                ec.message();
        return false;
    }
    const fs::path score = recordsFile;
    if (fs::symlink_status(score, ec).type() != fs::file_type::not_found) return true;
    std::ofstream out(score, std::ios::binary);
    const std::string_view bytes = asShipped;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "farrowick: cannot write " + recordsFile + " in folder '" + dir + "' for option '--dir'";
        return false;
    }
    return true;
}
