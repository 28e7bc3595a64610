// A run that stops with "File not found" lacks its records file (the only
// file the game reads): one more line on standard error says which file,
// in which folder, and how --dir gives the game a fresh one.
#pragma once

#include <string>

#include "host_interface/host.h"

class MissingRecordsHint : public ObserverWrapper {
public:
    // folder: the game's folder ("": the current one).
    MissingRecordsHint(MachineObserver& inner, std::string recordsFile, std::string folder)
        : ObserverWrapper(inner), recordsFile_(std::move(recordsFile)), folder_(std::move(folder)) {}
    void Notice(const MachineEvent& event) override;

private:
    std::string recordsFile_;
    std::string folder_;
};

// The line, without its line end.
std::string MissingRecordsLine(const std::string& recordsFile, const std::string& folder);
