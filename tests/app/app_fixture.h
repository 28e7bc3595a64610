// A fresh machine in a fresh current folder holding a score file, for tests
// of start-up and the main cycle; the game's state is reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/restart.h"
#include "platform/test_machine.h"

class GameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::string name = (std::filesystem::temp_directory_path() / "farrowick-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder = name;
        std::filesystem::current_path(folder);
        writeScoreBytes("0\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n");
        ResetMachineForTest();
        restartProgram();
    }
    void TearDown() override {
        restartProgram();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    static void writeScoreBytes(const std::string& bytes) {
        std::ofstream("bikehigh.sco", std::ios::binary) << bytes;
    }

    // The log's events without their times.
    static std::vector<std::string> events() {
        std::vector<std::string> found;
        for (const std::string& line : LogLinesForTest()) {
            const size_t blank = line.find(' ');
            found.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
        }
        return found;
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
};
