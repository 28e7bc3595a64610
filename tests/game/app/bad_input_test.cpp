// Bad inputs tried against the program itself: damaged score files, absurd
// command lines, malformed key scripts and options, a --dir whose parents are
// missing. Each ends with its clear message and status (0, 1 with the error
// report on standard error, 2 for bad options and scripts), never a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "host_interface/host.h"
#include "pc/pc.h"
#include "pc/run_time_error.h"
#include "support/scratch_folder.h"
#include "game/app/game_state.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The defaults stand when the program could not be spawned: status -1 with signal 0. No case
// expects status -1, so a failed spawn shows up as a wrong status.
struct Outcome {
    int status = -1; // exit status; -1 when the program died of a signal
    int signal = 0;
    std::string errors; // what it wrote on standard error
};

class BadInput : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // The program gets a subfolder of its own, so the captured standard error and the key
        // scripts, which lie beside it in the scratch folder, never mix with its files.
        fs::create_directories(folder / "game");
    }

    // Runs the program headless in folder/game (or dir) for a few emulated seconds.
    Outcome run(std::vector<std::string> args, const std::string& dir = "") {
        // The case's own words go after these options. A "--" among them therefore comes last and
        // leaves the options here in force, and a bare "--keys" really has nothing after it.
        std::vector<std::string> all{FARROWICK_BINARY, "--headless", "--until", "3000", "--clock", "1000",
                                     "--dir", dir.empty() ? (folder / "game").string() : dir};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of all, which must not change or go away before the
        // spawn. posix_spawn finds the end of the list by the null pointer added below.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errorsPath = (folder / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A file, unlike a pipe, cannot fill up and block the program while the parent waits.
        // O_TRUNC keeps the message of one case from being read as that of the next, since the
        // cases of a test share the path.
        posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        Outcome out;
        // posix_spawn returns the error number itself, so anything but 0 means there is no child
        // to wait for. It takes argv[0] as a path and does not search PATH.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return out;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // At most one of the two macros holds after a plain waitpid: a normal exit leaves signal
        // at 0, a death by signal leaves status at -1.
        if (WIFEXITED(status)) out.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
        // Read only after the wait, when the program can write no more.
        out.errors = readBytes(errorsPath);
        return out;
    }
};

struct Case {
    const char* name;
    // A std::string, because some inputs hold NUL bytes that a C string would cut short.
    std::string input;         // score file bytes, command line word, or key script
    int status;
    const char* errorContains; // "" when standard error must stay empty
};

// The checks are EXPECTs, so a failing case is reported by name and the loop goes on to the next
// one.
void expectOutcome(const Outcome& out, const Case& c) {
    EXPECT_EQ(out.signal, 0) << c.name << ": died of a signal\n" << out.errors;
    EXPECT_EQ(out.status, c.status) << c.name << "\n" << out.errors;
    if (*c.errorContains) EXPECT_NE(out.errors.find(c.errorContains), std::string::npos) << c.name << "\n" << out.errors;
    else EXPECT_EQ(out.errors, "") << c.name;
    // A sanitized build reports what it finds on standard error.
    EXPECT_EQ(out.errors.find("Sanitizer"), std::string::npos) << c.name << "\n" << out.errors;
    EXPECT_EQ(out.errors.find("runtime error"), std::string::npos) << c.name << "\n" << out.errors;
}

// A score file of nine values, the fifth and seventh of them quoted names. Only the first varies,
// so a case that stops does so because of that value.
std::string nineLines(const std::string& first) {
    return first + "\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n";
}

// A linear congruential generator, so a seed gives the same bytes on each run; unsigned arithmetic
// wraps without undefined behaviour. Seed 1 becomes 1103527590, shifted right by 16 that is
// 0x41C6, and the first byte is 0xC6.
std::string garbage(size_t size, unsigned seed) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 16);
    }
    return bytes;
}

