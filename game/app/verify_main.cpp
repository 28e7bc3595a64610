// farrowick-verify: the board's verifier, the game's own core with the
// headless host alone (no SDL, X or sound libraries to load into a sandbox).
// It answers `farrowick-verify --verify RUN` as `farrowick --verify RUN`
// does: the JSON answer and 0, the reason and 2 for a refused run, 1 when
// the verification itself failed. `farrowick-verify --serve` is the same
// verifier as the board's fork server (board/verify_server.h): one process
// for each worker, forking a child for each run.
#include <iostream>
#include <string>
#include <vector>

#include "board/verify_server.h"
#include "game/app/game_main.h"
#include "game/records/score_file.h"
#include "program/program.h"
#include "run_format/run_link.h"

namespace {

constexpr const char* usage = "usage: farrowick-verify --verify RUN | --serve\n"
                              "Replays the run (a file or a run's link) headless and writes what it did as JSON.\n"
                              "Exit status: 0 with the answer, 2 when the run is refused (the reason on\n"
                              "standard error), 1 when the verification failed.\n"
                              "--serve answers the board's requests on standard input (its fork server).\n";

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    const GameProgram farrowick{GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine};
    if (args.size() == 1 && args[0] == "--serve") {
        return ServeVerifications([&farrowick](const std::string& run) {
            return RunProgram({"--verify", std::string(runLinkMarker) + run}, farrowick);
        });
    }
    const bool version = args.size() == 1 && (args[0] == "--version" || args[0] == "-V");
    // Anything but a run to verify is not this program's: a failure, never a
    // refusal, so that a board never refuses a run for its own mistake.
    if (!version && (args.size() != 2 || args[0] != "--verify")) {
        std::cerr << usage;
        return 1;
    }
    return RunProgram(args, farrowick);
}
