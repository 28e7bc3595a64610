#include "program/page_calls.h"

#include <string>

#include <nlohmann/json.hpp>

#include "pc/clock.h"
#include "pc/machine.h"
#include "program/page_arguments.h"
#include "program/kept_run.h"
#include "run_format/key_script.h"

namespace {

// The page's run, and the answer's text, are those of the machine the thread
// runs (the page's program runs one, on its one thread).
thread_local const KeptRun* openRun = nullptr;
thread_local std::string runSoFar;

} // namespace

void ShowRunToPage(const KeptRun* keptRun) { openRun = keptRun; }

namespace {

// The emulated time of the machine the thread runs; 0 while none runs (the
// page may ask while the program waits for the board's ticket, before it).
int64_t emulatedNsNow() { return running.machine != nullptr ? NowNs() : 0; }

} // namespace

const char* farrowick_run_so_far() {
    runSoFar = openRun != nullptr ? openRun->ScriptUpTo(emulatedNsNow()) : std::string();
    return runSoFar.c_str();
}

namespace {

thread_local std::string pageAnswer;

const char* answer(const nlohmann::json& json) {
    pageAnswer = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return pageAnswer.c_str();
}

// The page's arguments as it holds them; an array of anything else is none.
std::vector<std::string> argumentsOf(const char* argsJson) {
    const nlohmann::json args = nlohmann::json::parse(argsJson != nullptr ? argsJson : "", nullptr, false);
    std::vector<std::string> out;
    if (!args.is_array()) return out;
    for (const auto& arg : args)
        if (arg.is_string()) out.push_back(arg.get<std::string>());
    return out;
}

nlohmann::json orNull(const std::optional<std::string>& text) { return text ? nlohmann::json(*text) : nullptr; }

} // namespace

const char* farrowick_page_options(const char* query) {
    const PageOptions o = PageOptionsOf(query != nullptr ? query : "");
    return answer({{"args", o.args},
                   {"outputs", o.outputs},
                   {"keys", orNull(o.keysAddress)},
                   {"keysFile", pageKeysFile},
                   {"outputFolder", pageOutputFolder},
                   {"recordsFolder", pageRecordsFolder},
                   {"muted", o.muted}});
}

const char* farrowick_page_run(const char* argsJson, const char* fragment) {
    const PageRun run = PageRunOf(argumentsOf(argsJson), fragment != nullptr ? fragment : "");
    return answer({{"args", run.args}, {"recording", run.runOutFile}, {"shared", orNull(run.sharedRun)}});
}

double farrowick_run_end_ms(const char* path) {
    KeyScript run;
    std::string error;
    if (path == nullptr || !ReadKeyScriptFile(path, run, error) || !run.endNs) return -1;
    return static_cast<double>(*run.endNs) / 1e6;
}
