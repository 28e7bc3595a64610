// The verified run's JSON, as the board reads it: any text is either refused
// with a reason or gives a run whose JSON, written again, reads back to the
// very same run, in the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "run_format/verified_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    VerifiedRun run;
    std::string error;
    if (!ReadVerifiedRunJson(text, run, error)) {
        if (error.rfind("the verified run", 0) != 0) fuzz::fail("a refusal that does not say what", error);
        return 0;
    }
    const std::string json = VerifiedRunJson(run);
    VerifiedRun again;
    if (!ReadVerifiedRunJson(json, again, error)) fuzz::fail("its own JSON is refused", error + "\n" + json);
    if (!(again == run)) fuzz::fail("the run changes", json);
    if (VerifiedRunJson(again) != json) fuzz::fail("the JSON changes", json);
    return 0;
}
