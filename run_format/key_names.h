// Key names as key scripts write them: space, enter, esc, tab, backspace, up,
// down, left, right, home, end, pgup, pgdn, ins, del, f1..f10, any printable
// character other than a blank for itself, chr:N and ext:N for the rest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run_format/key_text.h"

std::string KeyScriptName(const KeyText& key);
std::optional<KeyText> KeyFromScriptName(std::string_view name);
