// Runs for the board's tests: real links, whose command line tells the
// stand-in verifier (fake_verifier) what to answer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "run_format/run_link.h"

// A run's link fragment: its clock, the stand-in's words as its command
// line, and its end; more lines (keys, comments) before the end.
inline std::string RunOf(const std::string& words, int64_t endMs = 60000, double clock = 1000,
                         const std::string& more = "") {
    const std::string text = RunHeadLines(clock, words, std::nullopt) + more + KeyScriptEndLine(endMs * 1000000);
    std::string fragment;
    std::string error;
    EXPECT_TRUE(RunLinkFragment(text, fragment, error)) << error;
    return fragment.substr(fragment.find('=') + 1);
}
