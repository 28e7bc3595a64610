// The program reading its run from a pipe: one without end is read to the
// bound and refused; one whose writer stalls gives way to the stop signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/exit_status.h"
#include "support/file_bytes.h"
#include "support/game_process.h"

namespace {

// yes '1 space' | farrowick --headless --keys /dev/stdin: the program reads
// the first 16 MB, no more, says so and ends with status 2.
TEST(KeyScriptFile, EndlessStandardInputEndsWithAMessageAndStatusTwo) {
    int keys[2], said[2];
    ASSERT_EQ(::pipe(keys), 0);
    ASSERT_EQ(::pipe(said), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(keys[0]);
        ::close(said[0]);
        ::close(said[1]);
        const std::string lines = [] {
            std::string block;
            for (int i = 0; i < 512; ++i) block += "1 space\n";
            return block;
        }();
        while (::write(keys[1], lines.data(), lines.size()) > 0) {
        }
        ::_exit(0);
    }
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        ::dup2(keys[0], 0);
        ::dup2(said[1], 2);
        const int sink = ::open("/dev/null", O_WRONLY);
        ::dup2(sink, 1);
        ::execl(FARROWICK_BINARY, FARROWICK_BINARY, "--headless", "--keys", "/dev/stdin", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(keys[0]);
    ::close(keys[1]);
    ::close(said[1]);
    const std::string message = readToEnd(said[0]);
    ::close(said[0]);
    const int status = ExitStatusOf(game);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(message, "farrowick: key script '/dev/stdin' is longer than 16 MB (16777216 bytes), "
                       "the most a key script may hold\n");
}

// A pipe whose writer holds it open and stalls (after the first lines of a
// run) ties neither --verify nor --keys to it: a stop signal ends the
// program at once, as any stopped run ends.
int stalledInput = -1; // the program's standard input, for the case that reads /dev/stdin
void readStalledInputAsStdin() { ::dup2(stalledInput, 0); }

TEST(StalledPipe, GivesWayToTheStopSignals) {
    const std::string fifo = ::testing::TempDir() + "/farrowick-stalled-" + std::to_string(::getpid()) + ".keys";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::vector<std::string> args;
        bool fromStdin;
        int signal;
    };
    const Case cases[] = {
        {{"--verify", fifo}, false, SIGTERM},
        {{"--headless", "--keys", fifo}, false, SIGINT},
        {{"--verify", "/dev/stdin"}, true, SIGTERM},
    };
    for (const Case& c : cases) {
        // Held open for reading and writing by the test: the program finds a
        // writer that never writes more, nor goes.
        const int held = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        const std::string start = "clock 1000\n300 enter\n";
        ASSERT_EQ(::write(held, start.data(), start.size()), static_cast<ssize_t>(start.size()));
        int said[2];
        ASSERT_EQ(::pipe2(said, O_CLOEXEC), 0);
        stalledInput = held;
        const pid_t game = StartGameProcess(c.args, said[1], c.fromStdin ? readStalledInputAsStdin : nullptr);
        ::close(said[1]);
        // Once the program has taken the first lines, it is reading, its signals its own.
        int waiting = 1;
        for (int tries = 0; tries < 6000 && waiting > 0; ++tries) {
            ASSERT_EQ(::ioctl(held, FIONREAD, &waiting), 0);
            if (waiting > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(waiting, 0) << "the program never read the pipe";
        ::kill(game, c.signal);
        // A program that kept waiting would hang the test: it is killed instead, and fails it.
        int status = 0;
        for (int tries = 0; tries < 2000 && ::waitpid(game, &status, WNOHANG) == 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (::waitpid(game, &status, WNOHANG) == 0) {
            ::kill(game, SIGKILL);
            ::waitpid(game, &status, 0);
            ADD_FAILURE() << c.args[0] << ": the signal was not obeyed";
        }
        const std::string message = readToEnd(said[0]);
        ::close(said[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << c.args[0] << " " << status;
        EXPECT_EQ(message, std::string("farrowick: stopped by ") + (c.signal == SIGTERM ? "SIGTERM" : "SIGINT") + "\n")
            << c.args[0];
        ::close(held);
    }
    std::remove(fifo.c_str());
}

} // namespace
