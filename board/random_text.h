// Random secrets and the hashes the store keeps of them, as hex text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// bytes random bytes from the system, in lower-case hex; throws StoreError
// when the system gives none.
std::string RandomHex(size_t bytes);
// A random whole number from 0 to below limit, without bias.
uint64_t RandomBelow(uint64_t limit);
std::string Sha256Hex(std::string_view text);
// Whether text is exactly digits hex digits (lower or upper case).
bool IsHex(std::string_view text, size_t digits);
