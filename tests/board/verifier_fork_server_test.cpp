// The worker's fork server: each run in a fresh child of a server that
// never ran one, a crash costing only its own run, a dead server started
// again, and an older verifier that does not speak the protocol run once a
// run instead.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "board/fork_server.h"
#include "board/verify_protocol.h"
#include "board_runs.h"
#include "board_stores.h"

namespace {

class ForkServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.program = FARROWICK_FAKE_VERIFIER;
        if (sanitized) settings.memoryBytes = 0;
        // With nothing per emulated hour, the 60000 ms that verify passes adds no CPU time, so a
        // test that changes the base sets the whole limit.
        settings.cpuSecondsBase = 2;
        settings.cpuSecondsPerEmulatedHour = 0;
    }
    ChildResult verify(const std::string& words) { return server.Verify(settings, RunOf(words), 60000); }

    VerifierSettings settings;
    ForkServer server;
};

TEST_F(ForkServerTest, EachRunIsAFreshChildOfAServerThatRanNone) {
    for (int i = 0; i < 3; ++i) {
        const ChildResult counted = verify("count");
        EXPECT_EQ(counted.end, ChildEnd::refused) << counted.detail;
        // A server that verified in its own process, or used a child twice, would answer 2 on the
        // second pass.
        EXPECT_EQ(counted.errorLine, "farrowick: runs answered here: 1");
    }
    // A verifier started afresh for each run would also count 1, so these two checks are what
    // shows that a server did the forking.
    EXPECT_FALSE(server.RunsEachRunAlone());
    EXPECT_NE(server.ServerPid(), 0);
}

TEST_F(ForkServerTest, ACrashOrAHangCostsOnlyItsOwnRun) {
    const ChildResult first = verify("arcade:100");
    ASSERT_EQ(first.end, ChildEnd::finished) << first.detail;
    const pid_t pid = server.ServerPid();
    settings.cpuSecondsBase = 0.2; // 1 s of CPU, rounded up
    settings.wallSecondsPerCpuSecond = 1;
    struct Case {
        const char* words;
        double slack; // the deadline past 0.2 s
        ChildEnd end;
    };
    // The deadline is 0.2 s times 1 plus the slack. With a slack of 0.3, "spin" meets its 0.5 s
    // deadline before it has used 1 s of CPU; with 3 it has 3.2 s, so the CPU limit ends it first.
    const Case cases[] = {{"crash", 0.3, ChildEnd::failed},    {"sleep", 0.3, ChildEnd::overTime},
                          {"quiet", 0.3, ChildEnd::overTime},  {"spin", 0.3, ChildEnd::overTime},
                          {"spin", 3, ChildEnd::overCpu},      {"huge", 0.3, ChildEnd::failed},
                          {"garbage", 0.3, ChildEnd::finished}, {"exit1", 0.3, ChildEnd::failed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        settings.wallSecondsSlack = c.slack;
        EXPECT_EQ(verify(c.words).end, c.end);
        // The healthy run has the same tight deadline as the case before it, and its output must
        // equal the first one's, so nothing of the failed child may leak into the next answer.
        const ChildResult after = verify("arcade:100");
        EXPECT_EQ(after.end, ChildEnd::finished) << after.detail;
        EXPECT_EQ(after.output, first.output);
        EXPECT_EQ(server.ServerPid(), pid) << "the same server went on";
    }
}

TEST_F(ForkServerTest, AServerThatDiedIsStartedAgainForTheNextRun) {
    const ChildResult first = verify("arcade:100");
    ASSERT_EQ(first.end, ChildEnd::finished) << first.detail;
    const pid_t pid = server.ServerPid();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // Waited for, so that the next run finds it dead rather than dying.
    for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) {
        int status = 0;
        // A killed child stays a zombie, for which kill(pid, 0) still succeeds, until it is waited
        // for. Reaping it here also means the server object can find its child already gone and
        // must cope with that.
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        ::usleep(5000);
    }
    const ChildResult again = verify("arcade:100");
    EXPECT_EQ(again.end, ChildEnd::finished) << again.detail;
    EXPECT_EQ(again.output, first.output);
    EXPECT_NE(server.ServerPid(), 0);
}

