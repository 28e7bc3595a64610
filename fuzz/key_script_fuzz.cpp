// Key scripts: any text is either refused with "NAME:LINE: what is wrong" or
// gives keys in time order; what is accepted, written back as a recording
// writes it, reads back to the very same keys at the very same times.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "run_format/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KeyScript script;
    std::string error;
    if (!ParseKeyScript(text, "fuzz", script, error)) {
        if (error.rfind("fuzz:", 0) != 0 || error.find(": ", 5) == std::string::npos)
            fuzz::fail("refusal without NAME:LINE:", error);
        return 0;
    }
    int64_t last = 0;
    for (const ScheduledKey& key : script.keys) {
        if (key.ns < last) fuzz::fail("keys out of time order");
        if (KeyText(key.key).empty()) fuzz::fail("an empty key");
        last = key.ns;
    }
    // Written as a recording writes a run, it reads back the same.
    const std::string runText = RunText(script);
    KeyScript again;
    if (!ParseKeyScript(runText, "again", again, error)) fuzz::fail("a recording is refused", error);
    if (again.clockSeconds != script.clockSeconds) fuzz::fail("the clock changes", runText);
    if (again.commandLine != script.commandLine) fuzz::fail("the command line changes", runText);
    if (again.records != script.records) fuzz::fail("the records change", runText);
    if (again.endNs != script.endNs) fuzz::fail("the end changes", runText);
    if (again.keys.size() != script.keys.size()) fuzz::fail("keys lost", runText);
    for (size_t i = 0; i < again.keys.size(); ++i)
        if (again.keys[i].ns != script.keys[i].ns || again.keys[i].key != script.keys[i].key)
            fuzz::fail("a key changes", runText);
    return 0;
}
