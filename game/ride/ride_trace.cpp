// The ride trace. Its counters are the machine's, outside the structs that
// the restart clears, because runs are counted across restarts.
#include "game/ride/ride_trace.h"

#include <cstdint>
#include <string_view>

#include "pc/clock.h"
#include "run_format/key_names.h"
#include "run_format/real_text.h"
#include "pc/trace.h"
#include "game/ride/ride_state.h"
#include "game/app/game_state.h"

namespace {

// Writes the comma before the value, so a line never ends in a stray one; the first field must be
// added without this helper.
void addFloat(std::string& line, float v) {
    line.push_back(',');
    line += ShortestText(v);
}

void addInt(std::string& line, int v) {
    line.push_back(',');
    line += std::to_string(v);
}

// A key name holding a comma or a quote is quoted the CSV way.
void addKey(std::string& line, std::string_view name) {
    line.push_back(',');
    if (name.find_first_of(",\"") == std::string_view::npos) {
        line += name;
        return;
    }
    // Quotes inside the name are doubled: a comma becomes "," and a lone quote becomes four
    // quotes.
    line.push_back('"');
    for (char c : name) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

// A frame without a landing gets an empty text, which keeps the event column in place.
std::string_view eventName(LandingResult landing) {
    switch (landing) {
    case LandingResult::scored: return "scored";
    case LandingResult::missed: return "missed";
    case LandingResult::crash: return "crash";
    case LandingResult::none: break;
    }
    return "";
}

} // namespace

// Names 24 columns in the order rideTraceLine adds them; a field added, dropped or moved there
// needs the same change here.
std::string rideTraceHeader() {
    return "run,frame,ms,key,event,rampX,rampHeight,speed,pitch,height,flipAngle,frontSpin,"
           "backSpin,climb,recovery,trickPoints,frontFlips,backFlips,score,landingPercent,"
           "landingPoints,landedFrontFlips,landedBackFlips,newBestTrick";
}

// Reads the ride as it stands at the call. After a landing the running flips and trick points are
// already cleared, so the landing shows in the event and the landed fields.
std::string rideTraceLine(int run, int frame, LandingResult landing) {
    std::string line;
    line.reserve(200);
    line += std::to_string(run);
    addInt(line, frame);
    line.push_back(',');
    line += MillisecondsText(NowNs());
    // A frame with no key skips the name lookup and leaves the field empty; crash frames are such
    // frames, as rideFrame clears the key first.
    addKey(line, ride().frameKey.empty() ? std::string() : KeyScriptName(ride().frameKey));
    line.push_back(',');
    line += eventName(landing);
    addInt(line, ride().rampX);
    addInt(line, ride().rampHeight);
    addFloat(line, ride().speed);
    addFloat(line, ride().pitch);
    addFloat(line, ride().height);
    addFloat(line, ride().flipAngle);
    addFloat(line, ride().frontSpin);
    addFloat(line, ride().backSpin);
    addInt(line, ride().climb);
    addInt(line, ride().recovery);
    addInt(line, ride().trickPoints);
    addInt(line, ride().frontFlips);
    addInt(line, ride().backFlips);
    addInt(line, ride().score);
    addInt(line, ride().landingPercent);
    addInt(line, ride().landingPoints);
    addInt(line, ride().landedFrontFlips);
    addInt(line, ride().landedBackFlips);
    addInt(line, ride().newBestTrick);
    return line;
}

// The next traced run is number 1 again and writes a new header.
void resetRideTrace() { RunTraceCounters() = {}; }

// The frame count starts at 0 because traceRideFrame adds one before writing. With tracing off,
// the run isn't counted at all.
void beginRideTrace() {
    if (!TraceEnabled()) return;
    TraceCounters& counts = RunTraceCounters();
    ++counts.runNumber;
    counts.frameNumber = 0;
}

void traceRideFrame(LandingResult landing) {
    if (!TraceEnabled()) return;
    TraceCounters& counts = RunTraceCounters();
    ++counts.frameNumber;
    // The header waits for the first traced frame, and the flag outlives the run, so later runs
    // add only their own lines.
    if (!counts.headerWritten) {
        TraceLine(rideTraceHeader());
        counts.headerWritten = true;
    }
    TraceLine(rideTraceLine(counts.runNumber, counts.frameNumber, landing));
}
