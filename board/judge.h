// What a verifier's answer makes of a job: the verdict to record, or a
// failure of the verifier itself, to try again later.
#pragma once

#include <string>

#include "board/store.h"
#include "board/verifier.h"

// The reason a claim the listed round does not reach is refused with.
inline constexpr const char* claimNotReached = "does not replay to the claimed score";

struct Judgement {
    bool retry = false; // the verifier failed, not the run
    std::string why;    // for the log, when retrying
    Verdict verdict;
};

Judgement Judge(const Job& job, const ChildResult& result);
