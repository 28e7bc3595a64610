// A game played for the board: the board's client hears of each ride's start
// and end, and each round goes with the run so far, as its link, ending just
// after the round (a replay that ended at the very moment would stop before
// the round's end, and the round would not count as ended).
#include "program/board_play.h"

#include <gtest/gtest.h>

#include "run_format/run_link.h"
#include "support/fake_board_services.h"

namespace {

MachineEvent eventAt(MachineEvent::Kind kind, int64_t atNs) {
    MachineEvent event;
    event.kind = kind;
    event.atNs = atNs;
    return event;
}

TEST(BoardPlay, EachRoundGoesWithTheRunSoFarEndingJustAfterIt) {
    FakeBoardServices board;
    BoardClient client(board);
    client.AskGameTicket(false);
    board.Answer(board.sent.back().id, 200, {{"ticket", std::string(32, 'a')}, {"clock", 4321}});
    client.Pump();

    MachineObserver nobody;
    KeptRun keptRun(nobody, 4321, "", nullptr, std::nullopt);
    BoardPlay play(keptRun, client, keptRun);
    MachineEvent key = eventAt(MachineEvent::Kind::keyEntered, 300'000'000);
    key.key = "\r";
    play.Notice(key);
    play.Notice(eventAt(MachineEvent::Kind::roundStarted, 300'000'000));
    ASSERT_EQ(board.sent.back().request.path, "/api/tickets") << "the round's ticket, at the ride's start";
    key.atNs = 600'000'000;
    key.key = " ";
    play.Notice(key);
    MachineEvent ended = eventAt(MachineEvent::Kind::roundEnded, 1'903'285'000);
    ended.round.score = -150;
    play.Notice(ended);
    board.Answer(board.To("POST", "/api/tickets").back().id, 200, {{"ticket", std::string(32, 'b')}});
    client.Pump();

    const auto runs = board.To("POST", "/api/runs");
    ASSERT_EQ(runs.size(), 1u);
    const nlohmann::json body = runs[0].body();
    EXPECT_EQ(body["round"], 0);
    EXPECT_EQ(body["score"], -150);
    KeyScript run;
    std::string error;
    ASSERT_TRUE(ParseRunLink("#run=" + body["run"].get<std::string>(), run, error)) << error;
    EXPECT_EQ(run.clockSeconds, 4321);
    ASSERT_EQ(run.keys.size(), 2u);
    EXPECT_EQ(run.keys[1].ns, 600'000'000);
    EXPECT_EQ(run.endNs, 1'904'285'000);
}

} // namespace
