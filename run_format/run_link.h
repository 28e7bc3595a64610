// A run's share link: the text after "#run=" is the run's text, deflated
// (raw deflate) and in base64url without padding. The page's first links
// carried a JSON object instead ({"v":1, "args":[...], "records": latin-1
// text or null, "steps" or "keys"}); they open too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "run_format/key_script.h"

// The most characters a link's run may have, and the most it may unpack to.
inline constexpr size_t runLinkLongest = 65536;
inline constexpr size_t runLinkLargest = size_t{1} << 20;

// What a link's run follows: the page's address "#run=" its run.
inline constexpr std::string_view runLinkMarker = "#run=";

// Whether text is a link (an address with "#run=", or the fragment itself
// from "#run=" on) rather than the name of a file.
bool IsRunLink(std::string_view text);

// The run of a link; false with one line saying what is wrong: damaged
// characters, data that cannot be unpacked, more than runLinkLargest bytes
// unpacked, no run of this game, or what is wrong with its run's text.
bool ParseRunLink(std::string_view link, KeyScript& run, std::string& error);

// "#run=..." for a run's text; false with a line when it does not fit a link.
bool RunLinkFragment(std::string_view runText, std::string& fragment, std::string& error);
