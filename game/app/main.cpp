// The program's entry: the game, handed to the program around it.
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "program/program.h"
#include "game/records/score_file.h"

int main(int argc, char** argv) {
    const GameProgram farrowick{GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine};
    return RunProgram(std::vector<std::string>(argv + 1, argv + argc), farrowick);
}
