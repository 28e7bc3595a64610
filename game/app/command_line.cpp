/*
 * Turns the command line into game settings: the master word is tested first and ends the reading,
 * so the frame delay then stays as it was, while other text is read as a number.
 */
#include "game/app/command_line.h"

#include "game/app/flow_state.h"
#include "game/app/master_greeting.h"
#include "pc/dos.h"
#include "pc/run_time_error.h"
#include "kit/numbers.h"
#include "game/records/decimal_number.h"
#include "game/app/game_state.h"

bool beginsWithMasterWord(std::string_view commandLine) {
    if (commandLine.size() < masterWord.size()) return false;
    for (size_t i = 0; i < masterWord.size(); ++i) {
        char c = commandLine[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != masterWord[i]) return false;
    }
    return true;
}

int16_t frameDelayOf(std::string_view commandLine) {
    const double rounded = RoundHalfEven(decimalValueOf(commandLine));
    // Negated so that NaN, which fails both comparisons, also ends in the error; the cast below is
    // defined only for values within this range.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) RunTimeError("Overflow", "readCommandLine");
    return static_cast<int16_t>(rounded);
}

void readCommandLine() {
    flow().commandLine = CommandLine();
    if (beginsWithMasterWord(flow().commandLine)) {
        showMasterGreeting();
        flow().masterMode = 1;
        return;
    }
    const int16_t delay = frameDelayOf(flow().commandLine);
    if (delay != 0) flow().frameDelay = delay;
}
