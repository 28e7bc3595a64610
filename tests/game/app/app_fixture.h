// A fresh machine in a fresh current folder holding a score file, for tests
// of start-up and the main cycle; the game's state is reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/restart.h"
#include "support/test_machine.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"

class GameFolder : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        writeScoreBytes(shippedRecords());
        ResetMachineForTest();
        restartProgram();
    }

    static void writeScoreBytes(const std::string& bytes) { writeBytes("bikehigh.sco", bytes); }

    // The log's events without their times.
    static std::vector<std::string> events() {
        std::vector<std::string> found;
        for (const std::string& line : LogLinesForTest()) {
            const size_t blank = line.find(' ');
            found.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
        }
        return found;
    }
};
