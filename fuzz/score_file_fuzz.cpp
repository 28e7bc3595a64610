// The score file: any bytes either load nine values or stop the program with
// "Input past end of file", "Overflow" or, for values running on past the
// part of the file the reader looks at, "File too large" (a file that exists
// is never "File not found"); whatever loads, the writer writes and the
// reader reads back the same nine values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzz_support.h"

#include "game/records/record_book.h"
#include "game/records/score_file.h"
#include "game/app/game_state.h"

namespace {

void putScoreFile(std::string_view bytes) {
    std::ofstream out(scoreFileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fuzz::fail("cannot write the scratch score file");
}

// -1 when the file loaded, else the status the program ended with.
int load() {
    recordBook() = {};
    return RunUntilEndForTest([] { loadRecordBook(); });
}

// The scratch folder of this process, removed when it ends.
std::filesystem::path scratchFolder;

void removeScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(scratchFolder, ignored);
}

// Inputs up to twice the reader's limit, so that files too large to read are
// tried too (libFuzzer's own default stops at 4096 bytes). A -max_len of the
// caller's wins.
char maxLenFlag[32];
std::vector<char*> arguments;

void raiseInputLimit(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
    std::snprintf(maxLenFlag, sizeof maxLenFlag, "-max_len=%zu", 2 * scoreFileReadLimit);
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, maxLenFlag);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::silenceGameReports();
    raiseInputLimit(argc, argv);
    scratchFolder = std::filesystem::temp_directory_path() /
                    ("farrowick-score-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratchFolder);
    std::filesystem::current_path(scratchFolder);
    std::atexit(removeScratchFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetMachineForTest();
    putScoreFile({reinterpret_cast<const char*>(data), size});
    const int status = load();
    if (status != -1) {
        const std::string message = fuzz::lastErrorMessage();
        if (status != 1) fuzz::fail("a failed load must end with status 1", message);
        if (message != "Input past end of file" && message != "Overflow" && message != "File too large")
            fuzz::fail("unexpected error", message);
        if (message == "File too large" && size <= scoreFileReadLimit)
            fuzz::fail("a file within the limit is too large", message);
        return 0;
    }
    const RecordBook loaded = recordBook();
    const std::string written = scoreFileText(loaded);
    putScoreFile(written);
    ResetMachineForTest();
    // Numbers written out in full can make a hand-made file that only just
    // fitted a few bytes longer than the reader looks.
    if (written.size() > scoreFileReadLimit) {
        if (load() != 1 || fuzz::lastErrorMessage() != "File too large")
            fuzz::fail("a written file past the limit must be too large", fuzz::lastErrorMessage());
        return 0;
    }
    if (load() != -1) fuzz::fail("the written file does not load", fuzz::lastErrorMessage());
    if (!(recordBook() == loaded)) fuzz::fail("the written file reads back other values", written);
    if (scoreFileText(recordBook()) != written) fuzz::fail("a second save differs", written);
    return 0;
}
