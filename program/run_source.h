// Where a run comes from: a run file (a key script, or a pipe) or a share
// link (an address with "#run=", or the fragment itself).
#pragma once

#include <functional>
#include <string>

#include "run_format/key_script.h"

// Reads the run named by fileOrLink; false with one line saying why not. A
// pipe is read only until stopAsked says so.
bool ReadRun(const std::string& fileOrLink, KeyScript& run, std::string& error,
             const std::function<bool()>& stopAsked = {});
