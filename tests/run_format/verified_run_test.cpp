// The verified run's JSON: written as the board expects it, read back to the
// same run, and anything else refused with a reason that names the field.
#include <gtest/gtest.h>

#include <string>

#include "run_format/verified_run.h"

namespace {

// A run the reader accepts, with the two rounds unlike each other in each field. The other tests
// compare or edit its JSON text, so a number changed here must change in the expected text and in
// the table of refused cases too.
VerifiedRun twoRounds() {
    VerifiedRun run;
    run.clockSeconds = 1000;
    run.endNs = 20'000'000'000;
    // The times are whole microseconds, because the JSON keeps three decimals of a millisecond:
    // 15'016'666'000 ns is written as 15016.666 and reads back equal. A finer time would be cut
    // and break the round trip. The ending is a crash, since a cut ends the run and no round may
    // follow it.
    run.rounds.push_back({.simulation = false,
                          .score = -150,
                          .bestTrick = 2,
                          .boosts = 0,
                          .master = false,
                          .delay = 0,
                          .startNs = 300'000'000,
                          .endNs = 15'016'666'000,
                          .ending = RoundEnding::crash,
                          .reachedNs = 8'016'666'000,
                          .ride = "0123456789abcdef0123456789abcdef"});
    // Starts after round 0 ends (16000 ms against 15016.666) and ends exactly with the run, which
    // is still allowed. Its score is the highest the reader takes.
    run.rounds.push_back({.simulation = true,
                          .score = 32767,
                          .bestTrick = 7,
                          .boosts = 3,
                          .master = true,
                          .delay = -2,
                          .startNs = 16'000'000'000,
                          .endNs = 20'000'000'000,
                          .ending = RoundEnding::cut,
                          .reachedNs = 0,
                          .ride = "ffffffffffffffffffffffffffffffff"});
    run.records = "0\r\n";
    return run;
}

TEST(VerifiedRunJson, IsWrittenAsTheBoardReadsIt) {
    // The whole text is compared, so the order of the fields, the ".0" of whole milliseconds and
    // the closing line feed all count.
    EXPECT_EQ(VerifiedRunJson(twoRounds()),
              R"({"version":1,"clock":1000,"endMs":20000.0,"rounds":[)"
              R"({"mode":"arcade","score":-150,"bestTrick":2,"boosts":0,"master":false,"delay":0,)"
              R"("startMs":300.0,"endMs":15016.666,"ending":"crash","reachedMs":8016.666,)"
              R"("ride":"0123456789abcdef0123456789abcdef"},)"
              R"({"mode":"simulation","score":32767,"bestTrick":7,"boosts":3,"master":true,"delay":-2,)"
              R"("startMs":16000.0,"endMs":20000.0,"ending":"cut","reachedMs":0.0,)"
              R"("ride":"ffffffffffffffffffffffffffffffff"}],"records":"0\r\n"})"
              "\n");
    // Times are cut to the microsecond, never rounded up past an end.
    VerifiedRun run;
    // This is 1.999999 ms, which rounding to three decimals would turn into 2.000.
    run.endNs = 1'999'999;
    EXPECT_NE(VerifiedRunJson(run).find(R"("endMs":1.999,)"), std::string::npos) << VerifiedRunJson(run);
}

TEST(VerifiedRunJson, ReadsBackToTheSameRun) {
    VerifiedRun withEveryByte = twoRounds();
    // Empties the records first, so that they hold just the 256 byte values in order. Bytes from
    // 128 up are not valid UTF-8 by themselves, so they come back only if the writer encodes them.
    withEveryByte.records.emplace();
    for (int c = 0; c < 256; ++c) *withEveryByte.records += static_cast<char>(c);
    // A fraction just below 86400, the first clock value that is refused.
    withEveryByte.clockSeconds = 86399.99;
    VerifiedRun bare;
    bare.records.reset();
    VerifiedRun escEnded = twoRounds();
    // Neither round of the sample ends this way, so this run brings the third ending through the
    // round trip.
    escEnded.rounds[1].ending = RoundEnding::esc;
    for (const VerifiedRun& run : {twoRounds(), withEveryByte, bare, escEnded}) {
        const std::string json = VerifiedRunJson(run);
        VerifiedRun read;
        // Five is more than any run here has, so a reader that appended or only overwrote would
        // leave rounds behind.
        read.rounds.resize(5); // what was there before is replaced
        read.records = "old";
        std::string error;
        ASSERT_TRUE(ReadVerifiedRunJson(json, read, error)) << error << "\n" << json;
        EXPECT_EQ(read, run) << json;
    }
}

TEST(VerifiedRunJson, RefusesWhatItDidNotWriteSayingWhy) {
    const std::string good = VerifiedRunJson(twoRounds());
    struct Case {
        const char* from; // replaced in the good run's JSON (its first place)
        const char* to;
        const char* reason; // what the message says
    };
    const Case cases[] = {
        {"{", "[", "no JSON"},
        {"\"records\":\"0\\r\\n\"}", "\"records\":\"0\\r\\n\"", "no JSON"},
        {"{\"version\":1,", "{", "has no 'version'"},
        {"\"version\":1", "\"version\":0", "'version' 0, not from 1"},
        {"\"version\":1", "\"version\":\"1\"", "'version' \"1\", not a whole number"},
        {"\"clock\":1000", "\"clock\":86400", "a whole day"},
        {"\"clock\":1000", "\"clock\":-1", "'clock' -1, out of its range"},
        {"\"endMs\":20000.0,\"rounds\"", "\"endMs\":1e400,\"rounds\"", "no JSON"},
        {"\"endMs\":20000.0,\"rounds\"", "\"endMs\":50000000001,\"rounds\"", "'endMs'"},
        {"\"endMs\":20000.0,\"rounds\"", "\"endMs\":10000.0,\"rounds\"", "round 0 ends before it starts or after"},
        {"\"rounds\":[", "\"rounds\":{\"a\":[", "no JSON"},
        {"\"rounds\":[{", "\"rounds\":[7,{", "round 0 is no object"},
        {"\"mode\":\"arcade\"", "\"mode\":\"Arcade\"", "'mode' \"Arcade\", not arcade or simulation"},
        {"\"mode\":\"arcade\"", "\"mode\":1", "'mode' 1, not arcade"},
        {"\"score\":-150", "\"score\":-32769", "'score' -32769, not from -32768 to 32767"},
        {"\"score\":-150", "\"score\":-150.0", "not a whole number"},
        {"\"score\":-150", "\"score\":18446744073709551615", "not from -32768"},
        {"\"bestTrick\":2", "\"bestTrick\":-1", "'bestTrick' -1"},
        {"\"boosts\":0", "\"boosts\":null", "'boosts' null"},
        {"\"master\":false", "\"master\":0", "'master' 0, not true or false"},
        {"\"delay\":0", "\"delay\":32768", "'delay' 32768"},
        {"\"startMs\":300.0", "\"startMs\":-0.001", "'startMs' -0.001"},
        {"\"startMs\":16000.0", "\"startMs\":15000.0", "round 1 starts before the round before it ends"},
        {"\"ending\":\"crash\"", "\"ending\":\"quit\"", "round 0 has 'ending' \"quit\", not crash or esc or cut"},
        {"\"ending\":\"crash\"", "\"ending\":\"cut\"", "a round after one that ended the run"},
        {"\"reachedMs\":8016.666", "\"reachedMs\":14716.667", "reaches its score after its end"},
        {"\"ride\":\"0123456789abcdef0123456789abcdef\"", "\"ride\":\"0123456789ABCDEF0123456789abcdef\"",
         "'ride' that is not 32 hex"},
        {"\"ride\":\"0123456789abcdef0123456789abcdef\"", "\"ride\":\"0123456789abcdef0123456789abcde\"",
         "'ride' that is not 32 hex"},
        {",\"ride\":\"0123456789abcdef0123456789abcdef\"", "", "round 0 has no 'ride'"},
        {"\"ride\"", "\"args\":\"BRIXWOLD\",\"ride\"", "round 0 has 'args', which it does not know"},
        {"\"records\"", "\"args\":\"x\",\"records\"", "has 'args', which it does not know"},
        {"\"records\":\"0\\r\\n\"", "\"records\":\"\\u0100\"", "neither null nor latin-1"},
        {"\"records\":\"0\\r\\n\"", "\"records\":7", "neither null nor latin-1"},
        {"\"records\":\"0\\r\\n\"", "\"records\":\"\xff\"", "no JSON"},
    };
    for (const Case& c : cases) {
        std::string json = good;
        const size_t at = json.find(c.from);
        // A case whose text no longer occurs in the good JSON stops the test here, as replace
        // would throw on npos.
        ASSERT_NE(at, std::string::npos) << c.from;
        json.replace(at, std::string(c.from).size(), c.to);
        VerifiedRun run;
        std::string error;
        EXPECT_FALSE(ReadVerifiedRunJson(json, run, error)) << json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << json << "\n" << error;
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // message's prefix.
        EXPECT_EQ(error.rfind("the verified run", 0), 0u) << error;
    }
}

TEST(VerifiedRunJson, RefusesRecordsAndRoundsBeyondItsBounds) {
    VerifiedRun run;
    // One byte over the limit.
    run.records = std::string(verifiedRunRecordsLongest + 1, '\xe9');
    VerifiedRun read;
    std::string error;
    EXPECT_FALSE(ReadVerifiedRunJson(VerifiedRunJson(run), read, error));
    EXPECT_NE(error.find("records longer than 65536 bytes"), std::string::npos) << error;
    // Without records, only the number of rounds is left to be refused.
    run.records.reset();
    // A crash lets another round follow, and 32 zeros are a well-formed ride, so neither gives the
    // reader a different reason to refuse.
    run.rounds.assign(verifiedRunMostRounds + 1,
                      {.ending = RoundEnding::crash, .ride = std::string(verifiedRideHashDigits, '0')});
    EXPECT_FALSE(ReadVerifiedRunJson(VerifiedRunJson(run), read, error));
    EXPECT_NE(error.find("more than 65536 rounds"), std::string::npos) << error;
}

} // namespace