TEST_F(BadInput, DamagedScoreFileStopsWithItsErrorReport) {
    // The 13 bytes of the cut file are 5 for "450" with its line end, 3 and 3 for two zeros, then
    // "0" and a CR without its LF. After Ctrl-Z nine good lines follow, yet the file counts as
    // ended there. The s suffix keeps the NUL inside the name.
    const Case cases[] = {
        {"empty", "", 1, "Input past end of file"},
        {"truncated after eight values", "1\r\n2\r\n3\r\n4\r\n\"x\"\r\n5\r\n\"y\"\r\n6\r\n", 1, "Input past end of file"},
        {"cut inside a line", nineLines("450").substr(0, 13), 1, "Input past end of file"},
        {"Ctrl-Z early", "450\r\n380\r\n\x1a" + nineLines("1"), 1, "Input past end of file"},
        {"above 32767", nineLines("32768"), 1, "Overflow"},
        {"below -32768", nineLines("-32769"), 1, "Overflow"},
        {"exponent far out", nineLines("1e999"), 1, "Overflow"},
        {"binary garbage without line ends", garbage(4096, 7), 1, "Input past end of file"},
        {"nine values of nonsense", nineLines("\x01\xff\x7f"), 0, ""},
        {"NUL bytes in a name", "0\r\n0\r\n0\r\n0\r\n\"a\0b\"\r\n0\r\n\"\"\r\n0\r\n0\r\n"s, 0, ""},
    };
    for (const Case& c : cases) {
        writeBytes(folder / "game" / "bikehigh.sco", c.input);
        expectOutcome(run({}), c);
    }
    // Garbage of every kind either loads or stops with one of the two reports.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::string bytes = garbage(64 + seed * 40, seed);
        // Byte 0 becomes a comma, 7 a CR, 14 a comma, 21 a CR, so commas and line ends come at
        // least every seven bytes, unlike the garbage above that is left as it is.
        for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = i % 2 ? '\r' : ',';
        writeBytes(folder / "game" / "bikehigh.sco", bytes);
        const Outcome out = run({});
        EXPECT_EQ(out.signal, 0) << seed;
        // Which ending a seed leads to depends on its bytes, so all three are accepted; any other
        // status or message fails.
        EXPECT_TRUE(out.status == 0 || (out.status == 1 && (out.errors.find("Input past end of file") != std::string::npos ||
                                                            out.errors.find("Overflow") != std::string::npos)))
            << seed << ": " << out.status << "\n" << out.errors;
    }
}

TEST_F(BadInput, AbsurdCommandLinesGiveADelayMasterModeOrOverflow) {
    // The long fraction is about 0.44 and rounds to 0, so its length alone is no error. The
    // longest text stays below the 128 KiB that Linux allows for a single argument; beyond that
    // the spawn itself would fail.
    const Case cases[] = {
        {"huge number", "99999", 1, "Overflow"},
        {"huge negative", "-40000", 1, "Overflow"},
        {"beyond a double", "1e400", 1, "Overflow"},
        {"many digits", std::string(5000, '9'), 1, "Overflow"},
        {"long fraction that rounds in range", "0." + std::string(5000, '4'), 0, ""},
        {"very long text", std::string(100000, 'x'), 0, ""},
        {"control characters", "\x01\x02\t\x1b\x7f", 0, ""},
        {"not a number", "nan", 0, ""},
        {"master word then a long tail", "BrIxWoLd" + std::string(50000, '7'), 0, ""},
        {"a delay in range", "32767", 0, ""},
    };
    // The "--" ends the options, so "-40000" is taken as the command line and not as an unknown
    // option.
    for (const Case& c : cases) expectOutcome(run({"--", c.input}), c);
}

