/*
 * Adds one line to standard error when the machine reports "File not found", then passes every
 * event on to the wrapped observer, so that the watchers behind it still see the error.
 */
#include "program/missing_records_hint.h"

#include <cstdio>
#include <filesystem>

std::string MissingRecordsLine(const std::string& recordsFile, const std::string& folder) {
    return "farrowick: there is no " + recordsFile + " in " + folder +
           "; --dir DIR runs the game in DIR and writes a fresh one there when it has none";
}

void MissingRecordsHint::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::error && event.text == "File not found") {
        std::error_code ec;
        std::string folder = (folder_.empty() ? std::filesystem::current_path(ec)
                                              : std::filesystem::absolute(folder_, ec).lexically_normal())
                                 .string();
        // A folder typed with a slash at its end keeps it through lexically_normal; the size test
        // leaves the root "/" whole.
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        std::fprintf(stderr, "%s\n", MissingRecordsLine(recordsFile_, ec ? "the current folder" : folder).c_str());
        std::fflush(stderr);
    }
    ObserverWrapper::Notice(event);
}
