/*
 * Chooses the reader by the argument's form: a link is parsed from its own text, anything else is
 * opened as a file.
 */
#include "program/run_source.h"

#include "run_format/run_link.h"

bool ReadRun(const std::string& fileOrLink, KeyScript& run, std::string& error,
             const std::function<bool()>& stopAsked) {
    if (IsRunLink(fileOrLink)) return ParseRunLink(fileOrLink, run, error);
    return ReadKeyScriptFile(fileOrLink, run, error, stopAsked);
}
