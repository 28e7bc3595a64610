// A run that stops with "File not found" lacks its records file (the only
// file the game reads): one more line on standard error says which file,
// in which folder, and how --dir gives the game a fresh one.
#pragma once

#include <string>

#include "host_interface/host.h"

class MissingRecordsHint : public ObserverWrapper {
public:
    MissingRecordsHint(MachineObserver& inner, std::string recordsFile)
        : ObserverWrapper(inner), recordsFile_(std::move(recordsFile)) {}
    void Notice(const MachineEvent& event) override;

private:
    std::string recordsFile_;
};

// The line, without its line end.
std::string MissingRecordsLine(const std::string& recordsFile, const std::string& folder);
