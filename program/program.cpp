// The program as a whole: reads the options, chooses the host and wraps it in
// what the options ask for, starts the machine, runs the game until it ends,
// then closes everything and returns the status. Every run starts from a
// machine as at power-on, so tests can run it many times.
#include "program/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "board_client/board_client.h"
#include "board_client/board_services.h"
#include "files/file_errors.h"
#include "files/output_stream.h"
#include "host_interface/window_host.h"
#include "hosts/headless/headless_host.h"
#include "host_interface/user_folders.h"
#include "kit/video_state.h"
#include "pc/clock.h"
#include "pc/pc.h"
#include "pc/dos_files.h"
#include "program/board_play.h"
#include "program/game_folder.h"
#include "program/gif_file.h"
#include "run_format/key_script.h"
#include "program/missing_records_hint.h"
#include "program/page_calls.h"
#include "program/options.h"
#include "program/output_paths.h"
#include "program/program_outputs.h"
#include "program/round_end_watch.h"
#include "run_format/run_link.h"
#include "program/kept_run.h"
#include "program/run_source.h"
#include "program/verifying_observer.h"
#include "program/scripted_keys.h"
#include "program/stop_signals.h"

namespace fs = std::filesystem;

namespace {

constexpr double headlessUntilMs = 600'000;

// The real local time of day, to the hundredth of a second as DOS keeps it.
double realTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const int64_t seconds =
        std::min<int64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 86399);
    const int64_t hundredths = seconds * 100 + now.tv_nsec / 10'000'000;
    return static_cast<double>(hundredths) / 100.0;
}

int64_t msToNs(double ms) { return std::llround(ms * 1e6); }

std::string absolute(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return ec ? path : full.string();
}

bool openOutput(const std::string& path, const char* option, std::FILE*& file,
                ExistingFile existing = ExistingFile::emptied) {
    if (path.empty()) return true;
    int failure = 0;
    file = OpenOutputStream(path, failure, existing);
    if (file) return true;
    std::cerr << "farrowick: cannot write '" << path << "' for option '" << option << "': " << FileErrorText(failure)
              << "\n";
    return false;
}

// An output file, closed and checked: a write that failed on the way (its
// errno in failedWith, when the stream does not keep it), or the last one at
// the close, is a failure of the run and is said so.
bool closeOutput(std::FILE*& file, const std::string& path, const char* option, int failedWith = 0) {
    if (file == nullptr) return true;
    const bool failedBefore = std::ferror(file) != 0 || failedWith != 0;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    const int reason = failedWith != 0 ? failedWith : errno;
    file = nullptr;
    if (closed && !failedBefore) return true;
    std::cerr << "farrowick: cannot write '" << path << "' for option '" << option << "'"
              << (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()) << "\n";
    return false;
}

// Everything a run has open, closed when it goes.
struct Run {
    OutputFiles files;
    HeadlessHost headless;
    std::unique_ptr<HostServices> window;
    std::unique_ptr<KeptRun> keptRun; // a window's, for its clips
    std::unique_ptr<BoardServices> boardServices; // the host's way to a board, when it has one
    std::unique_ptr<BoardClient> board;           // a game played with the player's own keys, for the board
    std::unique_ptr<BoardPlay> boardPlay;
    MachineObserver nobody; // the end of the watchers, when the host watches nothing
    MachineObserver* alsoWatching = nullptr; // or a test's, last
    std::unique_ptr<MissingRecordsHint> hint;
    std::unique_ptr<VerifyingObserver> verifier;
    std::unique_ptr<ScriptedKeys> scripted;
    std::unique_ptr<RoundEndWatch> watch;
    std::unique_ptr<StopOnSignal> stoppable;
    std::unique_ptr<ProgramOutputs> outputs;
    HostServices* services = nullptr; // the host the machine is served by: the last wrapper
    std::unique_ptr<Machine> state;    // all of the machine's state, for the whole run
    std::optional<PoweredPc> machine;  // on from the start of the game to the end of the run

    // The machine first, then the wrappers, each before the host it wraps.
    void closeHosts() {
        machine.reset();
        outputs.reset();
        stoppable.reset();
        watch.reset();
        scripted.reset();
        hint.reset();
        verifier.reset();
        boardPlay.reset();
        ShowRunToPage(nullptr);
        keptRun.reset();
        window.reset();
        board.reset();
        boardServices.reset();
    }
    // Closes the outputs; false when one of them could not be written.
    bool closeFiles(const Options& o) {
        closeHosts();
        bool written = closeOutput(files.log, o.logFile, "--log");
        written = closeOutput(files.runOut, o.runOutFile, "--record", files.runOutFailure) && written;
        written = closeOutput(files.trace, o.traceFile, "--trace") && written;
        return written;
    }
    ~Run() {
        closeHosts();
        for (std::FILE* file : {files.log, files.runOut, files.trace})
            if (file) std::fclose(file);
    }
};