TEST_F(ForkServerTest, ARunsLimitsAreThoseOfAVerifierStartedForIt) {
    settings.cpuSecondsPerEmulatedHour = 3600; // 60 s of CPU for the minute's run, 62 with the base
    const ChildResult alone = VerifyInSandbox(settings, RunOf("limits"), 60000);
    const ChildResult served = verify("limits");
    ASSERT_EQ(alone.end, ChildEnd::refused) << alone.detail;
    EXPECT_EQ(served.errorLine, alone.errorLine);
    EXPECT_NE(served.errorLine.find("cpu=62 fsize=0"), std::string::npos) << served.errorLine;
    // A forked child inherits the descriptors its server holds open; one that was not closed for
    // the run would raise this count.
    EXPECT_NE(served.errorLine.find("fds=3"), std::string::npos) << served.errorLine;
}

TEST_F(ForkServerTest, AVerifierThatDoesNotSpeakTheProtocolRunsOnceARun) {
    // The game itself takes no --serve.
    settings.program = FARROWICK_BINARY;
    settings.cpuSecondsBase = 60;
    const std::string run = RunOf("arcade:100");
    const ChildResult alone = VerifyInSandbox(settings, run, 60000);
    const ChildResult served = server.Verify(settings, run, 60000);
    EXPECT_TRUE(server.RunsEachRunAlone());
    // How the game judges this run does not matter here, only that the fallback gives the same
    // end, output and error line as a verifier started alone.
    EXPECT_EQ(served.end, alone.end) << served.detail;
    EXPECT_EQ(served.output, alone.output);
    EXPECT_EQ(served.errorLine, alone.errorLine);
    // Its own verifier again: the server is tried again.
    settings.program = FARROWICK_FAKE_VERIFIER;
    EXPECT_EQ(verify("arcade:100").end, ChildEnd::finished);
    // The fallback does not last for the life of the ForkServer: the same object leaves it once
    // settings name another program.
    EXPECT_FALSE(server.RunsEachRunAlone());
}

TEST(VerifyProtocol, ADamagedHeadIsRefused) {
    VerifyRequest request;
    size_t runBytes = 0;
    ASSERT_TRUE(ParseRequestHead("verify 5 1024 100 7000 12", request, runBytes));
    EXPECT_EQ(request.cpuSeconds, 5U);
    EXPECT_EQ(request.deadlineMs, 7000);
    EXPECT_EQ(runBytes, 12U);
    // Besides missing, extra and misnamed words, a deadline of zero and a run size that is a plain
    // number but far too large are refused, before a byte of the run is read.
    for (const char* head : {"", "verify", "verify 5 1024 100 7000", "verify 5 1024 100 7000 12 13",
                             "check 5 1024 100 7000 12", "verify 5 1024 100 0 12", "verify 5 1024 100 7000 x",
                             "verify 5 1024 100 7000 999999999999"}) {
        SCOPED_TRACE(head);
        EXPECT_FALSE(ParseRequestHead(head, request, runBytes));
    }
    ServedEnd end;
    end.how = ServedHow::signaled;
    end.code = 31;
    end.output = "{}";
    end.errors = "why\n";
    const std::string head = EndHead(end);
    ServedEnd parsed;
    size_t outputBytes = 0;
    size_t errorBytes = 0;
    // The parser is given the head without the last character EndHead wrote. The sizes come from
    // the strings themselves: 2 for "{}" and 4 for "why" with its newline.
    ASSERT_TRUE(ParseEndHead(head.substr(0, head.size() - 1), parsed, outputBytes, errorBytes)) << head;
    EXPECT_EQ(parsed.how, ServedHow::signaled);
    EXPECT_EQ(parsed.code, 31);
    EXPECT_EQ(outputBytes, 2U);
    EXPECT_EQ(errorBytes, 4U);
    for (const char* bad : {"ended crashed 0 0 0", "ended exited 0 0", "ended exited 0 0 99999", "ended exited 0 0 0 0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseEndHead(bad, parsed, outputBytes, errorBytes));
    }
}

} // namespace
