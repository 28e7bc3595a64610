// The game's state: its structs together, the game's part of the machine.
// A machine of the game's kind holds it beside the card and the PC, so that
// a copy of the machine is a snapshot of the game too. The game's code
// reaches the structs of the machine the thread runs through the accessors
// below (`ride().speed`), as it once reached its globals.
#pragma once

#include <memory>

#include "game/app/flow_state.h"
#include "game/app/round_end_state.h"
#include "game/app/title_menu_state.h"
#include "game/gfx/bike_model.h"
#include "game/gfx/crash_flames.h"
#include "game/gfx/shatter_state.h"
#include "game/records/record_book.h"
#include "game/ride/ride_state.h"
#include "game/ride/round_facts_state.h"
#include "pc/machine.h"

// All zero or empty at load and after every restart (restartProgram).
struct GameState {
    FlowState flow;
    RecordBook recordBook;
    ScoreFileState scoreFileState;
    RideState ride;
    RoundFactsState roundFacts;
    BikeState bike;
    TitleMenuState titleMenu;
    RoundEndState roundEnd;
    CrashFlameState crashFlames;
    ShatterState shatter;
    bool operator==(const GameState&) const = default;
};

// A machine that runs the game.
class GameMachine final : public Machine {
public:
    GameState game;

    std::unique_ptr<Machine> Copy() const override { return std::make_unique<GameMachine>(*this); }
    void Restore(const Machine& snapshot) override { *this = dynamic_cast<const GameMachine&>(snapshot); }
};

// The game's part of the machine this thread runs (a GameMachine).
inline GameState& game() { return static_cast<GameMachine*>(running.machine)->game; }

inline FlowState& flow() { return game().flow; }
inline RecordBook& recordBook() { return game().recordBook; }
inline ScoreFileState& scoreFileState() { return game().scoreFileState; }
inline RideState& ride() { return game().ride; }
inline RoundFactsState& roundFacts() { return game().roundFacts; }
inline BikeState& bike() { return game().bike; }
inline TitleMenuState& titleMenu() { return game().titleMenu; }
inline RoundEndState& roundEnd() { return game().roundEnd; }
inline CrashFlameState& crashFlames() { return game().crashFlames; }
inline ShatterState& shatter() { return game().shatter; }
