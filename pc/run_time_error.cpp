// The run-time's error report: a white-on-red box in the middle of the shown
// page, the same lines on standard error, one key, status 1.
#include "pc/run_time_error.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/video_state.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

constexpr int16_t boxText = 15;
constexpr int16_t boxBackground = 4;

// The two entries the box uses get their standard colours back, so that the
// report is legible whatever the game did to the palette.
void setEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    WritePort(dacWriteIndexPort, index);
    WritePort(dacDataPort, red);
    WritePort(dacDataPort, green);
    WritePort(dacDataPort, blue);
}

void drawReport(const std::vector<std::string>& lines) {
    SetDrawPage(static_cast<int16_t>(video().shownPage));
    setEntry(boxBackground, 42, 0, 0);
    setEntry(boxText, 63, 63, 63);
    size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    const int columns = static_cast<int>(std::min<size_t>(widest + 4, screenWidth / fontWidth));
    const int rows = static_cast<int>(lines.size()) + 2;
    const int left = screenWidth / 2 - columns * fontWidth / 2;
    const int top = screenHeight / 2 - rows * fontHeight / 2;
    for (int r = 0; r < rows; ++r) {
        const std::string text = r == 0 || r == rows - 1 ? "" : lines[static_cast<size_t>(r - 1)];
        const int pad = std::max(0, (columns - static_cast<int>(text.size())) / 2);
        std::string row = std::string(static_cast<size_t>(pad), ' ') + text;
        row.resize(static_cast<size_t>(columns), ' ');
        DrawText(drawReplace, boxText, boxBackground, row, static_cast<int16_t>(left),
                 static_cast<int16_t>(top + r * fontHeight));
    }
    const auto x1 = static_cast<int16_t>(left + 3), y1 = static_cast<int16_t>(top + 3);
    const auto x2 = static_cast<int16_t>(left + columns * fontWidth - 4);
    const auto y2 = static_cast<int16_t>(top + rows * fontHeight - 4);
    DrawLine(drawReplace, boxText, x1, y1, x2, y1);
    DrawLine(drawReplace, boxText, x2, y1, x2, y2);
    DrawLine(drawReplace, boxText, x2, y2, x1, y2);
    DrawLine(drawReplace, boxText, x1, y2, x1, y1);
}

[[noreturn]] void reportError(std::string_view message, std::string_view place, bool machineFailed) {
    pc().errorReported = true; // every way out of here from now on is status 1
    // A file that failed is named under the place: "Permission denied in
    // writeScoreFile" alone does not say where the player should look.
    const std::string file = machineFailed || pc().failedFile.empty() ? std::string() : "file " + pc().failedFile;
    // Standard error first and without building anything, so that the report
    // is out whatever fails after it.
    constexpr std::string_view last = "Hit any key to return to system";
    if (pc().errorsToStandardError) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
        if (!place.empty()) std::fprintf(stderr, "in %.*s\n", static_cast<int>(place.size()), place.data());
        if (!file.empty()) std::fprintf(stderr, "%s\n", file.c_str());
        std::fprintf(stderr, "\n%.*s\n", static_cast<int>(last.size()), last.data());
        std::fflush(stderr);
    }
    try {
        std::vector<std::string> lines{std::string(message)};
        if (!place.empty()) lines.push_back("in " + std::string(place));
        if (!file.empty()) lines.push_back(file);
        lines.push_back("");
        lines.push_back(std::string(last));
        MachineEvent error;
        error.kind = MachineEvent::Kind::error;
        error.atNs = pc().nowNs;
        error.text = std::string(message);
        error.machineFailed = machineFailed;
        running.observer->Notice(error);
        drawReport(lines);
        EmptyKeyboard();
        WaitForKey();
    } catch (const ProgramEnd&) {
        throw; // the end the wait came to (no key can come, the window closed)
    } catch (...) {
        // The box or the host failed while the report was shown: the report
        // is on standard error already, and the program ends as it would.
    }
    EndProgram(1);
}

} // namespace

void RunTimeError(std::string_view message, std::string_view place) { reportError(message, place, false); }

void MachineFailure(std::string_view message) { reportError(message, "the program", true); }