// The board's client, and the game's ticket, waited for before the game
// starts: its clock is the game's (unless --clock asked for another, which
// the board then lists as open; the ride of the day always has the day's).
void startBoard(const Options& o, Run& run, PcSetup& setup) {
    run.boardServices = OpenBoardServices();
    if (!run.boardServices) return;
    run.board = std::make_unique<BoardClient>(*run.boardServices);
    const bool today = run.boardServices->TodaysRide();
    run.board->AskGameTicket(today);
    while (!run.board->GameTicketSettled()) {
        run.boardServices->Wait(10);
        run.board->Pump();
    }
    if (const std::optional<int> clock = run.board->TicketClock(); clock && (today || !o.clockSeconds))
        setup.clockAtStart = *clock;
    if (!run.board->BoardHere()) {
        run.board.reset();
        run.boardServices.reset();
    }
}

int runProgram(const std::vector<std::string>& args, const GameProgram& game, const WindowRunSeams& window,
               MachineObserver* alsoWatching, const std::string* givenRun);

// A window's clip: the run so far replayed by a machine of its own, headless,
// wherever the window's thread that renders it calls render.
ClipJob clipJob(std::optional<ClipOfRun> clip, const GameProgram& game) {
    if (!clip) return {};
    return {[clip = std::move(*clip), game](const std::string& path) {
        std::vector<std::string> args = {"--clip", path};
        args.insert(args.end(), clip.args.begin(), clip.args.end());
        return RunProgramOnRun(args, clip.run, game) == 0;
    }};
}

