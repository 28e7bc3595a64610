// The BIOS keyboard buffer of the machine: 15 keys, filled at the display's
// refreshes from the host, read by the game without waiting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "run_format/key_text.h"

inline constexpr size_t keyBufferSize = 15;

KeyText ReadKey();    // without waiting
bool KeyWaiting();    // is a key waiting? takes nothing
KeyText WaitForKey(); // reads until a key comes; when none can come any more, ends the program

// Reads keys until none is waiting.
void EmptyKeyboard();

// A key arrives at atNs; false when the buffer is full and drops it.
bool KeyEntersBuffer(const KeyText& key, int64_t atNs);
