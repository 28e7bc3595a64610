// The files the options name, checked before the program writes anything: an
// output that is the key script, another output, the records file or its
// lock would destroy the one or the other (a clip written over its own key
// script, two outputs written over each other), and a recording written over
// an earlier one loses a run that cannot be played again, so the program
// refuses to start.
#pragma once

#include <string>

#include "program/options.h"

// Where writing path would put the bytes: its real folder (every link on the
// way followed) and its name, the links of the name itself followed too, also
// one that leads to a file not there yet.
std::string WrittenPath(const std::string& path);

// False, with the message naming both options and the file in error, when
// two of the options' files (--keys, --record, --log, --trace, each --shot,
// --clip) are one: the same place once every link is followed (a file that
// is not there yet included), or the same file on the disk under another
// name (a hard link). A device (/dev/null, a terminal) takes any number of
// outputs and is no clash.
bool OutputsStandApart(const Options& options, std::string& error);

// False, with the message naming the option and the file, when an output
// would write over the records file at recordsFile (absolute) or its lock,
// which a save of the records takes.
bool OutputsSpareTheRecords(const Options& options, const std::string& recordsFile, std::string& error);

// False, with the message saying what to do, when --record names a plain file
// that is there already (a pipe or a device takes a recording).
bool RunOutIsNew(const Options& options, std::string& error);
