// The files the options name, kept apart: an output that is the key script,
// or another output, would destroy the one or the other (a clip written over
// its own key script, two outputs written over each other), so the program
// refuses to start before it writes anything.
#pragma once

#include <string>

#include "program/options.h"

// False, with the message naming both options and the file in error, when
// two of the options' files (--keys, --record, --log, --trace, each --shot,
// --clip) are one: the same path once made absolute, or the same file on the
// disk under another name (a link). A device (/dev/null, a terminal) takes
// any number of outputs and is no clash.
bool OutputsStandApart(const Options& options, std::string& error);
