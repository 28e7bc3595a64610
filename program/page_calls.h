// What a page around the program (the browser's build) may call between the
// program's waits, or from inside a call the program makes to it: the run so
// far in the one run format, so that it can be handed on (a link, the board)
// before the run is over. Unused elsewhere.
#pragma once

class KeptRun;

// The kept run the page's calls read: the open run's, or nullptr between runs.
void ShowRunToPage(const KeptRun* keptRun);

extern "C" {
// The run so far as --record writes it, its end line at the emulated time
// now, ended by 0 and kept until the next call; "" when no run is open.
const char* farrowick_run_so_far();
}

// The page's command line and its runs, in the program's grammar alone: the
// page hands over its address and the files it made, and takes back JSON.
// None of them waits (they stay off ASYNCIFY, hosts/web/web_build.cmake),
// so a program instance that never runs main answers them. Each answer ends
// by 0 and is kept until the next call of these.
extern "C" {
// From the query of the page's address (location.search): {"args": [...],
// "outputs": [file names in "outputFolder"], "keys": the key script's
// address or null, "keysFile", "outputFolder", "recordsFolder", "muted"}.
const char* farrowick_page_options(const char* query);
// One start of the page's program, from its arguments (a JSON array) and
// the address's fragment (location.hash; "" for the viewer's own game after
// a shared run): {"args": [...], "recording": the file it records into,
// "shared": the fragment when it shares a run, else null}.
const char* farrowick_page_run(const char* argsJson, const char* fragment);
// Where the run in the file at path ends, in milliseconds, as its replay
// will; -1 when it has no end line or cannot be read (the replay then says why).
double farrowick_run_end_ms(const char* path);
}