TEST_F(BadInput, MalformedKeyScriptsAndOptionsGiveStatusTwo) {
    // The expected texts start at the line number, so the part of the message before it is not
    // pinned. A clock counts the seconds of a day, which makes 86400 the first value out of range.
    const Case scripts[] = {
        {"time going backwards", "100 space\n50 b\n", 2, ":2: time 50 goes backwards"},
        {"unknown key", "100 warp\n", 2, ":1: unknown key name 'warp'"},
        {"missing key", "100\n", 2, ":1: a key name is missing"},
        {"bad time", "1e3 space\n", 2, ":1: bad time '1e3'"},
        {"text after the key", "100 space space\n", 2, ":1: unexpected text"},
        {"two clocks", "clock 1\nclock 2\n", 2, ":2: a second clock line"},
        {"clock out of range", "clock 86400\n", 2, ":1: bad clock"},
        {"binary bytes", garbage(300, 3), 2, ":1: "},
        {"time of thirty centuries", "99999999999999 space\n", 2, ":1: bad time"},
    };
    for (const Case& c : scripts) {
        writeBytes(folder / "keys", c.input);
        expectOutcome(run({"--keys", (folder / "keys").string()}), c);
    }
    // Each option is one word with "=", as a case holds a single input. Those for --until and
    // --clock repeat options that run has already given with good values, so a later bad value
    // must still be refused.
    const Case options[] = {
        {"unknown option", "--warp", 2, "unknown option '--warp'"},
        {"negative --until", "--until=-1", 2, "option '--until'"},
        {"--clock beyond a day", "--clock=90000", 2, "option '--clock'"},
        {"--scale 0", "--scale=0", 2, "option '--scale'"},
        {"--shot without a file", "--shot=10:", 2, "option '--shot'"},
        {"--keys of a missing file", "--keys=" + (folder / "none").string(), 2, "cannot read key script"},
        {"--log in a missing folder", "--log=" + (folder / "none" / "log").string(), 2, "option '--log'"},
        {"--keys without a value", "--keys", 2, "a missing value"},
    };
    for (const Case& c : options) expectOutcome(run({c.input}), c);
}

TEST_F(BadInput, DirWithMissingParentsIsMadeWithTheDefaultScoreFile) {
    const fs::path deep = folder / "a" / "b" / "c";
    expectOutcome(run({}, deep.string()), {"missing parents", "", 0, ""});
    EXPECT_TRUE(fs::exists(deep / "bikehigh.sco"));
    // A plain file stands where a parent folder is needed, so the folder cannot be made; that
    // counts as a bad option, status 2, and not as a run-time error.
    writeBytes(folder / "plain", "x");
    expectOutcome(run({}, (folder / "plain" / "d").string()), {"a file in the way", "", 2, "option '--dir'"});
}

// A machine that fails while the run-time's error report is shown: its
// observer at the report's notice, or its host at the refreshes of the wait
// for a key.
class FailingHost : public HostServices {
public:
    void Refresh(int64_t, int64_t lastRefresh, int64_t, const VideoState&, std::vector<ArrivingKey>&) override {
        // Calls with a lastRefresh of 0 pass, and the first later one throws.
        if (lastRefresh > 0) throw std::runtime_error("the window went away");
    }
    // No key is ever delivered, but saying that one may come keeps the wait going until Refresh
    // throws, instead of ending it for want of keys.
    bool KeysMayCome() override { return true; }
};

class FailingObserver : public MachineObserver {
public:
    void Notice(const MachineEvent& event) override {
        // Only the error event fails. The exception is of another type than the host's, so the
        // handling cannot rest on std::runtime_error alone.
        if (event.kind == MachineEvent::Kind::error) throw std::bad_alloc();
    }
};

// The report still reaches standard error, once, and the program ends with
// status 1 instead of std::terminate; so too for a failure of the program
// itself, whose report then fails in turn.
TEST(ErrorReport, AFailureWhileItIsShownStillEndsWithItsStatus) {
    // The first two cases raise the same error and differ in what fails while it is shown. The
    // third throws an ordinary exception, which is reported as "in the program" for want of a
    // routine's name.
    const struct {
        bool failAtNotice;
        void (*entry)();
        const char* said;
    } cases[] = {
        {true, [] { RunTimeError("Overflow", "readCommandLine"); }, "Overflow\nin readCommandLine\n"},
        {false, [] { RunTimeError("Overflow", "readCommandLine"); }, "Overflow\nin readCommandLine\n"},
        {false, [] { throw std::runtime_error("out of sorts"); }, "out of sorts\nin the program\n"},
    };
    for (const auto& c : cases) {
        // Hosts and observers are declared before the machine, so they are destroyed after it.
        FailingHost failingHost;
        HostServices quietHost;
        FailingObserver failingObserver;
        MachineObserver quietObserver;
        GameMachine machine;
        if (c.failAtNotice)
            StartPc(machine, quietHost, failingObserver, {});
        else
            StartPc(machine, failingHost, quietObserver, {});
        ::testing::internal::CaptureStderr();
        const int status = RunOnPc(c.entry);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << c.said;
        // The whole text is compared, not searched, so a report written twice would fail here.
        EXPECT_EQ(said, std::string(c.said) + "\nHit any key to return to system\n");
    }
}

} // namespace
