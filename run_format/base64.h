// Base64 (RFC 4648): the plain alphabet with padding for the records of a
// run file, the URL's alphabet without padding for a run's link.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string Base64Text(std::string_view bytes, bool forUrls);

// The bytes of text; nullopt for a character outside the alphabet, a length
// no encoding has, or padding where forUrls has none.
std::optional<std::string> Base64Bytes(std::string_view text, bool forUrls);
