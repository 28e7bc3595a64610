// The whole program run in-process for the tests, with the game, as main() runs it.
#include "support/test_machine.h"

#include "game/app/game_main.h"
#include "program/program.h"
#include "game/records/score_file.h"

int RunGameForTest(const std::vector<std::string>& args, const RealClock& clock) {
    return RunProgram(args, {GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine}, {clock});
}
