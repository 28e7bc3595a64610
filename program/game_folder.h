// The folder a run's game is handed (its records file is the only file it
// reads or writes). Only a run the player plays with their own keys saves
// into a real folder of theirs; a replay is handed records in memory:
//   --verify                  the run's records (or the shipped ones) in memory
//   a run that has records    those records in memory, headless or in the window
//   a script in the window    a copy in memory of the player's records
//   a script headless, a game the real folder: --dir DIR (made, with a fresh
//                             records file, when missing), else the current
//                             folder headless and the player's data folder
//                             in the window
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/dos_folder.h"

struct GameFolderRequest {
    std::string dir; // --dir
    bool headless = false;
    bool replay = false;                   // --keys
    bool verify = false;                   // --verify
    std::optional<std::string> runRecords; // the replayed run's records, if it has them
    std::string recordsFile;
    std::string_view recordsAsShipped;
};

// Chooses (and for a real --dir folder makes) the folder; false with a
// one-line message when a real folder cannot be made.
bool ChooseGameFolder(const GameFolderRequest& request, DosFolder& folder, std::string& error);

// The records file as the folder holds it now; nullopt when it has none that
// reads (or one longer than a run carries).
std::optional<std::string> RecordsIn(const DosFolder& folder, const std::string& recordsFile);

// Why a round's records could not be saved in a real folder (the folder, or
// the file the records file leads to, cannot be written), naming the file; ""
// when they can, or when the folder is in memory. The game's own save then
// fails as it always did; this is only its warning, before the title.
std::string RecordsSaveProblem(const DosFolder& folder, const std::string& recordsFile);