// Sets the run up from the options; false (with the message written) and the
// status to return when the program cannot start.
bool setUp(const Options& o, const GameProgram& game, const WindowRunSeams& window, const StopSignals& signals,
           const std::string* givenRun, Run& run, PcSetup& setup, KeyScript& script, int& status) {
    status = 2;
    std::string error;
    const bool verify = !o.verifyRun.empty();
    const std::string runName = givenRun != nullptr ? "the run so far" : verify ? o.verifyRun : o.keysFile;
    // A run handed over in memory (a window's clip) is read as its file
    // would be. A pipe whose writer stalls is read only until a stop signal
    // comes; the run then ends as any run stopped from outside does.
    if (givenRun != nullptr) {
        if (!ParseKeyScript(*givenRun, runName, script, error)) {
            std::cerr << error << "\n";
            return false;
        }
    } else if (!runName.empty() && !ReadRun(runName, script, error, [&signals] { return signals.Caught() != 0; })) {
        if (const int stop = signals.Caught()) {
            std::cerr << "farrowick: stopped by " << StopSignalName(stop) << "\n";
            status = 128 + stop;
        } else {
            std::cerr << error << "\n";
        }
        return false;
    }
    if (verify && script.endNs.value_or(0) > verifyLongestMs * 1'000'000) {
        std::cerr << "farrowick: the run lasts more than " << verifyLongestMs / 3'600'000
                  << " hours of emulated time, more than --verify replays\n";
        return false;
    }
    // A --clock option wins over the script's clock line; a verification
    // never takes the real time, so that the same run gives the same answer.
    setup.clockAtStart = o.clockSeconds ? *o.clockSeconds
                         : script.clockSeconds ? *script.clockSeconds
                         : verify              ? 0.0
                                               : realTimeOfDay();
    // A run's command line, unless the program's own names one.
    setup.commandLine = !o.commandLineTyped && script.commandLine ? *script.commandLine : o.commandLine;
    // A recording ends where the recorded run ended, unless --until says otherwise.
    if (o.untilMs) setup.untilNs = msToNs(*o.untilMs);
    else if (script.endNs) setup.untilNs = *script.endNs;
    else if (o.headless || verify) setup.untilNs = msToNs(headlessUntilMs);
    if (verify) setup.untilNs = std::min<int64_t>(setup.untilNs, verifyLongestMs * 1'000'000);
    // A run sent at its crash ends the moment the game reports the round's
    // end: the verifier sees that moment through, as a watch does.
    if (verify) setup.finishTheLastMoment = true;
    // A verification's one line of standard error is its own, first.
    setup.errorsToStandardError = !verify;
    const bool headless = o.headless || verify;
    std::string savingProblem;
    if (game.recordsFile != nullptr) {
        const GameFolderRequest request{o.dir,          headless,         !runName.empty(),         verify,
                                        script.records, game.recordsFile, game.recordsFileAsShipped};
        // Checked before a folder is made: an output that is the records file
        // would destroy them before they are read, so nothing starts.
        const bool realFolder = !verify && !(request.replay && (script.records || !headless));
        const std::string planned = !o.dir.empty() || headless ? o.dir : PlayersDataFolder();
        const std::string records = (fs::path(absolute(planned.empty() ? "." : planned)) / game.recordsFile).string();
        if ((realFolder && !OutputsSpareTheRecords(o, records, error)) || !OutputsStandApart(o, error) ||
            !RunOutIsNew(o, error) || !ChooseGameFolder(request, setup.folder, error)) {
            std::cerr << error << "\n";
            return false;
        }
        // Said before the title: a player who rides a round only to lose it learns it now.
        savingProblem = RecordsSaveProblem(setup.folder, game.recordsFile);
        if (!savingProblem.empty() && !verify)
            std::cerr << "farrowick: " << savingProblem << " (the game stops with its error report at a save)\n";
    } else if (!OutputsStandApart(o, error) || !RunOutIsNew(o, error)) {
        std::cerr << error << "\n";
        return false;
    }
    if (!o.clipFile.empty() && !GifEncoderBuiltIn()) {
        std::cerr << "farrowick: option '--clip' is not in this build: it has no GIF encoder\n";
        return false;
    }
    // The clip's file is made now, so that a path it cannot take is said
    // before the game starts, not at its first frame.
    std::unique_ptr<ClipOutput> clip;
    if (!o.clipFile.empty()) {
        clip = std::make_unique<ClipOutput>(ClipRequest{o.clipFile, msToNs(o.clipFromMs.value_or(0)),
                                                        o.clipToMs ? msToNs(*o.clipToMs) : setup.untilNs});
        if (!clip->Open()) return false;
    }
    std::vector<PendingShot> shots;
    for (const ShotRequest& shot : o.shots) shots.push_back({RefreshAtOrBefore(msToNs(shot.ms)), absolute(shot.path)});
    if (!openOutput(o.logFile, "--log", run.files.log) ||
        !openOutput(o.runOutFile, "--record", run.files.runOut, ExistingFile::kept) ||
        !openOutput(o.traceFile, "--trace", run.files.trace))
        return false;
    const std::optional<std::string> recordsAtStart =
        game.recordsFile != nullptr ? RecordsIn(setup.folder, game.recordsFile) : std::nullopt;
    HostServices* host = &run.headless;
    if (!headless) {
        WindowHostOptions windowOptions{o.fullscreen,
                                        o.scale,
                                        o.mute,
                                        o.integerScale,
                                        window.clock,
                                        [&run, game](int64_t fromNs, int64_t endNs, std::string& why) {
                                            if (!run.keptRun) return ClipJob{};
                                            return clipJob(run.keptRun->ClipFor(fromNs, endNs, why), game);
                                        },
                                        !o.dir.empty() ? absolute(o.dir) : PlayersDataFolder()};
        windowOptions.stopAsked = [&signals] { return signals.Caught() != 0; };
        windowOptions.replay = !runName.empty();
        windowOptions.startMessage = savingProblem;
        windowOptions.betweenWaits = [&run] {
            if (run.board) run.board->Pump();
        };
        run.window = OpenWindowHost(windowOptions);
        if (!run.window) { // the host has said why, naming --headless
            status = 1;
            return false;
        }
        host = run.window.get();
        // A game of the player's own goes to the board, when the host can reach one.
        if (runName.empty()) startBoard(o, run, setup);
    }
    if (!runName.empty()) {
        run.scripted = std::make_unique<ScriptedKeys>(*host, std::move(script.keys));
        script.keys = {};
        // A clip shows the run to its end line: one cut at a wait for a key
        // (F9 at "Press any key...") shows the wait as it went.
        if (!o.clipFile.empty() && script.endNs) run.scripted->HoldToTheEnd();
        host = run.scripted.get();
    }
    run.stoppable = std::make_unique<StopOnSignal>(*host, signals);
    host = run.stoppable.get();
    run.services = host;
    MachineObserver* watcher = host->Watcher();
    run.hint =
        std::make_unique<MissingRecordsHint>(watcher != nullptr       ? *watcher
                                             : run.alsoWatching != nullptr ? *run.alsoWatching
                                                                           : run.nobody,
                                             game.recordsFile != nullptr ? game.recordsFile : "", setup.folder.path);
    MachineObserver* observer = run.hint.get();
    if (verify) {
        run.verifier = std::make_unique<VerifyingObserver>(*observer);
        observer = run.verifier.get();
    }
    // A replay watched in a window, to the end line its run gives.
    if (run.scripted && run.window && !o.untilMs && script.endNs && o.clipFile.empty()) {
        setup.finishTheLastMoment = true;
        run.watch = std::make_unique<RoundEndWatch>(*observer, *run.scripted, *script.endNs);
        observer = run.watch.get();
    }
    if (run.window) {
        run.keptRun = std::make_unique<KeptRun>(*observer, setup.clockAtStart, setup.commandLine,
                                                       game.recordsFile, recordsAtStart);
        observer = run.keptRun.get();
        ShowRunToPage(run.keptRun.get());
        if (run.board) {
            run.boardPlay = std::make_unique<BoardPlay>(*observer, *run.board, *run.keptRun);
            observer = run.boardPlay.get();
        }
    }
    run.outputs = std::make_unique<ProgramOutputs>(*observer, run.files, std::move(shots));
    if (clip) run.outputs->SetClip(std::move(clip));
    WriteRunLines(run.files, RunHeadLines(setup.clockAtStart, setup.commandLine, recordsAtStart));
    return true;
}

