#include "bench/board_load/latency.h"

#include <algorithm>
#include <cmath>
#include <sstream>

LatencySummary Summarise(const std::vector<LatencySample>& samples, double fromSeconds, double toSeconds) {
    std::vector<double> ms;
    for (const LatencySample& s : samples) {
        if (s.atSeconds >= fromSeconds && s.atSeconds < toSeconds) ms.push_back(s.ms);
    }
    LatencySummary summary;
    summary.count = static_cast<int64_t>(ms.size());
    if (ms.empty()) return summary;
    std::sort(ms.begin(), ms.end());
    // Nearest rank: the smallest value with at least p of the samples at or below it.
    const auto rank = [&ms](double p) {
        const auto at = static_cast<size_t>(std::ceil(p * static_cast<double>(ms.size())));
        return ms[std::clamp<size_t>(at, 1, ms.size()) - 1];
    };
    summary.p50 = rank(0.50);
    summary.p99 = rank(0.99);
    summary.max = ms.back();
    return summary;
}

std::vector<FaultMark> ParseFaultLog(const std::string& text, int64_t startEpochMs) {
    std::vector<FaultMark> marks;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int64_t epochMs = 0;
        FaultMark mark;
        if (!(words >> epochMs >> mark.name)) continue;
        mark.atSeconds = static_cast<double>(epochMs - startEpochMs) / 1000.0;
        marks.push_back(mark);
    }
    return marks;
}
