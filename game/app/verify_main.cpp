// farrowick-verify: the board's verifier, the game's own core with the
// headless host alone (no SDL, X or sound libraries to load into a sandbox).
// It answers `farrowick-verify --verify RUN` as `farrowick --verify RUN`
// does: the JSON answer and 0, the reason and 2 for a refused run, 1 when
// the verification itself failed.
#include <iostream>
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "game/records/score_file.h"
#include "program/program.h"

namespace {

constexpr const char* usage = "usage: farrowick-verify --verify RUN\n"
                              "Replays the run (a file or a run's link) headless and writes what it did as JSON.\n"
                              "Exit status: 0 with the answer, 2 when the run is refused (the reason on\n"
                              "standard error), 1 when the verification failed.\n";

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    const bool version = args.size() == 1 && (args[0] == "--version" || args[0] == "-V");
    // Anything but a run to verify is not this program's: a failure, never a
    // refusal, so that a board never refuses a run for its own mistake.
    if (!version && (args.size() != 2 || args[0] != "--verify")) {
        std::cerr << usage;
        return 1;
    }
    const GameProgram farrowick{GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine};
    return RunProgram(args, farrowick);
}
