#include "bench/board_load/run_variants.h"

#include <cmath>
#include <stdexcept>

#include "run_format/run_link.h"

bool RunVariants::Load(const std::string& path, std::string& error) {
    if (!ReadKeyScriptFile(path, run_, error)) return false;
    if (!run_.endNs) {
        error = path + ": the run has no end line, which the board needs";
        return false;
    }
    return true;
}

double RunVariants::ClockOf(int64_t n) {
    // The game reads the time of day from the PC's timer, in ticks of 55 ms:
    // clocks a tenth of a second apart are in other ticks, so seed other
    // ramps. 863,990 rides before one comes again.
    const int64_t hundredths = 100 + (n % 863990) * 10;
    return static_cast<double>(hundredths) / 100.0;
}

std::string RunVariants::Fragment(int64_t n) const {
    KeyScript variant = run_;
    variant.clockSeconds = ClockOf(n);
    std::string fragment;
    std::string error;
    if (!RunLinkFragment(RunText(variant), fragment, error)) throw std::runtime_error(error);
    return fragment.substr(runLinkMarker.size());
}
