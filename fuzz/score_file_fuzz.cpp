// The score file: any bytes either load nine values or stop the program with
// "Input past end of file" or "Overflow" (a file that exists is never "File
// not found"); whatever loads, the writer writes and the reader reads back
// the same nine values.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fuzz/fuzz_support.h"

#include "records/record_book.h"
#include "records/score_file.h"

namespace {

void putScoreFile(std::string_view bytes) {
    std::ofstream out(scoreFileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fuzz::fail("cannot write the scratch score file");
}

// -1 when the file loaded, else the status the program ended with.
int load() {
    recordBook = {};
    return RunUntilEndForTest([] { loadRecordBook(); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceGameReports();
    const std::string folder = std::filesystem::temp_directory_path() /
                               ("farrowick-score-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetMachineForTest();
    putScoreFile({reinterpret_cast<const char*>(data), size});
    const int status = load();
    if (status != -1) {
        const std::string message = fuzz::lastErrorMessage();
        if (status != 1) fuzz::fail("a failed load must end with status 1", message);
        if (message != "Input past end of file" && message != "Overflow")
            fuzz::fail("unexpected error", message);
        return 0;
    }
    const RecordBook loaded = recordBook;
    const std::string written = scoreFileText(loaded);
    putScoreFile(written);
    ResetMachineForTest();
    if (load() != -1) fuzz::fail("the written file does not load", fuzz::lastErrorMessage());
    if (!(recordBook == loaded)) fuzz::fail("the written file reads back other values", written);
    if (scoreFileText(recordBook) != written) fuzz::fail("a second save differs", written);
    return 0;
}
