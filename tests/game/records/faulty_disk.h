// Saves on a disk that fails as a test says: the machine runs the game code
// with the test's file operations, as a run is started with its own.
#pragma once

#include <functional>
#include <string>

#include "files/file_operations.h"
#include "pc/machine.h"
#include "support/scratch_folder.h"

// The error report that body ends with, its saves written through files.
// The machine lets go of them afterwards: the next test's saves write to the
// disk again, whatever it does first.
inline std::string errorReportWith(const FileOperations& files, const std::function<void()>& body) {
    std::string report = errorReportOf([&] {
        pc().files = files;
        body();
    });
    pc().files = {};
    return report;
}
