// A fresh folder made the current directory for one test, removed afterwards
// (its files read and written with support/file_bytes.h), and a way to learn
// which error report a piece of game code ends with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/file_bytes.h"
#include "support/test_machine.h"

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::string name = (std::filesystem::temp_directory_path() / "farrowick-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder = name;
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
};

// The message of the error report that body ends the program with, or "" when
// it returns normally or ends without one.
inline std::string errorReportOf(const std::function<void()>& body) {
    ResetMachineForTest();
    if (RunUntilEndForTest(body) == -1) return "";
    const std::string marker = " error ";
    for (const std::string& line : LogLinesForTest()) {
        const size_t at = line.find(marker);
        if (at != std::string::npos) return line.substr(at + marker.size());
    }
    return "";
}