// --verify's answer: the run's facts as the game reported them, or the
// game's own error (a refusal, status 2: the same run fails the same way),
// or no answer when the machine itself failed (status 1: worth another try).
int answerVerification(const VerifyingObserver& verifier, const KeyScript& script, const PcSetup& setup,
                       const GameProgram& game) {
    if (verifier.MachineFailure()) {
        std::cerr << "farrowick: the verification failed: " << *verifier.MachineFailure() << "\n";
        return 1;
    }
    if (verifier.GameError()) {
        std::cerr << "farrowick: the game stopped with an error: " << *verifier.GameError() << "\n";
        return 2;
    }
    const VerifiedRun answer{.version = script.version,
                             .clockSeconds = setup.clockAtStart,
                             .endNs = NowNs(),
                             .rounds = verifier.Rounds(),
                             .records = game.recordsFile != nullptr ? RecordsIn(DosFolderNow(), game.recordsFile)
                                                                    : std::nullopt};
    std::cout << VerifiedRunJson(answer);
    return 0; // the game's own status stands
}

// --link FILE [--site URL]: the link of a run, on standard output.
int printLink(const Options& o) {
    KeyScript run;
    std::string error;
    std::string fragment;
    if (!ReadRun(o.linkFile, run, error) || !RunLinkFragment(RunText(run), fragment, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    std::cout << o.site << fragment << "\n";
    return 0;
}

int runProgram(const std::vector<std::string>& args, const GameProgram& game, const WindowRunSeams& window,
               MachineObserver* alsoWatching, const std::string* givenRun) {
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "farrowick " FARROWICK_VERSION "\n";
        return 0;
    }
    if (!options.linkFile.empty()) return printLink(options);
    for (std::string* path : {&options.keysFile, &options.runOutFile, &options.logFile, &options.traceFile, &options.clipFile})
        if (!path->empty() && !IsRunLink(*path)) *path = absolute(*path);

    int status = 0;
    {
        const StopSignals signals;
        Run run;
        run.alsoWatching = alsoWatching;
        PcSetup setup;
        KeyScript script;
        if (setUp(options, game, window, signals, givenRun, run, setup, script, status)) {
            run.state = game.newMachine != nullptr ? game.newMachine() : std::make_unique<Machine>();
            run.machine.emplace(*run.state, *run.services, *run.outputs, setup);
            run.outputs->Log(0, "start");
            status = RunOnPc(game.main);
            if (const int stop = signals.Caught()) {
                // Stopped from outside: the outputs so far are closed whole,
                // and the clip, which would end at the wrong time, goes.
                std::cerr << "farrowick: stopped by " << StopSignalName(stop)
                          << (options.clipFile.empty() ? "" : "; the clip is not written") << "\n";
                run.outputs->Abandon();
                status = 128 + stop;
            } else {
                run.outputs->WriteRemainingShots(video());
            }
            if (run.outputs->ShotFailed() && status == 0) status = 1;
            run.outputs->Log(NowNs(), "end " + std::to_string(status));
            WriteRunLines(run.files, KeyScriptEndLine(NowNs()));
            if (run.verifier && signals.Caught() == 0) {
                if (const int refused = answerVerification(*run.verifier, script, setup, game)) status = refused;
            }
        }
        if (!run.closeFiles(options) && status == 0) status = 1;
    }
    return status;
}

} // namespace

int RunProgram(const std::vector<std::string>& args, const GameProgram& game, const WindowRunSeams& window,
               MachineObserver* alsoWatching) {
    return runProgram(args, game, window, alsoWatching, nullptr);
}

int RunProgramOnRun(const std::vector<std::string>& args, const std::string& runText, const GameProgram& game) {
    return runProgram(args, game, {}, nullptr, &runText);
}
