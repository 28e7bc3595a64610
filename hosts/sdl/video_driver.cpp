/*
 * Matches driver names and words the line that refuses one. Both tests compare through sameName,
 * so case never matters; spaces are ignored only around the entries of the requested list.
 */
#include "hosts/sdl/video_driver.h"

#include <cctype>

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is defined only for unsigned char values and EOF, so a negative char has to be
        // cast first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

} // namespace

bool VideoDriverShowsNothing(std::string_view driver) {
    return sameName(driver, "offscreen") || sameName(driver, "dummy");
}

bool VideoDriverAskedFor(const char* requested, std::string_view driver) {
    if (requested == nullptr) return false;
    std::string_view list = requested;
    while (true) {
        const size_t comma = list.find(',');
        if (sameName(trimmed(list.substr(0, comma)), driver)) return true;
        // This test must precede remove_prefix: npos + 1 wraps to 0, and the loop would never end.
        // For "x11, Dummy" the second pass trims " Dummy" and matches dummy.
        if (comma == std::string_view::npos) return false;
        list.remove_prefix(comma + 1);
    }
}

std::string NoDisplayMessage(std::string_view driver, const char* display) {
    // An empty DISPLAY gets the same message as an unset one.
    if (display == nullptr || *display == '\0') return NoDisplayMessage(driver);
    return "farrowick: no X server answers at display '" + std::string(display) +
           "' (DISPLAY); --headless runs the game without one";
}

std::string NoDisplayMessage(std::string_view driver) {
    return "farrowick: no display to open a window on (SDL found only its " + std::string(driver) +
           " driver; is DISPLAY set?); --headless runs the game without one";
}
